#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class CSuefIF;
class PART_C;
class EffectRouting;

// An effect connection register: a point where a part (or the A/D part) is
// connected to an effect block. The base does nothing; the kinds below pass
// the part's level, pan, dry level and sends to the effect unit's routing
// entries or to the part's elements.
class TGR_AR {
public:
    virtual ~TGR_AR() = default;
    virtual void init(int id, int number, int type, EffectRouting* routing);
    virtual void connect(PART_C*) {}
    virtual void levelChanged(PART_C*) {}
    virtual void panChanged(PART_C*, int) {}
    virtual void dryChanged(PART_C*, int) {}
    virtual void reverbChanged(PART_C*, int) {}
    virtual void chorusChanged(PART_C*, int) {}
    virtual void variationChanged(PART_C*, int) {}
    virtual void upstreamConnected(PART_C*, TGR_AR*) {}

    PART_C* part() const { return m_part; }
    int type() const { return m_type; }
    int number() const { return m_number; }
    bool panFixed() const { return (m_flags2 & 0x80) != 0; }

protected:
    EffectRouting* m_routing = nullptr;
    PART_C* m_part = nullptr;
    int m_id = 0;
    int m_number = 0;
    int m_type = 0;
    std::uint8_t m_flags1 = 0;
    std::uint8_t m_flags2 = 0;
};

// Connects a part to a connectable block of the effect unit (block 2 for
// type 3, else 1), or to the variation (TGR_VAR, block 0).
class TGR_CR : public TGR_AR {
public:
    void connect(PART_C* part) override;
    void levelChanged(PART_C* part) override;
    void panChanged(PART_C* part, int value) override;
    void dryChanged(PART_C* part, int value) override;
    void reverbChanged(PART_C* part, int value) override;
    void chorusChanged(PART_C* part, int value) override;
    void variationChanged(PART_C* part, int value) override;
    void upstreamConnected(PART_C* part, TGR_AR* upstream) override;

protected:
    virtual int block() const { return m_type == 3 ? 2 : 1; }
    void applyPart(PART_C* part);
    void send(int index, int attenuation);
};

class TGR_VAR : public TGR_CR {
public:
    void connect(PART_C* part) override;
    // 1 holds (the part is remembered and disconnected), other values release.
    void hold(int value);

protected:
    int block() const override { return 0; }

private:
    PART_C* m_held = nullptr;
    bool m_holding = false;
};

// The insertion register only records the level.
class TGR_IR : public TGR_AR {
public:
    void levelChanged(PART_C* part) override;
    std::int32_t storedLevel() const { return m_level; }

private:
    std::int32_t m_level = 0;
};

// A register of type 6 forwards each change to the part's elements.
class TGR_MR : public TGR_AR {
public:
    void levelChanged(PART_C* part) override;
    void panChanged(PART_C* part, int) override;
    void dryChanged(PART_C* part, int) override;
    void reverbChanged(PART_C* part, int) override;
    void chorusChanged(PART_C* part, int) override;
    void variationChanged(PART_C* part, int) override;
    void upstreamConnected(PART_C* part, TGR_AR*) override;
};

// The control object's routing of parts to effect registers.
class EffectRouting {
public:
    void init(CSuefIF* effects);
    CSuefIF* effects() const { return m_effects; }
    TGR_VAR& variation() { return m_variation; }
    TGR_IR& insertion() { return m_insertion; }
    int connection() const { return m_connection; } // 0 insertion, 1 system
    void setConnection(int c) { m_connection = c == 1 ? 1 : 0; }
    // The part's output mode and flags for its elements' mixer: 0 system
    // variation, 1 insertion variation (dry fixed, no variation send), 5 the
    // part's row 188 (an internal output).
    void outputOf(const PART_C* part, int& mode, int& flags) const;
    // Part parameter changes, forwarded to the register serving the part.
    void partChanged(PART_C* part, int what, int value); // 0 level, 1 pan, 2 dry, 3 reverb, 4 chorus, 5 variation
    void reset();

private:
    CSuefIF* m_effects = nullptr;
    TGR_IR m_insertion;
    TGR_VAR m_variation;
    TGR_MR m_drums;
    TGR_AR m_empty;
    int m_connection = 0;
};

} // namespace tess::kvsyn::pelmar
