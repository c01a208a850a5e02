#pragma once
// Applying one song event to a channel setup state: channel messages, the
// tempo, time-signature, key-signature and chord meta events, and the
// system-exclusive messages that reset a tone generator or set XG parameters.
// The editing form keeps setup measures in step while they are written; the
// playback forms also understand master volume and the GM resets, and one of
// them keeps the channel pressure.
#include "model/ResultCode.h"

#include <cstdint>

namespace tess {

class CEvnt;
class CSetupData;
class CSetupDataAllShort;

struct CSmfUtilSetupApply {
    static Result applyEventToSetup(const CEvnt* event, CSetupData& setup);
    static Result applyPlayEventToSetup(const CEvnt* event, CSetupDataAllShort& setup);
    // As applyPlayEventToSetup, and stores channel pressure as well.
    static Result applyPlayEventToAllShortSetup(const CEvnt* event, CSetupDataAllShort& setup);

    static Result applySysExToSetup(const CEvnt* event, CSetupData& setup);
    static Result applyPlaySysExToSetup(const CEvnt* event, CSetupDataAllShort& setup);
};

} // namespace tess
