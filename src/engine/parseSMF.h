#pragma once
// The style sequence builder. So far it holds the setup measure that opens
// every style track and every exported sequence.
#include "engine/CSetupMeasureMixerIF.h"
#include "engine/OrvathConfig.h"
#include "engine/StyleEnvPrm.h"
#include "engine/tStyleBuildPrm.h"
#include "document/CInfoSmf.h"
#include "model/CSetupData.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <string>

namespace tess {

class parseSMF {
public:
    // `config` and `env` are the engine's, not owned; they must outlive the
    // builder. Without a configuration only the setup measure can be built.
    explicit parseSMF(const StyleEnvPrm* env);
    parseSMF(OrvathConfig* config, const StyleEnvPrm* env);
    parseSMF(const parseSMF&) = delete;
    parseSMF& operator=(const parseSMF&) = delete;
    virtual ~parseSMF() = default;

    // Builds the setup measure into `out` (cleared first): head events at
    // tick 0, then XG System On, voices, effect blocks and channel setups,
    // then the end-of-track on the first bar line after them. `styleFlag`
    // set puts all setup events on one tick (a style image); clear, they
    // stand 2 ticks apart (an exported sequence). `formatFlag` forces "SFF1".
    // `tempo` in beats per minute; of `info` only the division is read. On
    // failure `out` holds what was written.
    Result writeSetupMeasure(bool styleFlag, bool formatFlag, const tStyleBuildPrm& options, const CInfoSmf& info,
                             uint16_t tempo, const CSetupMeasureMixerIF& mixer, CSmf* out) const;
    // Head events all go at tick 0; the channel events start at *cursor and
    // advance it past what they wrote.
    Result writeSetupHeadEvents(bool formatFlag, bool exportFlag, uint32_t tempoUs, const CSetupData& smfSetup,
                                CTrk* track, CSetupData* written) const;
    Result writeSetupChannelEvents(bool exportFlag, uint32_t step, uint16_t division,
                                   const CSetupMeasureMixerIF& mixer, CTrk* track, CSetupData* written,
                                   uint32_t* cursor) const;

    const std::string& getMessage() const noexcept { return m_message; }

    // Microseconds per quarter of a tempo in beats per minute, rounded half
    // up; 0 for 0 (no tempo).
    static uint32_t tempoMicros(uint16_t bpm);

private:
    OrvathConfig* m_config = nullptr; // not owned
    const StyleEnvPrm* m_env;         // not owned
    std::string m_message;     // English text of the builder's last failure
};

} // namespace tess
