/*
 * Holds the page state that QML and C++ share, as one copy of each value. QML reaches it through
 * MEMBER properties and Q_INVOKABLE methods, C++ through plain getters and setters on the same
 * fields. The two separate windows go through one set of private helpers, which take a
 * WindowGeometry pointing at the fields of either window. Settings and usage reports leave through
 * the callbacks in Services, which are empty until setServices() has been called. Status changes
 * go to a single receiver that can be exchanged.
 */
#pragma once
// Page-level state of the QML interface: page mode, scroll position and
// visible page range of the edit view, the selection range, tool tip, side
// views, the stack of interface statuses, page scales, the model-mode texts,
// and the geometry of the two separate QML windows. Published as
// "screenArrangement"; GUI thread.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <deque>
#include <functional>

namespace tess {

class PositionConverter;
class SectionViewModel;

// Assigning a MEMBER property from QML writes the field and emits its NOTIFY signal if the value
// differs; no setter of this class runs. A rule kept inside a setter or an invokable therefore
// holds only for callers of that function. QML looks up property and method names at run time, odd
// spellings such as setctionSelectPanelVisible included, so the C++ compiler does not catch a
// rename.
class ScreenArrangement : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scrollPosition MEMBER m_scrollPosition NOTIFY scrollPositionChanged)
    Q_PROPERTY(int selectBegTime MEMBER m_selectBegTime NOTIFY selectBegTimeChanged)
    Q_PROPERTY(int selectEndTime MEMBER m_selectEndTime NOTIFY selectEndTimeChanged)
    Q_PROPERTY(int originalBegTime MEMBER m_originalBegTime NOTIFY originalBegTimeChanged)
    Q_PROPERTY(int originalEndTime MEMBER m_originalEndTime NOTIFY originalEndTimeChanged)
    Q_PROPERTY(int pageBegX MEMBER m_pageBegX)
    Q_PROPERTY(int pageEndX MEMBER m_pageEndX)
    Q_PROPERTY(bool setctionSelectPanelVisible MEMBER m_setctionSelectPanelVisible NOTIFY
                   setctionSelectPanelVisibleChanged)
    Q_PROPERTY(int easyPageNo MEMBER m_easyPageNo NOTIFY easyPageNoChanged)
    Q_PROPERTY(int ftMode MEMBER m_ftMode NOTIFY ftModeChanged)
    Q_PROPERTY(bool showEditViewProgress MEMBER m_showEditViewProgress NOTIFY showEditViewProgressChanged)
    Q_PROPERTY(bool pageLockOn MEMBER m_pageLockOn NOTIFY pageLockOnChanged)
    Q_PROPERTY(bool toolTipVisible MEMBER m_toolTipVisible NOTIFY toolTipVisibleChanged)
    Q_PROPERTY(int toolTipX MEMBER m_toolTipX NOTIFY toolTipXChanged)
    Q_PROPERTY(int toolTipY MEMBER m_toolTipY NOTIFY toolTipYChanged)
    Q_PROPERTY(int modalViewID MEMBER m_modalViewID NOTIFY modalViewIDChanged)
    Q_PROPERTY(bool leftStackViewVisible MEMBER m_leftStackViewVisible NOTIFY leftStackViewVisibleChanged)
    Q_PROPERTY(bool rightStackViewVisible MEMBER m_rightStackViewVisible NOTIFY rightStackViewVisibleChanged)
    Q_PROPERTY(double easyScale MEMBER m_easyScale NOTIFY easyScaleChanged)
    Q_PROPERTY(double editScale MEMBER m_editScale NOTIFY editScaleChanged)
    Q_PROPERTY(int detailEditWindowX MEMBER m_detailEditWindowX NOTIFY detailEditWindowXChanged)
    Q_PROPERTY(int detailEditWindowY MEMBER m_detailEditWindowY NOTIFY detailEditWindowYChanged)
    Q_PROPERTY(int detailEditWindowWidth MEMBER m_detailEditWindowWidth NOTIFY detailEditWindowWidthChanged)
    Q_PROPERTY(int detailEditWindowMaxWidth MEMBER m_detailEditWindowMaxWidth NOTIFY
                   detailEditWindowMaxWidthChanged)
    Q_PROPERTY(int chordPaletteWindowX MEMBER m_chordPaletteWindowX NOTIFY chordPaletteWindowXChanged)
    Q_PROPERTY(int chordPaletteWindowY MEMBER m_chordPaletteWindowY NOTIFY chordPaletteWindowYChanged)
    Q_PROPERTY(int chordPaletteWindowWidth MEMBER m_chordPaletteWindowWidth NOTIFY chordPaletteWindowWidthChanged)
    Q_PROPERTY(int chordPaletteWindowMaxWidth MEMBER m_chordPaletteWindowMaxWidth NOTIFY
                   chordPaletteWindowMaxWidthChanged)
    Q_PROPERTY(int uiStatus MEMBER m_uiStatus NOTIFY uiStatusChanged)
    Q_PROPERTY(int keyModifierType MEMBER m_keyModifierType NOTIFY keyModifierTypeChanged)
    Q_PROPERTY(int titlebarHeight MEMBER m_titlebarHeight NOTIFY titlebarHeightChanged)
    Q_PROPERTY(int variMode MEMBER m_variMode NOTIFY variationModeChanged)
    Q_PROPERTY(QString modelName MEMBER m_modelName NOTIFY modelNameChanged)

