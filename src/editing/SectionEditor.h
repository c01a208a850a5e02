#pragma once
// The object through which the edit page changes the style's sections,
// parts, keys, meters and style volumes ("sectionEditor"). Each method checks
// the request, asks where the change has side effects, changes the core and
// records the change as one undo command holding the document before and
// after it.
#include <QObject>
#include <QUndoStack>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <vector>

#include "document/CXmlTree.h"
#include "editing/DocumentEdit.h"
#include "editing/SectionChecker.h"
#include "editing/VelbrookUndoCommandZlib.h"

namespace tess {

class PlayerController;
class SectionEditViews;
class VelbrookCore;

struct SectionTimeSigEntry {
    int32_t numerator = 0;
    int32_t denominator = 0;
    int32_t sectionKind = 0; // 0-19, or 20 for the song's own meter
};

class SectionEditor : public QObject {
    Q_OBJECT

public:
    using Packed = VelbrookUndoCommandZlib::Packed;

    // beginEdit codes.
    static constexpr int kEditRemove = 0;
    static constexpr int kEditBoundary = 1;
    static constexpr int kEditPanel = 2;
    static constexpr int kEditPart = 3;
    static constexpr int kEditVolume = 10;
    static constexpr int kWholeStyle = 20;
    static constexpr int kNoPart = 16;

    SectionEditor(VelbrookCore* core, QUndoStack* stack, SectionEditViews* views, PlayerController* player,
                  QObject* parent = nullptr);

    Q_INVOKABLE void selectSection(int inSectionID);
    Q_INVOKABLE void updateSectionArea(int inSectionID, int begTime, int endTime);
    Q_INVOKABLE void assignPart(int inSectionID, int trkNo, int partID);
    Q_INVOKABLE void removePart(int inSectionID, int trkNo);
    Q_INVOKABLE void swapPart(int inSectionID, int srcTrkNo, int dstTrkNo);
    Q_INVOKABLE void assignSection(int inSectionID, int currentSectionID, int begTime, int endTime);
    Q_INVOKABLE void swapSection(int srcSectionID, int dstSectionID);
    Q_INVOKABLE void removeSection(int inSectionID);
    Q_INVOKABLE void editSetctionKeySignature(int inSectionID, int inKey, bool inIsMajor);
    Q_INVOKABLE void editAllBeat(int inSectionID, int inNumerator, int inDenominator);
    Q_INVOKABLE void editStyleVolume(int inStylePart, int inVolume);
    Q_INVOKABLE void resetStyleVolume(int inStylePart);
    Q_INVOKABLE void beginEdit(int editType, int inSectionID);
    // What the section panel tells before OK when the kind cannot take the
    // area as it is (a Fill or a Break is one bar); empty when it can.
    Q_INVOKABLE QString assignNote(int inSectionID, int currentSectionID, int begTime, int endTime) const;
    // [start, end] of a present section, empty otherwise.
    Q_INVOKABLE QVariantList sectionSpan(int inSectionID) const;

    void editSectionBeat(const std::vector<SectionTimeSigEntry>& entries, int sectionToSelect);

    // What the commands reach through the editor.
    VelbrookCore* core() const { return m_core; }
    SectionEditViews* views() const { return m_views; }
    PlayerController* player() const { return m_player; }
    QUndoStack* undoStack() const { return m_stack; }
    SectionChecker& checker() { return m_checker; }
    void refreshDetailEditWindow();
    void closeDetailParameterWindow();

    // Asked before a style part moves from channel `holder` to `asker` (0..15).
    static QString partTakeoverQuestion(int part, int holder, int asker);
    static QString partAssignErrorText(int inSectionID, int trkNo, int partID);

    // A meter the beat editor and the editor accept: 1-32 over 2, 4, 8 or 16.
    static bool isValidMeter(int numerator, int denominator);

private:
    // The bar a length-limited kind is cut to when it takes an area.
    uint32_t limitedBar(int inSectionID, int currentSectionID) const;
    using Make = std::function<VelbrookUndoCommandZlib*(Packed before, Packed after)>;
    // Every edit of the editor: through the one edit road (DocumentEdit.h).
    // True when it became an undo step.
    bool record(const std::function<EditOutcome()>& change, const Make& make, Packed before = nullptr);

    VelbrookCore* m_core;
    QUndoStack* m_stack;
    SectionEditViews* m_views;
    PlayerController* m_player;
    CXmlTree m_volumeSnapshot;
    bool m_volumeSnapshotValid = false;
    SectionChecker m_checker;
};

} // namespace tess
