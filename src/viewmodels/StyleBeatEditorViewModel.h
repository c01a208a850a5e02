#pragma once
// The view-model of the "Style Beat Editor" popup ("styleBeatEditorViewModel"):
// the meters of the 20 section kinds and of the song (entry 20) in three
// parallel lists that the page edits in place; OK hands them to the section
// editor as one undoable edit.
#include <QList>
#include <QObject>

namespace tess {

class SectionEditor;
class VelbrookCore;

class StyleBeatEditorViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAllSection READ isAllSection WRITE setIsAllSection NOTIFY isAllSectionChanged)
    Q_PROPERTY(int selectedSectionId READ selectedSectionId WRITE setSelectedSectionId NOTIFY selectedSectionIdChanged)
    Q_PROPERTY(QList<int> timeSigNumerList READ timeSigNumerList WRITE setTimeSigNumerList NOTIFY timeSigNumerListChanged)
    Q_PROPERTY(QList<int> timeSigDenomList READ timeSigDenomList WRITE setTimeSigDenomList NOTIFY timeSigDenomListChanged)
    Q_PROPERTY(QList<bool> sectionValidity READ sectionValidity WRITE setSectionValidity NOTIFY sectionValidityChanged)

public:
    static constexpr int kEntries = 21; // kinds 0-19 and the song's own meter
    static constexpr int kSongEntry = 20;

    StyleBeatEditorViewModel(VelbrookCore* core, SectionEditor* editor, QObject* parent = nullptr);

    bool isAllSection() const { return isAllSection_; }
    int selectedSectionId() const { return selectedSectionId_; }
    QList<int> timeSigNumerList() const { return timeSigNumerList_; }
    QList<int> timeSigDenomList() const { return timeSigDenomList_; }
    QList<bool> sectionValidity() const { return sectionValidity_; }

    void setIsAllSection(bool v);
    void setSelectedSectionId(int v);
    void setTimeSigNumerList(const QList<int>& v);
    void setTimeSigDenomList(const QList<int>& v);
    void setSectionValidity(const QList<bool>& v);

signals:
    void selectedSectionIdChanged();
    void isAllSectionChanged();
    void timeSigNumerListChanged();
    void timeSigDenomListChanged();
    void sectionValidityChanged();

public:
    Q_INVOKABLE void loadState();
    Q_INVOKABLE void applyToSection();
    // Opened from a section's own menu: that section alone, whatever the
    // style's meters are.
    Q_INVOKABLE void loadStateFor(int kind);
    // Opened from the top bar's meter: "All" as the style's meters give it,
    // the chooser on the selected section.
    Q_INVOKABLE void loadStateOn(int kind);

private:
    VelbrookCore* core_;
    SectionEditor* editor_;
    bool isAllSection_ = false;
    int selectedSectionId_ = 0;
    QList<int> timeSigNumerList_;
    QList<int> timeSigDenomList_;
    QList<bool> sectionValidity_;
};

} // namespace tess
