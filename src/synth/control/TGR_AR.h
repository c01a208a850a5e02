#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class APART_C;
class PartRouting;

// An effect connection register: a point where a part (or the A/D part) is
// connected to an effect block. The base does nothing; the kinds below pass
// the part's level, pan, dry level and sends to the effect unit's routing
// entries or to the part's elements. Audio thread only.
class TGR_AR {
public:
    virtual ~TGR_AR() = default;
    virtual void init(int id, int number, int type, PartRouting* routing);
    virtual void connect(APART_C*) {}
    virtual void levelChanged(APART_C*) {}
    virtual void panChanged(APART_C*, int) {}
    virtual void dryChanged(APART_C*, int) {}
    virtual void reverbChanged(APART_C*, int) {}
    virtual void chorusChanged(APART_C*, int) {}
    virtual void variationChanged(APART_C*, int) {}
    virtual void upstreamConnected(APART_C*, TGR_AR*) {}
    // Whether the register currently serves the part.
    virtual bool serves(const APART_C* part) const { return part && part == m_part; }
    // Hands the variation connection (0 insertion, 1 system) to the effect unit.
    void setVariationConnection(int value);

    APART_C* part() const { return m_part; }
    int type() const { return m_type; }
    int number() const { return m_number; }
    bool panFixed() const { return (m_flags2 & 0x80) != 0; }

protected:
    PartRouting* m_routing = nullptr;
    APART_C* m_part = nullptr;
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
    void connect(APART_C* part) override;
    void levelChanged(APART_C* part) override;
    void panChanged(APART_C* part, int value) override;
    void dryChanged(APART_C* part, int value) override;
    void reverbChanged(APART_C* part, int value) override;
    void chorusChanged(APART_C* part, int value) override;
    void variationChanged(APART_C* part, int value) override;
    void upstreamConnected(APART_C* part, TGR_AR* upstream) override;

protected:
    virtual int block() const { return m_type == 3 ? 2 : 1; }
    // Whether a change of this part also goes to the registers of type 6
    // downstream (the part's elements).
    virtual bool forwardsDownstream(const APART_C*) const { return false; }
    void applyPart(APART_C* part);
    void send(int index, int attenuation);
};

// The variation register: TGR_CR on block 0 that holds the variation
// connection and can be held (connecting then only records the part).
class TGR_VAR : public TGR_CR {
public:
    void init(int id, int number, int type, PartRouting* routing) override;
    void connect(APART_C* part) override;
    // 1 holds (the part is remembered and disconnected), other values release.
    void hold(int value);
    int connection() const { return m_connection; }
    void storeConnection(int c) { m_connection = c; }

protected:
    int block() const override { return 0; }
    bool forwardsDownstream(const APART_C* part) const override;

private:
    APART_C* m_held = nullptr;
    bool m_holding = false;
    int m_connection = 0; // 0 insertion, 1 system
};

// The insertion register only records the level and keeps its bookkeeping.
class TGR_IR : public TGR_AR {
public:
    void init(int id, int number, int type, PartRouting* routing) override;
    void connect(APART_C* part) override;
    void levelChanged(APART_C* part) override;
    void storeMode(std::uint8_t mode) { m_mode = mode; }
    std::int32_t storedLevel() const { return m_level; }
    // Bit n: part n was disconnected from this register since.
    std::uint32_t partMask() const { return m_partMask; }

private:
    std::uint8_t m_state = 0; // 3: changes are ignored
    std::uint8_t m_spare[2] = {255, 255};
    std::uint8_t m_mode = 0;
    std::int32_t m_level = 0;
    std::uint32_t m_partMask = 0;
};

// A register of type 6 serves every real part and forwards each change to
// the part's elements (change codes 0 to 6).
class TGR_MR : public TGR_AR {
public:
    bool serves(const APART_C* part) const override;
    void levelChanged(APART_C* part) override { forward(part, 0); }
    void panChanged(APART_C* part, int) override { forward(part, 1); }
    void dryChanged(APART_C* part, int) override { forward(part, 2); }
    void reverbChanged(APART_C* part, int) override { forward(part, 3); }
    void chorusChanged(APART_C* part, int) override { forward(part, 4); }
    void variationChanged(APART_C* part, int) override { forward(part, 5); }
    void upstreamConnected(APART_C* part, TGR_AR*) override { forward(part, 6); }

private:
    static void forward(APART_C* part, int code);
};

} // namespace tess::kvsyn::pelmar
