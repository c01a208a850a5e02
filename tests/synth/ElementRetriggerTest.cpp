// Stopping an element asks the renderer for a fresh voice (a retrigger) only
// when the record's voice is not already idle or damping; a start queued but
// not yet shown in the record's status always gets its retrigger, so the note
// it starts cannot be left sounding.

#include <gtest/gtest.h>

#include "ElementStartSupport.h"
#include "synth/control/RenderLink.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::RenderOp;

constexpr int kBlock = 64;
constexpr int kElement = 30;
constexpr int kCutRate = 112;  // the rate of the cut that idles the record
constexpr int kStopRate = 77;  // the rate the stop asks for: the renderer keeps it in the record

TEST(ElementRetriggerTest, StopRetriggersUnlessTheRecordIsAlreadyIdle)
{
    struct Case {
        const char* name;
        bool cutFirst;     // the record's voice is cut (key phase 3) before the stop
        bool startQueued;  // a start is queued after the cut and not yet rendered
        bool retriggered;
    };
    for (const Case c : {Case{"sounding", false, false, true}, Case{"idle", true, false, false},
                         Case{"idle with a queued start", true, true, true}}) {
        Started s(TinyImageOptions{});
        ASSERT_TRUE(s.g.tg);
        auto& link = *s.g.control().link();
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        (void)s.g.render(kBlock);
        ASSERT_EQ(e->status().keyPhase, 1) << c.name;
        if (c.cutFirst) {
            link.command(RenderOp::Retrigger, kElement, kCutRate);
            link.flush();
            (void)s.g.render(kBlock);
            ASSERT_EQ(e->status().keyPhase, 3) << c.name;
            ASSERT_EQ(link.rendered(kElement)->aegReleaseRate, kCutRate) << c.name;
        }
        if (c.startQueued)
            e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        e->stop(kStopRate);
        link.flush();
        (void)s.g.render(kBlock);
        EXPECT_EQ(link.rendered(kElement)->aegReleaseRate == kStopRate, c.retriggered) << c.name;
        // Whichever way, nothing is left sounding on the record.
        EXPECT_EQ(e->status().keyPhase, 3) << c.name;
        EXPECT_EQ(e->key(), nullptr) << c.name;
    }
}

} // namespace
} // namespace tess::synthtest
