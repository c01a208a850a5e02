/*
 * Supplies the editing code with a SectionEditViews whose overrides all have empty bodies, so
 * edits run without a window and view refreshes add nothing to the timings; it holds no state.
 */
#pragma once
// Views that refresh nothing, for the editing benchmarks.
#include "editing/SectionEditViews.h"

namespace tess::bench {

class NoViews : public SectionEditViews {
public:
    void selectSection(int) override {}
    void updateAndSelectSection(int) override {}
    void updateAndSelectFirstSection() override {}
    void updateTimeSignature() override {}
    void updatePartAndTrackLists() override {}
    void resetHoverAndLists() override {}
    void hideSectionPanel() override {}
    void setSelectRange(int, int) override {}
    void resetAreaSelection() override {}
    void refreshDetailEditWindow() override {}
    void closeDetailParameterWindow() override {}
};

} // namespace tess::bench
