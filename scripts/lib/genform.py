# Generates the Widgets form of the main window from the tables below.
import sys
out_h, out_cpp = sys.argv[1], sys.argv[2]

actions = [
 # name, text, shortcut, slot, checkable
 ("actionAbout","About","","about()",False),
 ("actionQuit","Exit","Ctrl+Q","close()",False),
 ("actionOpenSMF","Open SMF","Ctrl+Shift+O","onActionOpenSMF()",False),
 ("actionSave_Style_File","Save Style File","Ctrl+Shift+S","releasedBtnExportSTY()",False),
 # The shared shortcut made both ambiguous: only "Save Style File" keeps it.
 ("actionSave_Style_File_as_SFFGE","Save Style File as 4 Main Data Format","","releasedBtnExportSTY()",False),
 ("actionSave_Style_File_as_SFF","Save Style File as 2 Main Data Format","","onActionSaveStyAsSff1_0()",False),
 ("actionOpenXmlZlibProject","Open Project","Ctrl+O","onActionOpenXmlZlibProject()",False),
 ("actionSaveXmlZlibProject","Save Project","Ctrl+S","onActionSaveXmlZlibProject()",False),
 ("actionExportMarkerTemplate","Export Marker Template","","onActionExportMarkerTemplate()",False),
 ("actionOpenXmlProject","Open XML Project ...","","onActionOpenXmlProject()",False),
 ("actionSaveXmlProject","Save XML Project ...","","onActionSaveXmlProject()",False),
 ("actionOpenProject","Open old Project ...","","onActionOpenProject()",False),
 ("actionSaveProject","Save old Project ...","","onActionSaveProject()",False),
 ("actionDebugExportSMF","Debug Export SMF ...","","onActionDebugExportSMF()",False),
 ("actionDebugExportSmfQnt","Debug Export quantized SMF ...","","onActionDebugExportSmfQnt()",False),
 ("actionDebugReloadQML","Debug Reload QML","Ctrl+R","onActionDebugReloadQML()",False),
 ("actionDebugExportAuditionSty","Debug Export Audition Sty ...","","onActionDebugExportAuditionSty()",False),
 ("actionUndo","Undo","Ctrl+Z","slotUndo()",False),
 ("actionRedo","Redo","Ctrl+Shift+Z","slotRedo()",False),
 ("actionOpen_Detail_Edit_Window","Open DetailEdit Window","Ctrl+Shift+D","slotOpenDetailEditWindow()",False),
 ("actionImport_Voice_List","Import Voice List","","onActionImportVoiceList()",False),
 ("actionDevelopInfo","Debug - Develop Info.","","onActionDevelopInfo()",False),
 ("actionDebugDevelopInfoRhythmAna","Debug - Develop Info.(RhythmAna)","","onActionDevelopInfoRhythmAna()",False),
 ("actionDebugDevelopInfoSectionEstimation","Debug - Develop Info.(SectionEst)","","onActionDevelopInfoSectionEstimation()",False),
 ("actionDebugDevelopInfoLabelAnalysis","Debug - Develop Info.(LabelAna)","","onActionDevelopInfoLabelAnalysis()",False),
 ("actionBulkDevelopInfo","Bulk Develop Info.","","onActionBulkDevelopInfo()",False),
 ("actionBulkCompareLidwenExport","Bulk Compare Lidwen Export","","onActionBulkCompareLidwenExport()",False),
 ("actionResetStyleVolumeAll","All","","onActionResetStyleVolumeAll()",False),
 ("actionResetStyleVolumeRhy1","Rhythm1","","onActionResetStyleVolumeRhy1()",False),
 ("actionResetStyleVolumeRhy2","Rhythm2","","onActionResetStyleVolumeRhy2()",False),
 ("actionResetStyleVolumeBass","Bass","","onActionResetStyleVolumeBass()",False),
 ("actionResetStyleVolumeChd1","Chord1","","onActionResetStyleVolumeChd1()",False),
 ("actionResetStyleVolumeChd2","Chord2","","onActionResetStyleVolumeChd2()",False),
 ("actionResetStyleVolumePad","Pad","","onActionResetStyleVolumePad()",False),
 ("actionResetStyleVolumePhr1","Phrase1","","onActionResetStyleVolumePhr1()",False),
 ("actionResetStyleVolumePhr2","Phrase2","","onActionResetStyleVolumePhr2()",False),
 ("actionMidiSetup","MIDI Device","","midiSetup()",False),
 ("actionHoxleyMode","4 Main Sections (Tavo H1, Tavo H series...)","","onActionHoxleyMode()",True),
 ("actionLidwenMode","2 Main Sections (Tavo A series...)","","onActionLidwenMode()",True),
 ("actionManual","Manual","","onActionOpenManual()",False),
 ("actionPrivacy_Statement","Privacy Statement","","onActionOpenPrivacyStatement()",False),
]
loose_actions = [("actionOpen_SFF","Open SFF...",False),("actionDo","Convert",False),("actionRead_Log","Read Log...",False),
 ("actionBarModeLoop","Loop",True),("actionBarMode1Cycle","1Cycle",True),("actionExecBounce","ExecBounce",False),
 ("actionAll","All",False),("actionch1_ch16","ch1-ch16",False),("action","-",False)]

