/*
 * Keeps a list of sections and reaches them by position, by kind or by name. A kind is found by
 * comparing section names with kSecKindNames, so renaming a section changes what the lookups by
 * kind return. Lookups by position rest on `at` and trkAt, those by kind on findSecIndex, which
 * hands its position on to them. Where a section or track does not exist, getters mostly answer
 * with a fixed stand-by value and setters do nothing. Methods on the whole list compare or align
 * the channel parts and chords of several sections.
 */
#include "document/CFabricateSec.h"

#include "model/NameTables.h"

#include <algorithm>
#include <type_traits>

namespace tess {

namespace {

// Kinds from this value on match no section; getPartOfCh and findChOfPart take them as a request
// to search all kinds.
constexpr uint32_t kKinds = 20;
// One past the real parts 8..15. It is neither rhythm nor tonal, so a channel set to it drops out
// of the conflict checks.
constexpr uint8_t kNoPart = 16;

bool isRhythm(uint8_t part)
{
    return part == 8 || part == 9;
}

bool isTonal(uint8_t part)
{
    return part >= 10 && part <= 15;
}

// The field of `owner`, or `none` where there is no owner.
template <class C, class T>
T fieldOr(const C* owner, T C::*field, std::type_identity_t<T> none)
{
    // type_identity_t keeps `none` out of template deduction: T comes from the field alone, and a
    // plain 0 converts to a uint8_t field.
    return owner != nullptr ? owner->*field : none;
}

// Sets the field where there is an owner.
template <class C, class T>
void setField(C* owner, T C::*field, std::type_identity_t<T> value)
{
    if (owner != nullptr)
        owner->*field = value;
}

} // namespace

CFabricateSec::~CFabricateSec() = default;

// ---- helpers ----

const CSecInfo* CFabricateSec::at(int32_t pos) const
{
    // The sign is tested before the cast, as -1 would turn into a huge index. The returned pointer
    // leads into `sections` and does not survive a resize or an erase there.
    if (pos < 0 || static_cast<std::size_t>(pos) >= sections.size())
        return nullptr;
    return &sections[static_cast<std::size_t>(pos)];
}

const CTrkInfo* CFabricateSec::trkAt(int32_t pos, uint8_t channel) const
{
    const CSecInfo* s = at(pos);
    if (s == nullptr || channel >= s->trkInfo.size())
        return nullptr;
    return &s->trkInfo[channel];
}

CTrkInfo* CFabricateSec::trkAt(int32_t pos, uint8_t channel)
{
    // Shares the checks of the const overload; the cast only takes away the const that this line
    // itself added.
    return const_cast<CTrkInfo*>(static_cast<const CFabricateSec*>(this)->trkAt(pos, channel));
}

// ---- whole list ----

void CFabricateSec::setAllSecTimeSignature(const tTimeSig& ts)
{
    for (CSecInfo& s : sections) {
        s.tsNumerator = ts.numerator;
        s.tsDenominator = ts.denominator;
    }
}

// Numerator and denominator are compared one by one, so 2/2 and 4/4 count as different. An empty
// list gives false.
bool CFabricateSec::hasOtherTimeSignature(const tTimeSig& ts) const
{
    return std::any_of(sections.begin(), sections.end(), [&](const CSecInfo& s) {
        return s.tsNumerator != ts.numerator || s.tsDenominator != ts.denominator;
    });
}

// Entry i belongs to part i + 8, so part 10 is entry 2; -1 means that no section has the part. The
// search goes by kind from 0 up, not by list order, so the section of the lowest kind decides when
// sections disagree.
void CFabricateSec::getPartChannelTable(std::array<int32_t, 8>& table) const
{
    table.fill(-1);
    int32_t found = 0;
    for (uint32_t kind = 0; kind < kKinds; ++kind) {
        for (const CSecInfo& s : sections) {
            if (s.getSecKind() != kind)
                continue;
            for (uint8_t part = 8; part < 16; ++part) {
                int32_t& entry = table[part - 8];
                // An entry found under a lower kind is kept.
                if (entry != -1)
                    continue;
                const uint8_t ch = s.findTrkByPart(part);
                if (ch != 255) {
                    entry = ch;
                    // Stops the search through the remaining kinds as soon as all eight entries
                    // are known.
                    if (++found == 8)
                        return;
                }
            }
        }
    }
}

// Named sections before the first match do not count against the channel; from the match on, each
// one must agree. Asked for channel 3, the sequence 255, 3, 3 gives true and 3, 255 gives false.
bool CFabricateSec::isPartOnSameChInAllSecs(uint8_t channel, uint8_t part) const
{
    bool met = false;
    for (const CSecInfo& s : sections) {
        if (s.name.empty())
            continue;
        const uint8_t ch = s.findTrkByPart(part);
        if (!met) {
            met = ch == channel;
        } else if (ch != channel) {
            return false;
        }
    }
    return met;
}

// Takes 0..7 for parts 8..15. The range spans all tracks of that part in named sections: one going
// from 80 to 100 and one fixed at 90 give lo 80 and hi 100, hence true. A single track whose own
// volume changes is enough.
bool CFabricateSec::isPartVolumeVaried(uint8_t partIndex) const
{
    const uint8_t part = static_cast<uint8_t>(partIndex + 8);
    // 255 stands for no value yet, and the first value read replaces it.
    uint8_t hi = 255, lo = 255;
    for (const CSecInfo& s : sections) {
        if (s.name.empty())
            continue;
        for (const CTrkInfo& t : s.trkInfo) {
            if (t.asgn.part != part)
                continue;
            uint8_t mx = 255, mn = 255;
            // Controller 7 is the MIDI channel volume.
            t.mixerChMngr.getMaxMin(7, mx, mn);
            if (hi == 255 || mx > hi)
                hi = mx;
            if (lo == 255 || mn < lo)
                lo = mn;
        }
    }
    return hi != 255 && lo != 255 && hi != lo;
}

// A conflict is a channel with a rhythm part in a fill (kinds 4..7) and a tonal part in a main
// section (kinds 0..3). Each fill is held against all four mains: channel 9 as rhythm in kind 5
// and tonal in kinds 0 and 2 gives (9, 5, 0) and (9, 5, 2).
void CFabricateSec::collectFillRhythmConflicts(std::vector<tFillConflict>& out) const
{
    for (uint32_t fill = 4; fill <= 7; ++fill) {
        const CSecInfo* f = findSecInfo(fill);
        if (f == nullptr)
            continue;
        // The bound of 256 keeps the channel within the uint8_t stored in the list; 256 would turn
        // into channel 0.
        for (std::size_t c = 0; c < f->trkInfo.size() && c < 256; ++c) {
            if (!isRhythm(f->trkInfo[c].asgn.part))
                continue;
            for (uint32_t main = 0; main <= 3; ++main) {
                const CSecInfo* m = findSecInfo(main);
                if (m == nullptr || c >= m->trkInfo.size() || !isTonal(m->trkInfo[c].asgn.part))
                    continue;
                out.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(fill), static_cast<uint8_t>(main)});
            }
        }
    }
}

