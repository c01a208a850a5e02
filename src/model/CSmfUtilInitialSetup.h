#pragma once
// The "InitialSetup" element of the project document: the song's initial
// channel setup as text lines and back. Only set values are written, so the
// element of a mostly default song stays short; reading overwrites only what
// the element holds (the caller resets the setup first when it wants that).
#include "document/XmlLines.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <vector>

namespace tess {

class CSetupData;
class CXmlNode;

struct CSmfUtilInitialSetup {
    using tLines = tXmlLines;

    // Appends the whole element, each line ending in a line feed.
    static Result writeInitialSetup(const CSetupData& setup, tLines& lines);
    // Reads the children of an "InitialSetup" element. Fails only on a
    // "trkData" element without a channel number 0..15 (0x80000011).
    static Result readInitialSetup(CSetupData& setup, const std::vector<CXmlNode>& children);

    // The sub-elements; each writes its own element unindented.
    static Result writeTrkData(const CSetupData& setup, uint8_t ch, tLines& lines);
    static Result writeEffectData(const CSetupData& setup, tLines& lines);
    static Result writeReverbData(const CSetupData& setup, tLines& lines);
    static Result writeChorusData(const CSetupData& setup, tLines& lines);
    static Result writeVariationData(const CSetupData& setup, tLines& lines);
    static Result writeInsertionData(const CSetupData& setup, tLines& lines);
    static Result writeDrumInstData(const CSetupData& setup, tLines& lines);
    static Result writeEffectPart(const CSetupData& setup, tLines& lines);

    static Result readTrkData(CSetupData& setup, const CXmlNode& element);
    static Result readEffectData(CSetupData& setup, const CXmlNode& element);
    static Result readDrumInstData(CSetupData& setup, const CXmlNode& element);
    static Result readEffectPart(CSetupData& setup, const CXmlNode& element);
};

} // namespace tess