public:
    // Told the new status after every setUiStatus; the main window.
    class Notification {
    public:
        virtual ~Notification() = default;
        // Shares its name with the Qt signal uiStatusChanged(), but this is a plain virtual call
        // that carries the value, and the receiver need not be a QObject.
        virtual void uiStatusChanged(int uiStatus) = 0;
    };

    // The settings store and the usage reports, handed in by the window so
    // that this layer needs neither (tests record them).
    struct Services {
        // The number comes back through value and success through the result, so a stored 0 need
        // not double as "nothing found".
        std::function<bool(const QString& key, int& value)> getInt;
        std::function<void(const QString& key, int value)> setInt;
        std::function<void(const QString& event, const QString& key, const QString& value)> logEvent;
    };

    // The design sizes of the two separate windows.
    struct WindowShape {
        int designWidth;
        int designHeight;
        // minWidth and maxWidth are the range that fittedMaxWidth() limits its result to, whatever
        // the display would allow.
        int minWidth;
        int maxWidth;
        // With an aspect of 0.5 a width of 400 means a height of 200; the other way round, a free
        // height of 300 allows a width of 600.
        float aspect; // height per width, single precision
        int fallbackWidth;
        int fallbackHeight;
    };
    // Both shapes are static because WindowGeometry::shape keeps a pointer to them, so they have
    // to outlive each use of such a struct.
    static const WindowShape kChordPaletteShape;
    static const WindowShape kDetailEditShape;

    // converter, sections and receiver are kept as plain pointers. The class declares no
    // destructor that would release them, so they stay with the caller and must remain valid while
    // this object uses them.
    ScreenArrangement(PositionConverter* converter, SectionViewModel* sections, Notification* receiver,
                      QObject* parent = nullptr);

    // Replaces all three callbacks at once. One that the caller leaves unset is an empty
    // std::function, and calling that throws std::bad_function_call.
    void setServices(Services services) { m_services = std::move(services); }
    // There is one receiver at a time, and it is not owned: replace it here before the old one is
    // destroyed.
    void setNotification(Notification* receiver) { m_receiver = receiver; }

    double scrollPosition() const { return m_scrollPosition; }
    int selectBegTime() const { return m_selectBegTime; }
    int selectEndTime() const { return m_selectEndTime; }
    int pageBegX() const { return m_pageBegX; }
    int pageEndX() const { return m_pageEndX; }
    int easyPageNo() const { return m_easyPageNo; }
    int ftMode() const { return m_ftMode; }
    bool showEditViewProgress() const { return m_showEditViewProgress; }
    bool pageLockOn() const { return m_pageLockOn; }
    int modalViewID() const { return m_modalViewID; }
    // Not a Q_PROPERTY and not invokable, so only C++ can read the option; QML sees modalViewID
    // alone.
    int modalOption() const { return m_modalOption; }
    bool leftStackViewVisible() const { return m_leftStackViewVisible; }
    bool rightStackViewVisible() const { return m_rightStackViewVisible; }
    double easyScale() const { return m_easyScale; }
    double editScale() const { return m_editScale; }
    int uiStatus() const { return m_uiStatus; }
    int titlebarHeight() const { return m_titlebarHeight; }
    int chordPaletteWindowX() const { return m_chordPaletteWindowX; }
    int chordPaletteWindowY() const { return m_chordPaletteWindowY; }
    int chordPaletteWindowWidth() const { return m_chordPaletteWindowWidth; }
    int chordPaletteWindowMaxWidth() const { return m_chordPaletteWindowMaxWidth; }
    int detailEditWindowX() const { return m_detailEditWindowX; }
    int detailEditWindowY() const { return m_detailEditWindowY; }
    int detailEditWindowWidth() const { return m_detailEditWindowWidth; }
    int detailEditWindowMaxWidth() const { return m_detailEditWindowMaxWidth; }

    // Program-side writers: store and signal only on a change.
    void setEasyPageNo(int v);
    void setShowEditViewProgress(bool v);
    void setEasyScale(double v);
    void setEditScale(double v);
    void setTitlebarHeight(int v);
    void setPageLockOn(bool v);
    void setVariMode(int v);
    void setModelName(const QString& v);
    // The two ends are separate properties with separate signals. A QML handler on one of them can
    // therefore run before the other has been announced, and should not take the pair as complete.
    void setSelection(int begTime, int endTime);

    // QML can also assign the ftMode property, which changes the field without entering this
    // method.
    Q_INVOKABLE void setFtMode(int val);
    Q_INVOKABLE void setBaseTick(int inBaseTick);
    Q_INVOKABLE void setPositionFromTick(int inTick);
    // Const: it hands the limited position back and leaves the scroll position alone, so the
    // caller has to apply the result.
    Q_INVOKABLE int limitPosition(int inXPos) const;
    Q_INVOKABLE void setScrollPosition(double inScrollPosition);
    Q_INVOKABLE void moveScrollPosition(double inMoveOffset);
    Q_INVOKABLE void pageUp(double rate);
    Q_INVOKABLE void pageDown(double rate);
    Q_INVOKABLE void pageScrollIfNeeded(int inXPos, double rate);
    Q_INVOKABLE void openToolTip(int inXPos, int inYPos, int inID);
    Q_INVOKABLE void closeToolTip();
    Q_INVOKABLE void openStyModalView(int inViewType, int inOptiopn);
    Q_INVOKABLE void closeStyModalView();
    Q_INVOKABLE void updateSelection();
    Q_INVOKABLE void openSectionPannel();
    Q_INVOKABLE void closeSectionPannel();
    Q_INVOKABLE void fitChordPaletteGeometryToDesctop();
    Q_INVOKABLE void fitDetailEditGeometryToDesctop();
    Q_INVOKABLE void loadChordPaletteGeometry();
    Q_INVOKABLE void loadDetailEditGeometry();
    Q_INVOKABLE void saveChordPaletteGeometry();
    Q_INVOKABLE void saveDetailEditGeometry();
    Q_INVOKABLE void saveWindowGeometry();
    Q_INVOKABLE void setChordPaletteCurrentDisplay(int x, int y);
    Q_INVOKABLE void setDetailEditCurrentDisplay(int x, int y);
    Q_INVOKABLE void screenChanged(int inWindowID);
    // QML has to call this method rather than assign the uiStatus property. The assignment changes
    // only m_uiStatus and emits the signal; it touches neither m_uiStatusStack nor the
    // Notification receiver.
    Q_INVOKABLE void setUiStatus(int uiStatus);

    // Static, so one root object serves the whole process and not a single ScreenArrangement.
    static void setRootObject(QObject* root);
    static QObject* rootObject();
    // This and the other plain methods of the group are neither slots nor Q_INVOKABLE, so QML
    // cannot call them.
    void followPlayPosition(int tick);
    void raiseChordPaletteWindow();
    void raiseDetailEditWindow();
    // Static like the two readers below: the display rectangles are shared by all instances and
    // can be set before one exists.
    static void setAllCurrentDisplays(const QRect& rect);
    static QRect chordPaletteDisplay();
    static QRect detailEditDisplay();
    void updateChordPaletteMaxWidth();
    void updateDetailEditMaxWidth();

    // The width of a window of this shape that fits into the display below
    // the title bar, its aspect kept, limited to the shape's range.
    static int fittedMaxWidth(const WindowShape& shape, const QRect& display, int titlebarHeight);

