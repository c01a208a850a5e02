#pragma once
// Per song channel, one flag of its track as the detail windows show and
// collect it: whether the channel takes part in the style (AssignPartModel,
// the track's enable flag) or is a melody channel (MelodyPartModel). Each
// update reloads the 16 flags from the core. GUI thread.
#include <QList>
#include <QObject>

namespace tess {

class VelbrookCore;

class TrackFlagModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<bool> validities_ READ validities WRITE setValidities NOTIFY validitiesChanged)

public:
    const QList<bool>& validities() const { return m_validities; }
    // Replaces the list and always signals (the re-analysis page writes
    // single entries through it).
    void setValidities(const QList<bool>& v);
    // The 16 flags from the core, then validitiesChanged.
    Q_INVOKABLE void update();

signals:
    void validitiesChanged();

protected:
    explicit TrackFlagModel(VelbrookCore* core) : m_core(core) {}
    // Fills the list without signalling; the subclasses' constructors.
    void load();
    virtual bool flag(int channel) const = 0;

    VelbrookCore* m_core; // not owned

private:
    QList<bool> m_validities;
};

class AssignPartModel : public TrackFlagModel {
    Q_OBJECT
public:
    explicit AssignPartModel(VelbrookCore* core);

protected:
    bool flag(int channel) const override;
};

class MelodyPartModel : public TrackFlagModel {
    Q_OBJECT
public:
    explicit MelodyPartModel(VelbrookCore* core);

protected:
    bool flag(int channel) const override;
};

} // namespace tess
