#pragma once
// The developers' waveform viewer: plots over the song analysis, stepped
// and zoomed on two axes, eight ordered thresholds copied into the first
// plot, section markers in plot 10, section commands through the section
// picker and a play toggle over its range. GUI thread only.
#include <QDialog>

#include <array>
#include <string>
#include <utility>
#include <vector>

class QCloseEvent;
class QDoubleSpinBox;
class QPushButton;
class QScrollBar;

namespace tess {

class CAnadInfo;
class CSecInfo;

// One plot: its thresholds and its markers (tick, text).
struct wavPlot {
    std::array<double, 8> thresholds{};
    std::vector<std::pair<int32_t, std::string>> markers;
};

// The player the viewer asks for playback; it says when it stopped.
class wavPlayer : public QObject {
    Q_OBJECT
signals:
    void signalStop(bool stopped);
};

class wavViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMarkerPlot = 10;
    static constexpr double kStep = 0.02;          // position units of one step
    static constexpr double kThresholdGap = 0.001; // kept between neighbours

    // None of the pointers is owned; the plots may be null entries.
    wavViewer(const CAnadInfo* analysis, wavPlayer* player, std::vector<wavPlot*> plots, QWidget* parent = nullptr);

    void setView(int hMagnification, double hPosition, int vMagnification, double vPosition);
    void setPlayRange(int start, int end);
    void setThresholds(const std::array<double, 8>& values);
    int horizontalMagnification() const { return m_hMag; }
    double horizontalPosition() const { return m_hPos; }
    int verticalMagnification() const { return m_vMag; }
    double verticalPosition() const { return m_vPos; }
    double threshold(int k) const { return m_thresholds[static_cast<size_t>(k - 1)]; } // k = 1..8
    QDoubleSpinBox* thresholdBox(int k) const { return m_thresholdBoxes[static_cast<size_t>(k - 1)]; }
    QPushButton* playButton() const { return m_play; }
    void setUpdating(bool on) { m_updating = on; }
    int viewUpdates() const { return m_viewUpdates; }

    virtual void onUndo();
    virtual void onRedo();
    virtual void updateView(int hMagnification, double hPosition, int vMagnification, double vPosition, bool flag1,
                            bool flag2);
    virtual void updateSection(int kind);
    virtual void clearSection(int kind);

signals:
    void signalUndo();
    void signalRedo();
    void signalUpdateSec(tess::CSecInfo& sec);
    void signalClearSec(tess::CSecInfo& sec);
    void signalToggledBtnPlay(bool playStop, int timeS, int timeE);

public slots:
    void closeEvent(QCloseEvent* e) override;
    void accept() override;
    void reject() override;
    void releasedBtnHorViewPrev();
    void releasedBtnHorViewNext();
    void releasedBtnHorZoomIn();
    void releasedBtnHorZoomOut();
    void releasedBtnY1ViewUp();
    void releasedBtnY1ViewDown();
    void releasedBtnY1ZoomIn();
    void releasedBtnY1ZoomOut();
    void valueChangeScrollBarX(int val);
    void valueChangeScrollBarY1(int val);
    void valueChangedSpnThresh1(double val);
    void valueChangedSpnThresh2(double val);
    void valueChangedSpnThresh3(double val);
    void valueChangedSpnThresh4(double val);
    void valueChangedSpnThresh5(double val);
    void valueChangedSpnThresh6(double val);
    void valueChangedSpnThresh7(double val);
    void valueChangedSpnThresh8(double val);
    void onSelectAll();
    void onUpdateSection();
    void onClearSection();
    void onUpdateContents();
    void toggledBtnPlay(bool playStop);
    void onStop();

private:
    void refreshView();
    int valueListCount() const;
    void zoomIn(int& magnification, double& position);
    void zoomOut(int& magnification, double& position);
    void stepBack(double& position);
    void stepForward(int magnification, double& position);
    void thresholdChanged(int k, double val);
    // The section picker's first kind on OK, or -1.
    int pickSection();

    const CAnadInfo* m_analysis;
    wavPlayer* m_player;
    std::vector<wavPlot*> m_plots;
    int m_hMag = 1;
    double m_hPos = 0.0;
    int m_vMag = 1;
    double m_vPos = 0.0;
    bool m_updating = false;
    int m_playStart = 0;
    int m_playEnd = 0;
    std::array<double, 8> m_thresholds{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    std::array<QDoubleSpinBox*, 8> m_thresholdBoxes{};
    QScrollBar* m_scrollX;
    QScrollBar* m_scrollY1;
    QPushButton* m_play;
    int m_viewUpdates = 0;
};

} // namespace tess
