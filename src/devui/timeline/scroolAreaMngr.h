#pragma once
// Builds the developers' time line in the synchronised scroll box (section
// lane, bar ruler, track lanes, two text lanes in one column), keeps the
// lanes in step and relays their edit requests to the main window.
// GUI thread only; owns nothing.
#include "devui/timeline/SmfView.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class QComboBox;

namespace tess {

class KvSyncScrollBox;
class VelbrookCore;

class scroolAreaMngr : public QObject {
    Q_OBJECT
public:
    // Rows of the box.
    enum Row : int { SectionRow = 0, RulerRow, TrackRow, ChordTextRow, LabelTextRow, RowCount };
    static constexpr int kLaneRowHeight = 30; // own row height of the section and track lanes

    scroolAreaMngr(KvSyncScrollBox* box, VelbrookCore* core, QComboBox* sectionCombo);

    void buildViews();
    void connectViews();
    // New time scale for every lane, magnification back to 1.
    void rescale(unsigned endTick, unsigned ticksPerBeat);
    void setRowContentHeight(int row, int height);
    void setCurrentSectionName(const std::string& name);
    void setSelectArea(int startTick, int endTick);
    void setAreaSnap(bool snapStart, bool snapEnd);
    void setTextViewKinds(uint8_t chordKind, uint8_t labelKind);
    // Play position, followed by the view while auto scroll is on.
    void setLocation(unsigned tick);
    void rebuildViews();

signals:
    void signalsUpdateSection(int kind, const ulng start, const ulng end);
    void signalsClearSection(int kind);
    void signalsSwapSection(int kind1, int kind2);
    void signalsChangePartAssign(int kind, int track, int part);
    void signalsSwapPartAssign(int kind, int track1, int track2);
    void signalUpdateMessage(QString text);
    void signalsChangeArea(int start, int end);

public slots:
    void syncScrollBoxHorizontalMagnificationChanged(int column, int magnification);
    void updateSection(int kind, const ulng start, const ulng end);
    void clearSection(int kind);
    void swapSection(int kind1, int kind2);
    void changePartAssign(int kind, int track, int part);
    void swapPartAssign(int kind, int track1, int track2);
    void updateMessage(QString text);
    void onChangeArea(int start, int end);

private:
    template <class Lane>
    Lane* lane(int row, int column = 0) const;
    // Magnification, content width from the top lane, repaint: for every lane of the column.
    void applyMagnification(int column, int magnification);
    void connectLane(class SectionAssignView* lane);

    KvSyncScrollBox* m_box;
    VelbrookCore* m_core;
    QComboBox* m_sectionCombo;
};

} // namespace tess
