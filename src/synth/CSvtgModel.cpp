/*
 * Assembles the concrete renderer from its own pools, fills in its fixed description and offers a
 * factory that returns it ready for use. The constructor hands the base class pointers to the
 * member arrays, and createVoiceRenderer() runs initialise() before passing the object on.
 */
#include "synth/CSvtgModel.h"

#include <new>

namespace tess::kvsyn::pelmar {

namespace {

void emptyCallback() {}

} // namespace

namespace svtg::Sorrel032 {

CSvtgModel::CSvtgModel()
{
    // The table points into this object's own voice pool, so the object has to stay where it was
    // constructed.
    for (int i = 0; i < 64; ++i)
        m_voiceTable[i] = &m_voicePool[i];
    attachPool(&m_common, m_records.data(), m_voiceTable.data(), m_recordMap.data(), m_voiceStates.data(),
               m_randomValues.data());
}

std::int32_t CSvtgModel::describe(SvtgDescription* d)
{
    // A null pointer also returns 0, so the result does not tell whether anything was written.
    if (!d)
        return 0;
    d->recordCount = 32;
    d->flag0 = 1;
    // Both callbacks point to a function that does nothing, so they can be called without a null
    // check.
    d->callbackA = emptyCallback;
    d->callbackB = emptyCallback;
    for (auto& v : d->laneCounts)
        v = 4;
    const std::int32_t widths[12] = {10, 4, 10, 10, 4, 10, 10, 10, 4, 10, 4, 4};
    for (int i = 0; i < 12; ++i)
        d->unitWidths[i] = widths[i];
    d->eqStageCount = getEqStageCount();
    d->modelFlagB = getModelFlagB();
    d->modelFlagA = getModelFlagA();
    d->word0 = 1;
    d->word1 = 1;
    const std::uint8_t bytes[8] = {0x60, 0x50, 0x50, 0x50, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        d->bytes[i] = bytes[i];
    d->half0 = 0;
    d->byte0 = 0;
    d->zeros[0] = d->zeros[1] = d->zeros[2] = 0;
    d->recordCount2 = 32;
    d->sampleScale = static_cast<std::int32_t>(0xB8000000u);
    d->word2 = 2;
    d->half1 = 0x0907;
    d->word3 = 0x26820C00;
    d->word4 = static_cast<std::int32_t>(0xE9800000u);
    d->word5 = 0;
    for (int k = 0; k < 7; ++k)
        d->ranges[k] = 0x00100010 + k * 0x00100000;
    d->word6 = 0x00440010;
    d->wide0 = 0x10300000;
    d->half2 = 0;
    return 0;
}

} // namespace svtg::Sorrel032

CSvtgIF* createVoiceRenderer(float* buses)
{
    if (!buses)
        return nullptr;
    // The non-throwing form turns a failed allocation into a null result. No reference to the
    // model is kept here, so releasing it falls to the caller.
    auto* model = new (std::nothrow) svtg::Sorrel032::CSvtgModel();
    if (!model)
        return nullptr;
    model->initialise(buses);
    return model;
}

} // namespace tess::kvsyn::pelmar
