// The live chord and the chord palette in the window: the detector's input
// sink and changed callback, the palette window on the page, the chord text,
// the on-bass button and the developers' Widgets palette.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QWindow>

#include <array>

#include "app/MainWindow.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "devui/ChordPalette.h"
#include "viewmodels/ChordPalettePlacement.h"
#include "viewmodels/ChordPaletteWindow.h"
#include "viewmodels/LiveChord.h"
#include "viewmodels/LiveChordNames.h"

namespace tess {

namespace {

// MIDI input thread: the notes of logical port 1.
void chordInputSink(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    (void)LiveChord_ReceiveMidiIn(status, data1, data2, time); // always 0
}

// GUI thread (the timer's poll).
void chordChanged(int)
{
    if (MainWindow* window = MainWindow::instance())
        window->onChordChanged();
}

constexpr int kChordNameBufferSize = 20;

} // namespace

void MainWindow::initLiveChord()
{
    (void)LiveChord_Reset(); // always 0
    LiveChord_SetChangedCallback(&chordChanged);
    setChordInputSink(&chordInputSink);
    m_chordPalette = new ChordPalette(this);
}

void MainWindow::initChordPaletteWindow(QQmlContext* context)
{
    m_chordPaletteWindow = std::make_shared<ChordPaletteWindow>(context);
    connect(m_chordPaletteWindow.get(), &ChordPaletteWindow::notifyChordUpdate, this, &MainWindow::slotUpdateChord);
}

// The page's windows belong to its off-screen window, which the window
// manager never sees: the palette is made a tool window of this one, so a
// click on the window does not bury it.
void MainWindow::keepChordPaletteOverWindow()
{
    QObject* loader = quickWidget ? findQmlObject(quickWidget->rootObject(), QStringLiteral("chordPaletteLoader")) : nullptr;
    auto* palette = loader ? qobject_cast<QWindow*>(loader->property("item").value<QObject*>()) : nullptr;
    if (!palette || !windowHandle())
        return;
    palette->setFlag(Qt::Tool);
    palette->setTransientParent(windowHandle());
}

void MainWindow::onChordChanged()
{
    slotUpdateChord();
    uint8_t root = 0, type = 0, bassRoot = 0, bassType = 0;
    (void)LiveChord_GetChord(&root, &type, &bassRoot, &bassType); // no null pointers
    emit signalsChordRoot(root);
    if (type < kPaletteTypeCount)
        emit signalsChordType(type);
}

void MainWindow::slotUpdateChord()
{
    std::array<char, kChordNameBufferSize> name{};
    (void)LiveChord_GetChordName(name.data(), kChordNameBufferSize); // on failure the text stays empty
    const QString text = QString::fromLatin1(name.data());
    if (mEditChord)
        mEditChord->setText(text);
    if (!m_chordPaletteWindow)
        return;
    ChordPaletteWindow::setChordPaletteChordText(quickWidget->engine()->rootContext(), text);
    m_chordPaletteWindow->updateChordPaletteUI();
}

void MainWindow::slotOnClickedOnBassButton()
{
    uint8_t onBass = 0;
    (void)LiveChord_GetOnBass(&onBass); // always 0
    (void)LiveChord_SetOnBass(onBass == 0); // always 0
    (void)LiveChord_GetOnBass(&onBass);
    quickWidget->engine()->rootContext()->setContextProperty(QStringLiteral("onBassEnabled"), onBass != 0);
    slotUpdateChord();
}

void MainWindow::placeChordPaletteBesideWindow()
{
    QObject* root = ScreenArrangement::rootObject();
    if (!root || !screen())
        return;
    const ScreenArrangement::WindowShape& shape = ScreenArrangement::kChordPaletteShape;
    const PalettePlace current{m_screenArrangement.chordPaletteWindowX(), m_screenArrangement.chordPaletteWindowY(),
                               m_screenArrangement.chordPaletteWindowWidth()};
    const PalettePlace place = placeChordPalette(frameGeometry(), screen()->availableGeometry(), current,
                                                 {shape.minWidth, shape.aspect, m_screenArrangement.titlebarHeight()});
    if (place.x != current.x || place.y != current.y || place.width != current.width)
        QMetaObject::invokeMethod(root, "setChordPaletteGeometry", Q_ARG(QVariant, QVariant(place.x)),
                                  Q_ARG(QVariant, QVariant(place.y)), Q_ARG(QVariant, QVariant(place.width)));
}

// Developer toggles.
void MainWindow::toggledBtnChordPalette(bool on)
{
    if (m_chordPalette)
        m_chordPalette->setVisible(on);
}

void MainWindow::toggledBtnOnBass(bool on)
{
    (void)LiveChord_SetOnBass(on); // always 0
    slotUpdateChord();
}

} // namespace tess
