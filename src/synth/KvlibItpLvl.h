#pragma once

namespace tess::kvsyn {

// Two-channel gain smoother: moves each gain toward its target by a bounded
// step per sample so level changes do not click. Audio thread only; the owner
// writes the targets between blocks.
class KvlibItpLvl {
public:
    // time: seconds for a full-scale change (<= 0: immediate); scale: full-scale size.
    KvlibItpLvl(float time, float scale);
    virtual ~KvlibItpLvl() = default;

    void setSampleRate(float rate);
    void process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int n);

    float leftTarget = 0.0f;
    float rightTarget = 0.0f;

    float leftCurrent() const { return m_leftCurrent; }
    float rightCurrent() const { return m_rightCurrent; }
    float step() const { return m_step; }

private:
    void computeStep();

    float m_sampleRate = 44100.0f;
    float m_time;
    float m_scale;
    float m_leftCurrent = 0.0f;
    float m_rightCurrent = 0.0f;
    float m_step = 0.0f; // largest change per sample
};

} // namespace tess::kvsyn
