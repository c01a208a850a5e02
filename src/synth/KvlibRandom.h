#pragma once

namespace tess::kvsyn {

// Linear feedback shift register noise; the renderer runs it over a 35-bit
// state to feed the sample-and-hold LFOs. Output lies in [-1, 1).
template <typename State>
class KvlibRandom {
public:
    KvlibRandom(float scale, State mask, int tapA, int tapB)
        : m_scale(scale), m_state(1), m_mask(mask), m_tapA(tapA), m_tapB(tapB) {}
    virtual ~KvlibRandom() = default;

    virtual void reset() { m_state = 1; }

    virtual void fill(float* values, int count)
    {
        // In locals: a store into values may not be assumed apart from the members.
        State state = m_state;
        const float scale = m_scale;
        for (int i = 0; i < count; ++i) {
            values[i] = static_cast<float>(state) * scale - 1.0f;
            state = next(state);
        }
        m_state = state;
    }

    State state() const { return m_state; }

private:
    State next(State state) const
    {
        const State b = state == 0 ? State(1) : state;
        const State feedback = ((b >> m_tapB) ^ (b >> m_tapA)) & State(1);
        return ((b << 1) | feedback) & m_mask;
    }

    float m_scale;
    State m_state;
    State m_mask;
    int m_tapA;
    int m_tapB;
};

} // namespace tess::kvsyn