public slots:
    // Being a slot, it can be connected to a signal and is callable from QML as well.
    void updateForSection();

signals:
    void scrollPositionChanged();
    void selectBegTimeChanged();
    void selectEndTimeChanged();
    void originalBegTimeChanged();
    void originalEndTimeChanged();
    void setctionSelectPanelVisibleChanged();
    void easyPageNoChanged();
    void ftModeChanged();
    void showEditViewProgressChanged();
    void pageLockOnChanged();
    void toolTipVisibleChanged();
    void toolTipXChanged();
    void toolTipYChanged();
    void modalViewIDChanged();
    void leftStackViewVisibleChanged();
    void rightStackViewVisibleChanged();
    void easyScaleChanged();
    void editScaleChanged();
    void chordPaletteWindowXChanged();
    void chordPaletteWindowYChanged();
    void chordPaletteWindowWidthChanged();
    void chordPaletteWindowMaxWidthChanged();
    void detailEditWindowXChanged();
    void detailEditWindowYChanged();
    void detailEditWindowWidthChanged();
    void detailEditWindowMaxWidthChanged();
    void uiStatusChanged();
    void keyModifierTypeChanged();
    void titlebarHeightChanged();
    // Notifies for the variMode property although the names differ, so a QML Connections handler
    // is called onVariationModeChanged.
    void variationModeChanged();
    void modelNameChanged();

