#include "styleplayer/TavoH0AcmpWrapper.h"

#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccTrackReaders.h"
#include "styleplayer/StyleStreamLoader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace tess {

using Lock = std::lock_guard<std::mutex>;

TavoH0AcmpWrapper& acmpWrapper()
{
    static TavoH0AcmpWrapper wrapper;
    return wrapper;
}

uint8_t TavoH0AcmpWrapper::codeOfKind(uint32_t kind) noexcept
{
    return kind < kAccSections ? accCodeOfSection(kind) : accCodeOfSection(0);
}

uint32_t TavoH0AcmpWrapper::process()
{
    Lock l(m_lock);
    return acc_Process();
}

uint32_t TavoH0AcmpWrapper::playStart()
{
    Lock l(m_lock);
    return acc_PlayStart();
}

uint32_t TavoH0AcmpWrapper::inputMidi(const uint8_t* message, uint32_t length)
{
    Lock l(m_lock);
    return acc_InputMidi(message, length);
}

void TavoH0AcmpWrapper::setChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
{
    Lock l(m_lock);
    acc_VSetChord(root, type, bassRoot, bassType);
}

void TavoH0AcmpWrapper::playStop(int32_t position)
{
    Lock l(m_lock);
    acc_VPlayStop(position);
}

void TavoH0AcmpWrapper::reserveSection(uint32_t request, uint32_t immediate)
{
    Lock l(m_lock);
    acc_ReserveSection(request, immediate);
}

void TavoH0AcmpWrapper::allNotesOff(uint8_t midiChannel)
{
    Lock l(m_lock);
    acc_ChannelNotesOff(midiChannel);
}

void TavoH0AcmpWrapper::reset()
{
    Lock l(m_lock);
    acc_VReset();
}

void TavoH0AcmpWrapper::prepareLoad()
{
    // Waits until an engine call running on another thread is over. The lock is gone again on
    // return, so other calls can come between this and loadStyle.
    Lock l(m_lock);
}

void TavoH0AcmpWrapper::initialize()
{
    Lock l(m_lock);
    acc_VInit();
}

void TavoH0AcmpWrapper::invalidateChannelSetup()
{
    Lock l(m_lock);
    acc_InvalidateChannelSetup();
}

uint16_t TavoH0AcmpWrapper::getTempo()
{
    Lock l(m_lock);
    return acc_GetTempo();
}

uint16_t TavoH0AcmpWrapper::getResolution()
{
    Lock l(m_lock);
    return acc_GetResolution();
}

int32_t TavoH0AcmpWrapper::getSectionLength(uint32_t kind)
{
    Lock l(m_lock);
    return acc_GetSectionLength(kind);
}

int32_t TavoH0AcmpWrapper::loadStyle(const uint8_t* data, uint32_t size, uint8_t option1, uint8_t option2,
                                     uint8_t kind)
{
    Lock l(m_lock);
    return acc_LoadStyle(data, size, option1, option2, codeOfKind(kind));
}

int32_t TavoH0AcmpWrapper::checkStyle(const uint8_t* data, uint32_t size)
{
    Lock l(m_lock);
    // The loader also writes the per-section meters the player reads.
    std::array<uint16_t, kAccSections> meters{};
    // Saved before the loader runs and put back on the single way out, so add no early return in
    // between.
    std::copy(std::begin(awSectTimeSig), std::end(awSectTimeSig), meters.begin());
    // The division rounds down while the full kAccWorkAreaSize is passed on, so that constant must
    // stay a multiple of 8.
    std::vector<uint64_t> area(kAccWorkAreaSize / sizeof(uint64_t)); // 8-aligned
    acc_StreamUseArea(reinterpret_cast<uint8_t*>(area.data()), kAccWorkAreaSize);
    acc_StreamInit(false, true); // the audition's options
    int32_t result = acc_StreamRun(data, size, false);
    if (result == 0) {
        const StyleHeader* header = acc_StreamHeader();
        for (uint32_t s = 0; s < kAccSections; ++s) {
            // Bit s of dwSectPresent marks section s as present: 0x5 means sections 0 and 2, and
            // only those two then need a bar count above 0.
            if ((header->dwSectPresent >> s & 1u) && header->abSectBars[s] == 0)
                result = kCheckEmptySection;
        }
    }
    // Takes the area away from the loader before the vector frees it on return.
    acc_StreamUseArea(nullptr, 0);
    std::copy(meters.begin(), meters.end(), std::begin(awSectTimeSig));
    return result;
}

} // namespace tess