bool CFabricateSec::hasFillRhythmConflict() const
{
    std::vector<tFillConflict> list;
    collectFillRhythmConflicts(list);
    return !list.empty();
}

// `inFill` chooses the side that loses its part. The list is complete before the first change, so
// clearing one channel does not hide other conflicts, and a channel listed twice is just cleared
// again.
Result CFabricateSec::fixFillRhythmConflicts(bool inFill)
{
    std::vector<tFillConflict> list;
    collectFillRhythmConflicts(list);
    for (const tFillConflict& c : list) {
        CTrkInfo* t = findTrkInfo(inFill ? c.fillKind : c.mainKind, c.channel);
        if (t != nullptr)
            t->asgn.part = kNoPart;
    }
    return kOk;
}

// Gives each fill the assignments and chords of its main section, which is four kinds lower: kind
// 6 takes from kind 2. Rhythm channels of the fill keep their own assignment.
void CFabricateSec::inheritFillFromMain()
{
    for (CSecInfo& fill : sections) {
        if (fill.name == "Fill In AB" || !fill.isFill())
            continue;
        const tSecKind kind = fill.getSecKind();
        // Ends the whole pass, not just this section, and so does a missing main below; later
        // fills in the list then stay as they are.
        if (kind < 4 || kind > 7)
            return;
        const CSecInfo* main = findSecInfo(kind - 4u);
        if (main == nullptr)
            return;
        for (std::size_t c = 0; c < fill.trkInfo.size(); ++c) {
            tTrkAssign& asgn = fill.trkInfo[c].asgn;
            if (isRhythm(asgn.part))
                continue;
            // A channel that is rhythm in the main section, or does not exist there, has no tonal
            // assignment to give, so the fill's channel is left without a part.
            if (c >= main->trkInfo.size() || isRhythm(main->trkInfo[c].asgn.part))
                asgn.part = kNoPart;
            else
                asgn = main->trkInfo[c].asgn;
        }
        // Chord times count from the start of their section, as getSecChords shows, so they can be
        // taken over without shifting.
        fill.setChords(main->chord);
    }
}

