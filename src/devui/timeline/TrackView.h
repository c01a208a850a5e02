#pragma once
// The track lanes: one row per song track with its notes as a miniature
// piano roll, the style part each section gives the track as a labelled span,
// the sections, the selected area and the play position. Interaction is the
// section lane's; the row under a right press is the track index.
#include "devui/timeline/SectionAssignView.h"

namespace tess {

class TrackView : public SectionAssignView {
    Q_OBJECT
public:
    explicit TrackView(QWidget* parent = nullptr);

    // One row per track of the song, at most sixteen: track i is channel i.
    int channelRows() const override;

protected:
    void drawSections(QPainter& p) override;
    virtual void drawSelection(QPainter& p);
    void paintEvent(QPaintEvent* event) override;

private:
    void drawNotes(QPainter& p, const class CTrk& trk, int top, int bottom, const QRect& exposed);
    void drawPartLabels(QPainter& p, int row, int top, int bottom);
};

} // namespace tess
