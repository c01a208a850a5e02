/*
 * Passes notes to the detection facade and keeps what it reports. A note enters under the input
 * mutex, the facade calls onChord, and notifyChord stores the four bytes under the memory's own
 * mutex, so the locks are taken in the order input, then memory. getChord takes only the second,
 * so a poll does not wait for detection to finish.
 */
#include "viewmodels/ChordDetectUpdater2.h"

#include <QMutexLocker>

#include "ChordDetect/Ctv0chdFacade.h"

namespace tess {

bool ChordDetectMemory::set(const ChordBytes& chord)
{
    QMutexLocker lock(&m_mutex);
    m_chord = chord;
    return true;
}

bool ChordDetectMemory::get(ChordBytes& chord) const
{
    QMutexLocker lock(&m_mutex);
    chord = m_chord;
    return true;
}

ChordDetectUpdater2::ChordDetectUpdater2()
    : m_facade(std::make_shared<ChordDetectExport::Ctv0chdFacade>(this))
{
    (void)m_memory.set({0, 0, 0, 0}); // always true
    (void)m_memory.get(lastChord);     // always true
}

ChordDetectUpdater2::~ChordDetectUpdater2() = default;

ChordDetectUpdater2& ChordDetectUpdater2::instance()
{
    // The language makes this initialisation happen once even when two threads call first
    // together.
    static ChordDetectUpdater2 updater;
    return updater;
}

void ChordDetectUpdater2::receiveNoteOn(int32_t time, uint8_t note, uint8_t velocity)
{
    // The facade reports after releasing its own lock: without this one a
    // second input thread could store its newer chord first.
    QMutexLocker lock(&m_inputMutex);
    m_facade->receiveNoteOn(time, static_cast<char>(note), static_cast<char>(velocity));
}

void ChordDetectUpdater2::receiveNoteOff(int32_t time, uint8_t note)
{
    QMutexLocker lock(&m_inputMutex);
    m_facade->receiveNoteOff(time, static_cast<char>(note));
}

bool ChordDetectUpdater2::notifyChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
{
    return m_memory.set({root, type, bassRoot, bassType});
}

void ChordDetectUpdater2::onChord(char root, char type, char bassRoot, char bassType)
{
    (void)notifyChord(static_cast<uint8_t>(root), static_cast<uint8_t>(type), static_cast<uint8_t>(bassRoot),
                      static_cast<uint8_t>(bassType)); // always true
}

bool ChordDetectUpdater2::getChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot, uint8_t* bassType) const
{
    // The four bytes are copied under one lock and handed out afterwards, so they belong to the
    // same report. None of the pointers may be null.
    ChordBytes chord{};
    (void)m_memory.get(chord); // always true
    *root = chord[0];
    *type = chord[1];
    *bassRoot = chord[2];
    *bassType = chord[3];
    return true;
}

bool ChordDetectUpdater2::reset()
{
    lastChord = {0, 0, 0, 0};
    // Called without the input mutex, which relies on no input device being open yet.
    m_facade->stopAction(0);
    return true;
}

} // namespace tess