menus = [
 ("menuFile","File",["actionOpenSMF","actionSave_Style_File","actionSave_Style_File_as_SFFGE","actionSave_Style_File_as_SFF","-","actionOpenXmlZlibProject","actionSaveXmlZlibProject","actionExportMarkerTemplate","-","menu:menuRecent_Files","actionQuit","-","actionOpenXmlProject","actionSaveXmlProject","actionOpenProject","actionSaveProject","actionDebugExportSMF","actionDebugExportSmfQnt","actionDebugReloadQML","actionDebugExportAuditionSty"]),
 ("menuRecent_Files","Recent Files",[]),
 ("menuEdit","Edit",["actionUndo","actionRedo","-","actionOpen_Detail_Edit_Window","actionImport_Voice_List","-","menu:menuReset_Style_Parameter","-","actionDevelopInfo","actionDebugDevelopInfoRhythmAna","actionDebugDevelopInfoSectionEstimation","actionDebugDevelopInfoLabelAnalysis","actionBulkDevelopInfo","actionBulkCompareLidwenExport"]),
 ("menuReset_Style_Parameter","Reset Style Parameter",["menu:menuVolume"]),
 ("menuVolume","Volume",["actionResetStyleVolumeAll","actionResetStyleVolumeRhy1","actionResetStyleVolumeRhy2","actionResetStyleVolumeBass","actionResetStyleVolumeChd1","actionResetStyleVolumeChd2","actionResetStyleVolumePad","actionResetStyleVolumePhr1","actionResetStyleVolumePhr2"]),
 ("menuSetting","Preference",["actionMidiSetup","menu:menuDataFormat"]),
 ("menuDataFormat","Data Format Mode",["actionHoxleyMode","actionLidwenMode"]),
 ("menuHelp","Help",["actionManual","actionPrivacy_Statement","actionAbout"]),
]
top_menus = ["menuFile","menuEdit","menuSetting","menuHelp"]
submenu_parent = {"menuRecent_Files":"menuFile","menuReset_Style_Parameter":"menuEdit","menuVolume":"menuReset_Style_Parameter","menuDataFormat":"menuSetting"}

# widgets: name, class, text, tooltip, signal, slot, flags
W = []
def w(name, cls, text="", tip="", signal=None, slot=None, **flags):
    W.append(dict(name=name, cls=cls, text=text, tip=tip, signal=signal, slot=slot, **flags))