// ---- by position ----

CSecInfo* CFabricateSec::getSecInfo(int32_t pos)
{
    return const_cast<CSecInfo*>(at(pos));
}

const CSecInfo* CFabricateSec::getSecInfo(int32_t pos) const
{
    return at(pos);
}

std::string CFabricateSec::getSecName(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::name, std::string());
}

// A position outside the list counts as empty too, so callers need no range check first.
bool CFabricateSec::isSecNameEmpty(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    return s == nullptr || s->name.empty();
}

// True means different, in the manner of strcmp; a position outside the list differs from any
// text.
bool CFabricateSec::compareSecName(int32_t pos, std::string_view text) const
{
    const CSecInfo* s = at(pos);
    return s == nullptr || s->name != text;
}

tSecKind CFabricateSec::getSecKind(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    return s != nullptr ? s->getSecKind() : CSecInfo::kNoKind;
}

int32_t CFabricateSec::getSecTimeS(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::timeS, 0);
}

int32_t CFabricateSec::getSecTimeE(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::timeE, 0);
}

void CFabricateSec::setSecTimeS(int32_t pos, int32_t tick)
{
    setField(getSecInfo(pos), &CSecInfo::timeS, tick);
}

void CFabricateSec::setSecTimeE(int32_t pos, int32_t tick)
{
    setField(getSecInfo(pos), &CSecInfo::timeE, tick);
}

// The key getters answer 0 for a missing section, which cannot be told from a stored 0; check the
// position first where that matters.
uint8_t CFabricateSec::getSecKeyRoot(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keyRoot, 0);
}

uint8_t CFabricateSec::getSecKeyMode(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keyMode, 0);
}

uint8_t CFabricateSec::getSecKeySigMode(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keySigMode, 0);
}

uint8_t CFabricateSec::getSecKeySigSmf(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keySigSmf, 0);
}

uint8_t CFabricateSec::getSecKeySigEst(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keySigEst, 0);
}

uint8_t CFabricateSec::getSecKeySigMan(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::keySigMan, 0);
}

// A missing section reads as 4/4.
uint8_t CFabricateSec::getSecTsNumerator(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::tsNumerator, 4);
}

uint8_t CFabricateSec::getSecTsDenominator(int32_t pos) const
{
    return fieldOr(at(pos), &CSecInfo::tsDenominator, 4);
}

int32_t CFabricateSec::getSecChordCount(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    return s != nullptr ? static_cast<int32_t>(s->chord.size()) : 0;
}

const tChordInfo* CFabricateSec::getSecChord(int32_t pos, int32_t index) const
{
    const CSecInfo* s = at(pos);
    if (s == nullptr || index < 0 || static_cast<std::size_t>(index) >= s->chord.size())
        return nullptr;
    return &s->chord[static_cast<std::size_t>(index)];
}

// Returns copies with song times instead of section times: with timeS at 7680, a chord at 480
// comes out at 8160. The stored chords stay unchanged.
void CFabricateSec::getSecChords(int32_t pos, std::vector<tChordInfo>& out) const
{
    out.clear();
    const CSecInfo* s = at(pos);
    if (s == nullptr)
        return;
    for (tChordInfo c : s->chord) {
        c.time += static_cast<uint32_t>(s->timeS);
        out.push_back(c);
    }
    // Chords at the same time keep their stored order because the sort is stable.
    std::stable_sort(out.begin(), out.end(),
                     [](const tChordInfo& a, const tChordInfo& b) { return a.time < b.time; });
}

