#pragma once
// Shared pieces of the view-model tests: a recorder of every signal an
// object emits, in order, and cores with songs the tests compose.
#include "engine/VelbrookCore.h"
#include "support/SongComposer.h"

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

#include <memory>
#include <string>

namespace tess::test {

// Records the name of each signal of `target` (its own class's signals,
// not QObject's) in the order they fire.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    explicit SignalRecorder(QObject* target)
    {
        const QMetaObject* mo = target->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                connect(target, mo->method(i), this, slot);
    }
    QStringList names;
    void clear() { names.clear(); }
    int count(const QString& name) const { return static_cast<int>(names.count(name)); }

public slots:
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// A core holding a composed and analysed pop song: Intro A, Main A, a fill,
// Main B and an ending, 4/4 at 480 ticks per quarter.
inline std::unique_ptr<VelbrookCore> analysedCore()
{
    auto core = std::make_unique<VelbrookCore>();
    const Bytes song = SongComposer()
                           .section("Intro A", {"C", "G"}, Groove::Sparse)
                           .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                           .section("Fill In AA", {"G7"}, Groove::Fill)
                           .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
                           .section("Ending A", {"C", "C"}, Groove::Sparse)
                           .smf();
    if (core->loadSmfBytes(song, u"pop.mid") != kOk || core->analyze(0x200, true) != kOk)
        return nullptr;
    return core;
}

// A section of `name` over [start, end) with sixteen default channel records.
inline void addSection(VelbrookCore& core, const std::string& name, int32_t start, int32_t end)
{
    CSecInfo sec;
    sec.name = name;
    sec.timeS = start;
    sec.timeE = end;
    sec.trkInfo.resize(16);
    core.getAnadInfo()->fabriSec.addSecInfo(sec);
}

} // namespace tess::test