w("label1File1","QLabel","SMF :")
w("file1Info","DududaDezor::CTextEditDrop","","drop here SMF or sty.",readonly=True,big=True)
w("label2File1","QLabel","drag SMF file to this area")
w("resultInfo","DududaDezor::CTextEditDrop",readonly=True,big=True)
w("cancel_Button","QPushButton","Close","","clicked()","close()")
w("clear_Button","QPushButton","Clear","","clicked()","clearBuf()")
w("chkOpenAndAnalyze","QCheckBox","Open and Analyze",checked=True)
w("btnAnalyze","QPushButton","Analyze","push to analyze loaded SMF.","released()","releasedBtnAnalyze()")
w("tblVwSmfInfo","QTableView","","","clicked(QModelIndex)","clickedViewChkTrk(QModelIndex)",big=True)
w("btnViewer","QPushButton","Viewer","push to display section edit window.")
w("btnSetAllTrk","QPushButton","set all","push to turn on all tracks.","released()","releasedBtnSetAllTrk()")
w("btnClrAllTrk","QPushButton","clear all","push to turn off all tracks.","released()","releasedBtnClrAllTrk()")
w("btnExportSEQ","QPushButton","ExportSEQ","push to export sequence file.\\nThe sequence file originated by opened style file will be stored.","released()","releasedBtnExportSEQ()")
w("btnExportSTY","QPushButton","ExportSTY","push to export style file.","released()","releasedBtnExportSTY()")
w("btnImportSEQ","QPushButton","ImportSEQ","push to import sequence file.\\nIt must be originated by opened style file.","released()","releasedBtnImportSEQ()")
w("btnMixer","QPushButton","Mixer","push to display Mixer.","released()","releasedBtnMixer()")
w("btnCfgSys","QPushButton","cfg.sys.","push to show a dialog for configuration for system","released()","releasedBtnCfgSys()")
w("btnChConv","QPushButton","ch conv.","push to import sequence file.\\nIt must be originated by opened style file.","released()","releasedBtnChConv()")
w("btnTransferSTY","QPushButton","TransferSTY","push to export style file.")
w("label2File1_2","QLabel","division")
w("mEditDiv","QLineEdit")
w("label2File1_3","QLabel","quantize base")
w("mEditQuntBase","QLineEdit")
w("labelModelName","QLabel","No Signal")
w("tabWidget","QTabWidget",big=True)
w("syncScrollBox","KvSyncScrollBox",big=True)
w("widgetMask","QWidget")
w("cmbOrientedMode","QComboBox")
w("btnRewindSmfPlay","QPushButton","|<","push to rewind SMF play location to song top.","released()","releasedBtnRewindSmfPlay()")
w("btnPlaySmf","QPushButton","Play SMF","push to play or stop of original sequene audition.","toggled(bool)","toggledBtnPlaySmf(bool)",checkable=True)
w("btnBarBackSmfPlay","QPushButton","<<","push to move SMF play location one bar before (scaled by style meassure).","released()","releasedBtnBarBackSmfPlay()")
w("btnBarFwrdSmfPlay","QPushButton",">>","push to move SMF play location one bar after (scaled by style meassure).","released()","releasedBtnBarFwrdSmfPlay()")
w("btnAutoScroll","QPushButton","Auto Scroll","Auto scroll button","toggled(bool)","toggledBtnAutoScroll(bool)",checkable=True)
w("btnPanic","QPushButton","panic","push to play or stop specific section audition of original sequene.","released()","releasedBtnPanic()")
w("grpSecPlay","QGroupBox","Section Play")
w("btnSecPlay","QPushButton","Play","push to start section play.","toggled(bool)","toggledBtnSecPlay(bool)",checkable=True)
secs = [("MA","MA","Play Section toMainA"),("MB","MB","Play Section toMainB"),("MC","MC","Play Section toMainC"),("MD","MD","Play Section toMainD"),
        ("FAA","FA","Play Section to Fill In A"),("FBB","FB","Play Section to Fill In B"),("FCC","FC","Play Section to Fill In C"),("FDD","FD","Play Section to Fill In D"),
        ("FBA","Bk","Play Section to Break"),("IA","I1","Play Section to Intro1"),("IB","I2","Play Section to Intro2"),("IC","I3","Play Section to Intro3"),
        ("EA","E1","Play Section to Ending1"),("EB","E2","Play Section to Ending2"),("EC","E3","Play Section to Ending3")]
for suf,text,tip in secs:
    w("btnSecPlay"+suf,"QPushButton",text,tip,"toggled(bool)","toggledBtnSecPlay%s(bool)"%suf,checkable=True,small=True)
w("btnChordPalette","QPushButton","Chord","show or hide chord palette","toggled(bool)","toggledBtnChordPalette(bool)",checkable=True)
w("btnOnBass","QPushButton","OnBass","show or hide chord palette","toggled(bool)","toggledBtnOnBass(bool)",checkable=True)
w("mEditChord","QLineEdit",disabled=True)
w("labelPartEnable","QLabel","Part Enable")
parts=[("MainDrum","MDr","MainDrum"),("AddDrum","ADr","AddDrum"),("Bass","Bss","Bass"),("C1","C1","C1"),("C2","C2","C2"),("Pad","Pad","PAD"),("P1","P1","P1"),("P2","P2","P2")]
for suf,text,nm in parts:
    w("btnSecPlayEnable"+suf,"QPushButton",text,"click to toggle enable or mute "+nm+"\\nshift + click to solo\\nctrl + click to set or reset all track","toggled(bool)","toggledBtnSecPlayEnable%s(bool)"%suf,checkable=True,small=True)
