#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class ElementDriverSet;
class PART_C;

// Hands out the 32 elements and picks the one to steal when none is free.
// Nodes stay in activation order, so among equal scores the oldest loses.
class ElementPool {
public:
    static constexpr int kCapacity = 32;

    void init(ElementDriverSet* elements);
    void resize(int n);
    int takeFree(ElementDriverSet** out, int n);
    void activate(ElementDriverSet* element, PART_C* part);
    void release(ElementDriverSet* element, PART_C* part);
    ElementDriverSet* chooseVictim(int attempt);
    // Recomputes the scores from the elements' amplitude drivers and envelope
    // queries; elements louder in attenuation than the cap allows are listed
    // in toStop (score 0xFFFF) for the caller to stop. Their count.
    int updateScores(std::int32_t partCount, ElementDriverSet** toStop);

    // What the score of one element is made of.
    struct ScoreInput {
        std::int32_t level = 0;       // amplitude driver's level (attenuation)
        bool queried = false;         // sounding and past the attack: the envelope counts
        std::int32_t envelope = 0;    // the envelope's level query
        bool envelopeFlag = false;    // the query's flag: the level cannot fall further
        int weight = 0;               // priority weight, a signed byte
        int volume = 100;             // the part's volume parameter
    };
    struct ScoreResult {
        std::uint16_t score = 1;
        bool stop = false;            // above the cap: stop the element now
    };
    static ScoreResult computeScore(const ScoreInput& in, std::int32_t cap);
    // The cap for this many active parts and elements.
    static std::int32_t scoreCap(std::int32_t partCount, int activeCount);
    int activeCount() const { return m_activeCount; }
    int activePartCount() const { return m_activePartCount; }
    std::uint32_t peak() const { return m_peak; }
    void updatePeak()
    {
        if (static_cast<std::uint32_t>(m_activeCount) > m_peak)
            m_peak = static_cast<std::uint32_t>(m_activeCount);
    }
    void clearPeak() { m_peak = 0; }
    std::uint16_t score(int index) const { return m_nodes[index].score; }
    void setScore(int index, std::uint16_t s) { m_nodes[index].score = s; }
    bool isActive(int index) const { return m_nodes[index].active; }

private:
    struct Node {
        int prev = -1, next = -1;
        bool active = false;
        std::uint16_t score = 1;
    };
    void unlink(int i);
    void append(int i, bool active);

    ElementDriverSet* m_elements = nullptr;
    Node m_nodes[kCapacity];
    int m_usable = kCapacity;
    int m_freeHead = -1, m_freeTail = -1, m_activeHead = -1, m_activeTail = -1;
    int m_activeCount = 0;
    int m_activePartCount = 0;
    std::uint32_t m_peak = 0;
    std::uint16_t m_strategy = 0;
};

} // namespace tess::kvsyn::pelmar
