#pragma once
// Small cores and helpers for the developer time line and dialog tests: songs
// and analysis results are filled in by hand, modal pickers are answered
// from a timer once they are up.
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {

// A core with division 480, 4/4 from tick 0 (song list and song meter), the
// given song length and bar lines every 1920 ticks.
inline std::unique_ptr<VelbrookCore> makeCore(int32_t songLength = 48000, int32_t division = 480)
{
    auto core = std::make_unique<VelbrookCore>();
    CInfoSmf& info = *core->getSmfInfo();
    info.division = division;
    info.SongLength = songLength;
    info.TS = {tTimeSig{0, 4, 4}};
    info.BarLine.clear();
    for (int32_t t = 0; division > 0 && t < songLength; t += 4 * division)
        info.BarLine.push_back(static_cast<uint32_t>(t));
    core->getMixer()->getSetup().setTimeSig(tTimeSig{0, 4, 4});
    return core;
}

// Appends an empty track and returns it.
inline CTrk* addTrack(VelbrookCore& core)
{
    auto* trk = new CTrk;
    discard(core.getSmf()->push(trk), "fixture");
    return trk;
}

inline void addNote(CTrk& trk, uint32_t on, uint32_t off, uint8_t note, uint8_t velocity = 100)
{
    discard(trk.appendEvent(newEvent(on, 0x90, 0, note, velocity)), "fixture");
    discard(trk.appendEvent(newEvent(off, 0x80, 0, note, 0)), "fixture");
}

// A section of the analysis with `tracks` track records, each given no part
// unless `parts` names one.
inline CSecInfo& addSection(VelbrookCore& core, const std::string& name, int32_t timeS, int32_t timeE,
                            const std::vector<uint8_t>& parts = {})
{
    CSecInfo sec;
    sec.name = name;
    sec.timeS = timeS;
    sec.timeE = timeE;
    sec.trkInfo.resize(std::max<size_t>(parts.size(), 16));
    for (size_t i = 0; i < sec.trkInfo.size(); ++i)
        sec.trkInfo[i].asgn.part = i < parts.size() ? parts[i] : 16;
    auto& list = core.getAnadInfo()->fabriSec.sections;
    list.push_back(sec);
    return list.back();
}

// Runs `act` on the next modal dialog once it is shown (polling, so a slow
// start is no problem); `act` ends the dialog.
inline void onNextModal(std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        act(*dlg);
    });
    timer->start();
}

} // namespace tess::test

#include <QImage>
#include <QWidget>

namespace tess::test {

// The widget painted into an image of its size over white.
inline QImage renderWidget(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

inline bool isDark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

} // namespace tess::test

#include <QMouseEvent>

namespace tess::test {

// Sends one mouse event of the given type at the point.
inline void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &ev);
}

// Press, move and release with the left button.
inline void leftDrag(QWidget& w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace tess::test