w("btnSecPlayDummy","QPushButton","","Play Section to Break",checkable=True,small=True)
for i in range(1,17):
    w("rdoMute%02d"%i,"QRadioButton","","click to toggle enable or mute\\nshift + click to solo\\nctrl + click to set or reset all track","toggled(bool)","toggledRdoMute%02d(bool)"%i,small=True,radio=True)
w("labelPlayMode","QLabel","Play Mode")
w("cmbSeqMode","QComboBox","","","currentIndexChanged(int)","currentIndexChangedCmbSeqMode(int)")
w("cmbSec","QComboBox","","","currentIndexChanged(int)","currentIndexChangedCmbSec(int)")
w("labelChordDisp","QLabel","label/chord")
w("cmbChordDisp","QComboBox")
w("labelLabelDisp","QLabel","label/chord")
w("cmbLabelDisp","QComboBox")
w("chkVariableMeter","QCheckBox","Variable Meter","","toggled(bool)","toggledChkVariableMeter(bool)",disabled=True)
w("labelMeter","QLabel","meter")
w("mEditMeter","KvClickedLabel","4 / 4")
w("groupTempo","QGroupBox","")
w("mEditTempo","KvClickedLabel","120")
w("labelTempo","QLabel","tempo")
w("radiorRsetTempo","QRadioButton","MainA=120","reset tempo","released()","releasedRadioResetTempo()")
w("chkFixTempo","QCheckBox","Fix Tempo (Setup only)","","clicked(bool)","checkedFixTempo(bool)")
w("labelSecKeySig","QLabel","section key signature")
w("cmbSecKeySig","QComboBox")

H = []
H.append("#pragma once")
H.append("// The main window's Widgets form: menu bar, actions, the developers' widgets")
H.append("// of the central area and the two Qt Quick views. Generated by")
H.append("// scripts/lib/genform.py from its tables; edit the tables, not this file.")
for inc in ["QAction","QActionGroup","QCheckBox","QComboBox","QGroupBox","QLabel","QLineEdit","QMainWindow","QMenu","QMenuBar","QPushButton","QQuickWidget","QRadioButton","QStatusBar","QTabWidget","QTableView","QWidget"]:
    H.append("#include <%s>" % inc)
H.append('')
H.append('#include "app/framework/CTextEditDrop.h"')
H.append('#include "devui/KvClickedLabel.h"')
H.append('#include "devui/KvSyncScrollBox.h"')
H.append("")
H.append("class Ui_MainWindow {")
H.append("public:")
for a in actions: H.append("    QAction* %s = nullptr;" % a[0])
for a in loose_actions: H.append("    QAction* %s = nullptr;" % a[0])
H.append("    QWidget* centralwidget = nullptr;")
for x in W:
    cls = x["cls"]
    H.append("    %s* %s = nullptr;" % (cls, x["name"]))
H.append("    QWidget* tabSectionInfo = nullptr;")
H.append("    QWidget* tabSectionCandidate = nullptr;")
H.append("    QTableView* tblVwSmfInfoSec = nullptr;")
H.append("    QTableView* tblVwSecCandi = nullptr;")
H.append("    QQuickWidget* quickWidget = nullptr;")
H.append("    QQuickWidget* quickWidget_2 = nullptr;")
H.append("    QMenuBar* menubar = nullptr;")
for m in menus: H.append("    QMenu* %s = nullptr;" % m[0])
H.append("    QStatusBar* mpStatusBar = nullptr;")
H.append("")
H.append("    void setupUi(QMainWindow* MainWindow);")
H.append("    void retranslateUi(QMainWindow* MainWindow);")
H.append("    // Every developer widget of the central area (all but the Qt Quick views).")
H.append("    QList<QWidget*> developerWidgets() const;")
H.append("")
H.append("private:")
H.append("    void createActions(QMainWindow* MainWindow);")
H.append("    void createCentralArea(QMainWindow* MainWindow);")
H.append("    void createMenus(QMainWindow* MainWindow);")
H.append("    void connectSlots(QMainWindow* MainWindow);")
H.append("};")
H.append("")
H.append("namespace Ui {")
H.append("class MainWindow : public Ui_MainWindow {};")
H.append("} // namespace Ui")
open(out_h,"w").write("\n".join(H)+"\n")