private:
    // One of the two separate windows: its properties, keys and display.
    struct WindowGeometry {
        const WindowShape* shape;
        // The int pointers lead into the ScreenArrangement itself. Writing through x, y or width
        // tells QML nothing, as the struct carries a signal for maxWidth only; whoever writes them
        // has to emit the matching signal.
        int* x;
        int* y;
        int* width;
        int* maxWidth;
        // The keys are bare pointers without ownership, so they must name strings that outlive the
        // struct, such as literals. There is a key for x, y and width but none for the height,
        // which the shape's aspect ties to the width.
        const char* keyX;
        const char* keyY;
        const char* keyWidth;
        const char* pageFunction;
        QRect* display;
        QPoint* screenPoint;
        // Pointer to the member signal of this window, called as (this->*w.maxWidthChanged)(), so
        // that the shared code announces the right property.
        void (ScreenArrangement::*maxWidthChanged)();
    };
    // Builds the struct by value for one window; it is valid only as long as this object lives.
    WindowGeometry chordPalette();
    WindowGeometry detailEdit();
    // The const covers the struct, not what it points at: the helpers taking it can still write
    // the window's fields.
    void fitGeometry(const WindowGeometry& w);
    void loadGeometry(const WindowGeometry& w);
    void saveGeometry(const WindowGeometry& w);
    void updateMaxWidth(const WindowGeometry& w);
    void refreshDisplay(const WindowGeometry& w);
    void hideSideView();
    // Width of the scrollable part of the piano roll, in pixels.
    int scrollableWidth() const;
    void storeScroll(double value);
    // pageBegX and pageEndX have no NOTIFY signal, so a QML binding on them is not evaluated again
    // when they change. QML has to read them at the moment it needs them.
    void storePageRange();

    double m_scrollPosition = 0.0;
    int m_selectBegTime = 0;
    int m_selectEndTime = 0;
    int m_originalBegTime = 0;
    int m_originalEndTime = 0;
    int m_pageBegX = 0;
    int m_pageEndX = 1252;
    bool m_setctionSelectPanelVisible = false;
    int m_easyPageNo = 0;
    int m_ftMode = 0;
    bool m_showEditViewProgress = false;
    bool m_pageLockOn = false;
    bool m_toolTipVisible = false;
    int m_toolTipX = 0;
    int m_toolTipY = 0;
    int m_modalViewID = 0;
    bool m_leftStackViewVisible = false;
    bool m_rightStackViewVisible = false;
    double m_easyScale = 1.0;
    double m_editScale = 1.0;
    int m_detailEditWindowX = 0;
    int m_detailEditWindowY = 0;
    // The start values agree with each other before a geometry is loaded: 1180 lies below the
    // maximum of 2200, and 436 below the 654 of the other window.
    int m_detailEditWindowWidth = 1180;
    int m_detailEditWindowMaxWidth = 2200;
    int m_chordPaletteWindowX = 0;
    int m_chordPaletteWindowY = 0;
    int m_chordPaletteWindowWidth = 436;
    int m_chordPaletteWindowMaxWidth = 654;
    int m_uiStatus = 0;
    int m_keyModifierType = 0;
    // Holds until setTitlebarHeight() or QML supplies another height.
    int m_titlebarHeight = 30;
    int m_variMode = 1;
    QString m_modelName;

    int m_modalOption = 0;
    PositionConverter* m_converter;
    SectionViewModel* m_sections;
    Notification* m_receiver;
    // Starts empty while m_uiStatus starts at 0, so the initial status has no entry here.
    std::deque<int> m_uiStatusStack;
    Services m_services;
};

} // namespace tess
