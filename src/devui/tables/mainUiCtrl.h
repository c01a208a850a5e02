#pragma once
// Drives the main window's developer surface: the time line (through its
// manager), the track, section and candidate tables and the information
// fields, refreshed after every edit; relays the tables' signals to the main
// window. GUI thread only.
#include "devui/tables/tblViewCtrl.h"
#include "devui/timeline/scroolAreaMngr.h"

#include <QObject>

#include <cstdint>

class Ui_MainWindow;

namespace tess {

class VelbrookCore;

class mainUiCtrl : public QObject {
    Q_OBJECT
public:
    // The form and the core stay the caller's and outlive this object.
    mainUiCtrl(Ui_MainWindow* form, VelbrookCore* core);

    // Display kinds of the time line's two text lanes (the main window's combo boxes set them).
    uint8_t chordDispKind = 5;
    uint8_t labelDispKind = 0;

    // Section kind 0..19; any other value refreshes with no current section.
    void refreshAfterSectionEdit(int kind);
    void refreshAll(bool rescale);
    void updateTrackTable();
    void updateInfoLabels();
    void setSelectArea(int begin, int end);
    void setAreaSnap(bool snapStart, bool snapEnd);
    void setLocation(unsigned tick);

    scroolAreaMngr& timeLine() { return m_timeLine; }
    tblViewCtrl_Trk& trackTable() { return m_trackTable; }
    tblViewCtrl_Sec& sectionTable() { return m_sectionTable; }
    tblViewCtrl_SecCandi& candidateTable() { return m_candidateTable; }

signals:
    void signalDoubleClicked_TblSec(int row, int column);
    void signalCommitData(int value);
    void signalDoubleClicked_TblTrk(int row, int column);
    void signalItemChanged_TblTrk(int row, int column, bool checked);
    void signalsButtonClicked_SecCandi(const ulng start, const ulng end, int action, int row);
    void signalsChangeIndicate_SecCandi(int row, int column, bool on);

public slots:
    void onDoubleClicked_TblSec(int row, int column);
    void onStylePartChanged(int value);
    void onDoubleClicked_TblTrk(int row, int column);
    void onItemChanged_TblTrk(int row, int column, bool checked);
    void onButtonClicked_SecCandi(const ulng start, const ulng end, int action, int row);
    void onChangeIndicate_SecCandi(int row, int column, bool on);

private:
    // Tables, lanes, track-lane height and text kinds: what every refresh redoes.
    void refreshViews();

    scroolAreaMngr m_timeLine;
    Ui_MainWindow* m_form;
    VelbrookCore* m_core;
    tblViewCtrl_Trk m_trackTable;
    tblViewCtrl_Sec m_sectionTable;
    tblViewCtrl_SecCandi m_candidateTable;
};

} // namespace tess
