#pragma once
// The ruler's drag selection: its range in ticks, where it started and
// whether the section-edit chip shows. GUI thread.
#include <QObject>

namespace tess {

class PositionConverter;

class AreaSelectorViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible MEMBER visible NOTIFY visibleChanged)
    Q_PROPERTY(int begTime MEMBER begTime NOTIFY begTimeChanged)
    Q_PROPERTY(int endTime MEMBER endTime NOTIFY endTimeChanged)
    Q_PROPERTY(int orgBegTime MEMBER orgBegTime NOTIFY orgBegTimeChanged)
    Q_PROPERTY(int orgEndTime MEMBER orgEndTime NOTIFY orgEndTimeChanged)
    Q_PROPERTY(bool sectionEditLabelVisible MEMBER sectionEditLabelVisible NOTIFY sectionEditLabelVisibleChanged)

public:
    explicit AreaSelectorViewModel(PositionConverter* converter, QObject* parent = nullptr)
        : QObject(parent), m_converter(converter)
    {
    }

    // The chip that offers a new section over the dragged range; the signal
    // goes out even when the value stays, so the page always redraws it.
    Q_INVOKABLE void openSectionEditoLabel()
    {
        sectionEditLabelVisible = true;
        emit sectionEditLabelVisibleChanged();
    }
    Q_INVOKABLE void closeSectionEditoLabel()
    {
        sectionEditLabelVisible = false;
        emit sectionEditLabelVisibleChanged();
    }

    bool visible = true;
    int begTime = 0;
    int endTime = 0;
    int orgBegTime = 0;
    int orgEndTime = 0;
    bool sectionEditLabelVisible = false;

signals:
    void visibleChanged();
    void begTimeChanged();
    void endTimeChanged();
    void orgBegTimeChanged();
    void orgEndTimeChanged();
    void sectionEditLabelVisibleChanged();

private:
    PositionConverter* m_converter; // not owned
};

} // namespace tess
