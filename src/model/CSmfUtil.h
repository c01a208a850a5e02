#pragma once
// CSmfUtil groups the plain utility functions that the whole program shares.
// It has no data; each family of functions lives in its own class and file,
// and CSmfUtil inherits them all so callers write CSmfUtil::name(...).
// Add a family by including its header and listing it as a base below.
#include "model/CSmfUtilAnalysis.h"
#include "model/CSmfUtilChordJudge.h"
#include "model/CSmfUtilChordNames.h"
#include "model/CSmfUtilEventWriters.h"
#include "model/CSmfUtilInitialSetup.h"
#include "model/CSmfUtilMarkers.h"
#include "model/CSmfUtilNoteGroups.h"
#include "model/CSmfUtilPacking.h"
#include "model/CSmfUtilSetupApply.h"
#include "model/CSmfUtilSetupMeasure.h"
#include "model/CSmfUtilSongLists.h"
#include "model/CSmfUtilTimePos.h"
#include "model/CSmfUtilTrackEdits.h"
#include "model/CSmfUtilXgRewrite.h"
#include "model/CSmfUtilXmlText.h"
#include "model/CSmfUtilXmlValues.h"

namespace tess {

struct CSmfUtil
    : CSmfUtilAnalysis
    , CSmfUtilChordJudge
    , CSmfUtilChordNames
    , CSmfUtilEventWriters
    , CSmfUtilInitialSetup
    , CSmfUtilMarkers
    , CSmfUtilNoteGroups
    , CSmfUtilPacking
    , CSmfUtilSetupApply
    , CSmfUtilSetupMeasure
    , CSmfUtilSongLists
    , CSmfUtilTimePos
    , CSmfUtilTrackEdits
    , CSmfUtilXgRewrite
    , CSmfUtilXmlText
    , CSmfUtilXmlValues {
};

} // namespace tess