int32_t CFabricateSec::getTrkInfoCount(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    return s != nullptr ? static_cast<int32_t>(s->trkInfo.size()) : 0;
}

// Takes a signed channel and so has to turn away negative ones, which trkAt with its uint8_t
// cannot receive.
const CTrkInfo* CFabricateSec::getTrkInfo(int32_t pos, int32_t channel) const
{
    const CSecInfo* s = at(pos);
    if (s == nullptr || channel < 0 || static_cast<std::size_t>(channel) >= s->trkInfo.size())
        return nullptr;
    return &s->trkInfo[static_cast<std::size_t>(channel)];
}

CTrkInfo* CFabricateSec::getTrkInfo(int32_t pos, int32_t channel)
{
    return const_cast<CTrkInfo*>(static_cast<const CFabricateSec*>(this)->getTrkInfo(pos, channel));
}

const tTrkAssign* CFabricateSec::getTrkAssign(int32_t pos, uint8_t channel) const
{
    const CTrkInfo* t = trkAt(pos, channel);
    return t != nullptr ? &t->asgn : nullptr;
}

uint8_t CFabricateSec::getTrkAtri(int32_t pos, uint8_t channel) const
{
    return fieldOr(getTrkAssign(pos, channel), &tTrkAssign::atri, 0);
}

// A missing track answers the same as a track without a part.
uint8_t CFabricateSec::getTrkPart(int32_t pos, uint8_t channel) const
{
    return fieldOr(getTrkAssign(pos, channel), &tTrkAssign::part, kNoPart);
}

uint8_t CFabricateSec::getTrkSplit(int32_t pos, uint8_t channel) const
{
    return fieldOr(getTrkAssign(pos, channel), &tTrkAssign::split, 16);
}

bool CFabricateSec::hasTrkCrashNote(int32_t pos, uint8_t channel) const
{
    const CTrkInfo* t = trkAt(pos, channel);
    return t != nullptr && t->agregate.hasCrashNote != 0;
}

bool CFabricateSec::hasTrkLowNote(int32_t pos, uint8_t channel) const
{
    const CTrkInfo* t = trkAt(pos, channel);
    return t != nullptr && t->agregate.hasLowNote != 0;
}

void CFabricateSec::setTrkAssign(int32_t pos, uint8_t channel, const tTrkAssign& asgn)
{
    if (CTrkInfo* t = trkAt(pos, channel))
        t->asgn = asgn;
}

void CFabricateSec::setTrkPart(int32_t pos, uint8_t channel, uint8_t part)
{
    if (CTrkInfo* t = trkAt(pos, channel))
        t->asgn.part = part;
}

// Replaces the whole section including its name, so the position may answer to another kind
// afterwards.
void CFabricateSec::setSecInfo(int32_t pos, const CSecInfo& sec)
{
    if (CSecInfo* s = getSecInfo(pos))
        *s = sec;
}

// "Fill In AB" is left out by name, as in inheritFillFromMain, whatever isFill says about it.
bool CFabricateSec::isSecFill(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    return s != nullptr && s->name != "Fill In AB" && s->isFill();
}

// Returns a position in the list, not a kind: for a section of kind 5 it is the place of kind 1.
// -1 covers a bad position, a section outside kinds 4..7 and a main that does not exist.
int32_t CFabricateSec::getMainSecOfFill(int32_t pos) const
{
    const CSecInfo* s = at(pos);
    if (s == nullptr)
        return -1;
    const tSecKind kind = s->getSecKind();
    if (kind < 4 || kind > 7)
        return -1;
    return findSecIndex(kind - 4u);
}

// This and the next comparisons each look at one aspect of the low, main and high parameter sets
// and need all three to agree. A missing track compares as not the same.
bool CFabricateSec::isSameTrkCtab(int32_t pos, uint8_t channel, const tTrkAssign& a) const
{
    const tTrkAssign* t = getTrkAssign(pos, channel);
    return t != nullptr && t->prmMain.ctab == a.prmMain.ctab && t->prmLo.ctab == a.prmLo.ctab &&
           t->prmHi.ctab == a.prmHi.ctab;
}

bool CFabricateSec::isSameTrkConv(int32_t pos, uint8_t channel, const tTrkAssign& a) const
{
    const tTrkAssign* t = getTrkAssign(pos, channel);
    return t != nullptr && t->prmMain.conv == a.prmMain.conv && t->prmLo.conv == a.prmLo.conv &&
           t->prmHi.conv == a.prmHi.conv;
}