def q(s): return 'QStringLiteral("%s")' % s
C = []
C.append('// Generated by scripts/lib/genform.py from its tables; edit the tables, not this file.')
C.append('#include "app/ui/Ui_MainWindow.h"')
C.append('')
C.append('#include <QCoreApplication>')
C.append('')
C.append('void Ui_MainWindow::setupUi(QMainWindow* MainWindow)')
C.append('{')
C.append('    if (MainWindow->objectName().isEmpty())')
C.append('        MainWindow->setObjectName(%s);' % q("MainWindow"))
C.append('    MainWindow->setEnabled(true);')
C.append('    MainWindow->resize(2000, 1000);')
C.append('    MainWindow->setMinimumSize(QSize(640, 640));')
C.append('    MainWindow->setMaximumSize(QSize(2000, 1000));')
C.append('    MainWindow->setWindowIcon(QIcon(%s));' % q("."))
C.append('    createActions(MainWindow);')
C.append('    createCentralArea(MainWindow);')
C.append('    createMenus(MainWindow);')
C.append('    retranslateUi(MainWindow);')
C.append('    connectSlots(MainWindow);')
C.append('    tabWidget->setCurrentIndex(0);')
C.append('    QMetaObject::connectSlotsByName(MainWindow);')
C.append('}')
C.append('')
C.append('void Ui_MainWindow::createActions(QMainWindow* MainWindow)')
C.append('{')
for a in actions:
    C.append('    %s = new QAction(MainWindow);' % a[0])
    C.append('    %s->setObjectName(%s);' % (a[0], q(a[0])))
    if a[4]: C.append('    %s->setCheckable(true);' % a[0])
for a in loose_actions:
    C.append('    %s = new QAction(MainWindow);' % a[0])
    C.append('    %s->setObjectName(%s);' % (a[0], q(a[0])))
    if a[2]: C.append('    %s->setCheckable(true);' % a[0])
C.append('}')
C.append('')
C.append('void Ui_MainWindow::createCentralArea(QMainWindow* MainWindow)')
C.append('{')
C.append('    centralwidget = new QWidget(MainWindow);')
C.append('    centralwidget->setObjectName(%s);' % q("centralwidget"))
# layout positions: columns of 180 px, rows of 26
x, y = 10, 10
for it in W:
    n = it["name"]; cls = it["cls"]
    parent = "centralwidget"
    C.append('    %s = new %s(%s);' % (n, cls, parent))
    C.append('    %s->setObjectName(%s);' % (n, q(n)))
    wdt, hgt = 170, 24
    if it.get("small"): wdt = 40
    if it.get("radio"): wdt = 24
    if it.get("big"): wdt, hgt = 350, 120
    if x + wdt > 1990:
        x = 10; y += rowh
    if x == 10: rowh = hgt + 4
    rowh = max(rowh, hgt + 4)
    C.append('    %s->setGeometry(QRect(%d, %d, %d, %d));' % (n, x, y, wdt, hgt))
    x += wdt + 6
    if it.get("checkable"): C.append('    %s->setCheckable(true);' % n)
    if it.get("radio"): C.append('    %s->setAutoExclusive(false);' % n)
    if it.get("readonly"): C.append('    %s->setReadOnly(true);' % n)
    if it.get("disabled"): C.append('    %s->setEnabled(false);' % n)
    if it.get("checked"): C.append('    %s->setChecked(true);' % n)
    if n == "tabWidget":
        C.append('    tabSectionInfo = new QWidget();')
        C.append('    tabSectionInfo->setObjectName(%s);' % q("tabSectionInfo"))
        C.append('    tblVwSmfInfoSec = new QTableView(tabSectionInfo);')
        C.append('    tblVwSmfInfoSec->setObjectName(%s);' % q("tblVwSmfInfoSec"))
        C.append('    tblVwSmfInfoSec->setGeometry(QRect(0, 0, 340, 90));')
        C.append('    tabWidget->addTab(tabSectionInfo, QString());')
        C.append('    tabSectionCandidate = new QWidget();')
        C.append('    tabSectionCandidate->setObjectName(%s);' % q("tabSectionCandidate"))
        C.append('    tblVwSecCandi = new QTableView(tabSectionCandidate);')
        C.append('    tblVwSecCandi->setObjectName(%s);' % q("tblVwSecCandi"))
        C.append('    tblVwSecCandi->setGeometry(QRect(0, 0, 340, 90));')
        C.append('    tabWidget->addTab(tabSectionCandidate, QString());')