bool CFabricateSec::isSameTrkConvAdjust(int32_t pos, uint8_t channel, const tTrkAssign& a) const
{
    const tTrkAssign* t = getTrkAssign(pos, channel);
    return t != nullptr && t->prmMain.convAdjust == a.prmMain.convAdjust &&
           t->prmLo.convAdjust == a.prmLo.convAdjust && t->prmHi.convAdjust == a.prmHi.convAdjust;
}

bool CFabricateSec::isSameTrkKeyRange(int32_t pos, uint8_t channel, const tTrkAssign& a) const
{
    const tTrkAssign* t = getTrkAssign(pos, channel);
    if (t == nullptr)
        return false;
    const auto same = [](const tCTabPrm& x, const tCTabPrm& y) {
        return x.HiKey == y.HiKey && x.LoLim == y.LoLim && x.HiLim == y.HiLim;
    };
    return same(t->prmMain, a.prmMain) && same(t->prmLo, a.prmLo) && same(t->prmHi, a.prmHi);
}

bool CFabricateSec::isSameTrkQuantize(int32_t pos, uint8_t channel, const tQntData& q) const
{
    const tTrkAssign* t = getTrkAssign(pos, channel);
    return t != nullptr && t->qntData == q;
}

// Gives 1 for a track to be left out. The order matters: a missing track answers 0 even when
// `enable` is false, and `enable` set to false leaves out every existing track before the options
// are looked at.
int32_t CFabricateSec::isTrkOutOfCondition(int32_t pos, uint8_t channel, bool enable, tCondOpt opt) const
{
    const CSecInfo* s = at(pos);
    const CTrkInfo* t = trkAt(pos, channel);
    if (t == nullptr)
        return 0;
    if (!enable)
        return 1;
    if (opt.checkPb != 0 && t->agregate.hasPbMoreHalfTone != 0)
        return 1;
    // Reading `s` needs no null check, as trkAt found `t` through the same position. Intro and
    // ending sections are exempt from this rule.
    if (opt.allowMonoMelo == 0 && t->agregate.mono != 0 && t->asgn.atri == 8 && !s->isIntro() &&
        !s->isEnding())
        return 1;
    return t->isIgnored() ? 1 : 0;
}

// ---- by kind ----

const CSecInfo* CFabricateSec::findSecInfo(uint32_t kind) const
{
    // Where several sections have the same name, the first one in the list is found.
    const int32_t i = findSecIndex(kind);
    return i >= 0 ? &sections[static_cast<std::size_t>(i)] : nullptr;
}

CSecInfo* CFabricateSec::findSecInfo(uint32_t kind)
{
    return const_cast<CSecInfo*>(static_cast<const CFabricateSec*>(this)->findSecInfo(kind));
}

int32_t CFabricateSec::findSecIndex(uint32_t kind) const
{
    // Guards the read from kSecKindNames below as well as the search.
    if (kind >= kKinds)
        return -1;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].name == kSecKindNames[kind])
            return static_cast<int32_t>(i);
    }
    return -1;
}

const CTrkInfo* CFabricateSec::findTrkInfo(uint32_t kind, uint8_t channel) const
{
    // A kind without a section passes -1 on, which `at` turns into null.
    return trkAt(findSecIndex(kind), channel);
}

CTrkInfo* CFabricateSec::findTrkInfo(uint32_t kind, uint8_t channel)
{
    return trkAt(findSecIndex(kind), channel);
}

// For a kind outside the table, returns the first real part that the channel has in any kind,
// lowest kind first. The recursion is one level deep, as each k lies inside the table.
uint8_t CFabricateSec::getPartOfCh(uint32_t kind, uint8_t channel) const
{
    if (kind >= kKinds) {
        for (uint32_t k = 0; k < kKinds; ++k) {
            const uint8_t p = getPartOfCh(k, channel);
            if (p != kNoPart)
                return p;
        }
        return kNoPart;
    }
    const CTrkInfo* t = findTrkInfo(kind, channel);
    // Also folds stored values above 16 into kNoPart, so callers have a single value to test.
    if (t == nullptr || t->asgn.part >= kNoPart)
        return kNoPart;
    return t->asgn.part;
}

// 255 means that no channel has the part.
uint8_t CFabricateSec::findChOfPart(uint32_t kind, uint8_t part) const
{
    if (part == kNoPart)
        return 255;
    if (kind >= kKinds) {
        std::array<int32_t, 8> table{};
        getPartChannelTable(table);
        // For parts 8..15 the remainder equals part - 8, so part 10 reads entry 2. An entry of -1
        // becomes 255 in the cast, the same answer as below.
        return static_cast<uint8_t>(table[part % 8]);
    }
    const CSecInfo* s = findSecInfo(kind);
    return s != nullptr ? s->findTrkByPart(part) : 255;
}

namespace {

// Picks the low (0), main (1) or high (2) set. The return type follows the constness of the
// assignment, so one template serves both the getter and the setter below.
template <typename Assign>
auto whichPrm(Assign& a, uint8_t which) -> decltype(&a.prmMain)
{
    switch (which) {
    case 0: return &a.prmLo;
    case 1: return &a.prmMain;
    case 2: return &a.prmHi;
    default: return nullptr;
    }
}

} // namespace

// 13 is the answer for a missing section or track and for `which` above 2.
uint8_t CFabricateSec::getTrkCtab(uint32_t kind, uint8_t channel, uint8_t which) const
{
    const CTrkInfo* t = findTrkInfo(kind, channel);
    const tCTabPrm* p = t != nullptr ? whichPrm(t->asgn, which) : nullptr;
    return p != nullptr ? p->ctab : 13;
}

void CFabricateSec::setTrkCtab(uint32_t kind, uint8_t channel, uint8_t which, uint8_t value)
{
    CTrkInfo* t = findTrkInfo(kind, channel);
    tCTabPrm* p = t != nullptr ? whichPrm(t->asgn, which) : nullptr;
    if (p != nullptr)
        p->ctab = value;
}

// keySigMode decides which of the three stored signatures counts; 24 is returned for a missing
// section or a mode above 2.
uint8_t CFabricateSec::getSecKeySig(uint32_t kind) const
{
    const CSecInfo* s = findSecInfo(kind);
    if (s == nullptr)
        return 24;
    switch (s->keySigMode) {
    case 0: return s->keySigSmf;
    case 1: return s->keySigEst;
    case 2: return s->keySigMan;
    default: return 24;
    }
}

void CFabricateSec::setSecKeySigMan(uint32_t kind, uint8_t keySig)
{
    if (CSecInfo* s = findSecInfo(kind)) {
        // The mode has to change along with the value, otherwise getSecKeySig would go on
        // answering from the source chosen before.
        s->keySigMode = 2;
        s->keySigMan = keySig;
    }
}

// Finds the section by its present name and then overwrites that name too, so `sec` must carry the
// name of `kind` to be found under it again.
void CFabricateSec::setSecInfoByKind(uint32_t kind, const CSecInfo& sec)
{
    if (CSecInfo* s = findSecInfo(kind))
        *s = sec;
}

// Returns 0 on success and 1 for a missing section, in which case `ts` keeps what the caller put
// in.
int32_t CFabricateSec::getSecTimeSignature(uint32_t kind, tTimeSig& ts) const
{
    const CSecInfo* s = findSecInfo(kind);
    if (s == nullptr)
        return 1;
    ts.numerator = s->tsNumerator;
    ts.denominator = s->tsDenominator;
    return 0;
}

int32_t CFabricateSec::setSecTimeSignature(const tTimeSig& ts, uint32_t kind)
{
    CSecInfo* s = findSecInfo(kind);
    if (s == nullptr)
        return 1;
    s->tsNumerator = ts.numerator;
    s->tsDenominator = ts.denominator;
    return 0;
}

// A missing section leaves `value` untouched, while a missing channel sets it to 255, so the
// caller should initialise it.
void CFabricateSec::getTrkMixValue(uint32_t kind, uint8_t channel, uint8_t controller, uint8_t& value) const
{
    const CSecInfo* s = findSecInfo(kind);
    if (s == nullptr)
        return;
    value = channel < s->trkInfo.size() ? s->trkInfo[channel].mixerChMngr.getValue(controller) : 255;
}