y += rowh + 10
C.append('    quickWidget = new QQuickWidget(centralwidget);')
C.append('    quickWidget->setObjectName(%s);' % q("quickWidget"))
C.append('    quickWidget->setGeometry(QRect(0, 0, 640, 640));')
C.append('    quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);')
C.append('    quickWidget_2 = new QQuickWidget(centralwidget);')
C.append('    quickWidget_2->setObjectName(%s);' % q("quickWidget_2"))
C.append('    quickWidget_2->setEnabled(false);')
C.append('    quickWidget_2->setGeometry(QRect(0, %d, 640, 0));' % y)
C.append('    MainWindow->setCentralWidget(centralwidget);')
C.append('}')
C.append('')
C.append('void Ui_MainWindow::createMenus(QMainWindow* MainWindow)')
C.append('{')
C.append('    menubar = new QMenuBar(MainWindow);')
C.append('    menubar->setObjectName(%s);' % q("menubar"))
C.append('    menubar->setGeometry(QRect(0, 0, 2000, 22));')
# mode actions owned by the menu bar
C.append('    actionHoxleyMode->setParent(menubar);')
C.append('    actionLidwenMode->setParent(menubar);')
for m in menus:
    par = submenu_parent.get(m[0], "menubar")
    C.append('    %s = new QMenu(%s);' % (m[0], par))
    C.append('    %s->setObjectName(%s);' % (m[0], q(m[0])))
C.append('    MainWindow->setMenuBar(menubar);')
C.append('    mpStatusBar = new QStatusBar(MainWindow);')
C.append('    mpStatusBar->setObjectName(%s);' % q("mpStatusBar"))
C.append('    MainWindow->setStatusBar(mpStatusBar);')
for tm in top_menus:
    C.append('    menubar->addAction(%s->menuAction());' % tm)
for m in menus:
    for e in m[2]:
        if e == "-": C.append('    %s->addSeparator();' % m[0])
        elif e.startswith("menu:"): C.append('    %s->addAction(%s->menuAction());' % (m[0], e[5:]))
        else: C.append('    %s->addAction(%s);' % (m[0], e))
C.append('}')
C.append('')
C.append('void Ui_MainWindow::retranslateUi(QMainWindow* MainWindow)')
C.append('{')
C.append('    MainWindow->setWindowTitle(%s);' % q("Tessaline"))
for a in actions:
    C.append('    %s->setText(%s);' % (a[0], q(a[1])))
    if a[2]: C.append('    %s->setShortcut(QKeySequence(%s));' % (a[0], q(a[2])))
for a in loose_actions:
    C.append('    %s->setText(%s);' % (a[0], q(a[1])))
for it in W:
    n = it["name"]; cls = it["cls"]
    if cls in ("QLabel","QPushButton","QCheckBox","QRadioButton","KvClickedLabel"):
        C.append('    %s->setText(%s);' % (n, q(it["text"])))
    if cls == "QGroupBox":
        C.append('    %s->setTitle(%s);' % (n, q(it["text"])))
    if it["tip"]:
        C.append('    %s->setToolTip(%s);' % (n, q(it["tip"])))
C.append('    tabWidget->setTabText(tabWidget->indexOf(tabSectionInfo), %s);' % q("Section Info"))
C.append('    tabWidget->setTabText(tabWidget->indexOf(tabSectionCandidate), %s);' % q("Section Candidate"))
for m in menus:
    C.append('    %s->setTitle(%s);' % (m[0], q(m[1])))
C.append('}')
C.append('')
C.append('void Ui_MainWindow::connectSlots(QMainWindow* MainWindow)')
C.append('{')
C.append('    // By signature, as the window declares its slots.')
for a in actions:
    C.append('    QObject::connect(%s, SIGNAL(triggered()), MainWindow, SLOT(%s));' % (a[0], a[3]))
for it in W:
    if it["signal"]:
        C.append('    QObject::connect(%s, SIGNAL(%s), MainWindow, SLOT(%s));' % (it["name"], it["signal"], it["slot"]))
C.append('    QObject::connect(menuEdit, SIGNAL(aboutToShow()), MainWindow, SLOT(slotUpdateEditMenu()));')
C.append('}')
C.append('')
C.append('QList<QWidget*> Ui_MainWindow::developerWidgets() const')
C.append('{')
C.append('    return {')
for it in W:
    C.append('        %s,' % it["name"])
C.append('    };')
C.append('}')
open(out_cpp,"w").write("\n".join(C)+"\n")
print(len(W), "widgets", len(actions), "actions")