void CFabricateSec::getTrkMixVoice(uint32_t kind, uint8_t channel, uint8_t& msb, uint8_t& lsb,
                                   uint8_t& program) const
{
    const CSecInfo* s = findSecInfo(kind);
    if (s == nullptr)
        return;
    // As in getTrkMixValue, the outputs are set to 255 only when the section exists but the
    // channel does not.
    if (channel >= s->trkInfo.size()) {
        msb = lsb = program = 255;
        return;
    }
    s->trkInfo[channel].mixerChMngr.getVoice(msb, lsb, program);
}

uint8_t CFabricateSec::getTrkMixSetupValue(uint32_t kind, uint8_t channel, uint8_t controller) const
{
    if (kind >= kKinds)
        return 255;
    // Unlike findTrkInfo, the search goes on past a section of the right name that has too few
    // tracks.
    for (const CSecInfo& s : sections) {
        if (s.name == kSecKindNames[kind] && channel < s.trkInfo.size())
            return s.trkInfo[channel].mixerChMngr.getSetupValue(controller);
    }
    return 255;
}

// Later sections move down by one, so positions and pointers taken before the call are no longer
// valid. Only the first section of that kind goes.
void CFabricateSec::removeSecByKind(uint32_t kind)
{
    const int32_t i = findSecIndex(kind);
    if (i >= 0)
        sections.erase(sections.begin() + i);
}

// Exchanges names only; the sections and their contents stay at their positions.
void CFabricateSec::swapSecKind(uint32_t kindA, uint32_t kindB)
{
    if (kindA >= kKinds || kindB >= kKinds)
        return;
    const std::string_view nameA = kSecKindNames[kindA];
    const std::string_view nameB = kSecKindNames[kindB];
    int32_t posA = -1, posB = -1;
    for (std::size_t i = 0; i < sections.size() && (posA < 0 || posB < 0); ++i) {
        if (sections[i].name == nameA)
            posA = static_cast<int32_t>(i);
        if (sections[i].name == nameB)
            posB = static_cast<int32_t>(i);
    }
    // The two kinds are not treated alike: without a section of kindB nothing happens, but without
    // one of kindA the section of kindB is renamed to kindA.
    if (posB < 0)
        return;
    if (posA < 0) {
        sections[static_cast<std::size_t>(posB)].name = nameA;
        return;
    }
    std::swap(sections[static_cast<std::size_t>(posA)].name, sections[static_cast<std::size_t>(posB)].name);
}

// ---- by name ----

Result CFabricateSec::findSecIndexByName(std::string_view text, int32_t& pos) const
{
    // A name that is not found is no failure: the result is kOk and `pos` stays -1, so callers
    // have to test `pos`.
    pos = -1;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].name == text) {
            pos = static_cast<int32_t>(i);
            break;
        }
    }
    return kOk;
}

// ---- the "fabSec" element ----

Result CFabricateSec::writeXml(tXmlLines& out) const
{
    out.open("fabSec");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        tXmlLines child;
        const Result e = sections[i].writeXml(static_cast<int32_t>(i), child);
        // The lines are appended before the result is tested, so on failure `out` keeps the
        // partial section and lacks the closing "fabSec" line.
        xmllines::appendIndented(out, std::move(child));
        if (failed(e))
            return nest(e, 1);
    }
    out.close("fabSec");
    return kOk;
}

// Does not empty the list first: sections whose index does not occur in the elements stay, and
// those read before a failure remain in place.
Result CFabricateSec::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.name != "secInfo")
            continue;
        CSecInfo sec;
        int32_t index = -1;
        const Result e = sec.readXml(child, index);
        if (failed(e))
            return nest(e, 1);
        // The index starts as -1, so an element that sets none fails here instead of being placed
        // at a guessed position.
        if (index < 0)
            return fail(1);
        // CSecInfo::readXml bounds the index by kMaxSections.
        if (static_cast<std::size_t>(index) >= sections.size())
            sections.resize(static_cast<std::size_t>(index) + 1);
        // The index decides the place, not the order of the elements. Index 5 in a list of 2 makes
        // it 6 long, with default sections at 2 to 4; if an index occurs twice, the later element
        // wins.
        sections[static_cast<std::size_t>(index)] = std::move(sec);
    }
    return kOk;
}

} // namespace tess
