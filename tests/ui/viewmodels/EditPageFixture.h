/*
 * Builds the edit page's models around one core, so that a QML page can be loaded without the
 * program's window. The constructor connects the section selection to the label lane and the
 * arrangement, then runs the refresh that follows a load. After that, publish hands the objects to
 * a QML context by name, and applyZoom redoes the parts that depend on the zoom. The models are
 * given plain pointers to the core and to each other, so the fixture has to outlive the view that
 * shows them.
 */
#pragma once
// The time-axis models of the edit page over a core with a composed and
// analysed song, published on a QML context under the program's names,
// with a recording stand-in for the transport model.
#include "app/BuiltInResources.h"
#include "editing/SectionPlayerModel.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/EditPainters.h"
#include "viewmodels/MarkerViewModel.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PianoRollViewModel.h"
#include "viewmodels/ProgressInfo.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionPlayInfo.h"
#include "viewmodels/SectionViewModel.h"

#include <QObject>
#include <QQmlContext>
#include <QStringList>

#include <memory>

namespace tess::test {

// Records what the bands ask of the song transport.
class RecordingPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curSeqPlayTime MEMBER curSeqPlayTime NOTIFY curSeqPlayTimeChanged)
    Q_PROPERTY(int curStylePlayTime MEMBER curStylePlayTime NOTIFY curStylePlayTimeChanged)
public:
    // Assigning these members from C++ changes the value but emits nothing; a test that wants
    // bindings to follow must emit the signal or write through the property.
    int curSeqPlayTime = 0;
    int curStylePlayTime = 0;
    QStringList calls;
    Q_INVOKABLE void setSequencePlayArea(int begTime, int endTime)
    {
        calls << QStringLiteral("setSequencePlayArea %1 %2").arg(begTime).arg(endTime);
    }
    // Empties the record as it returns it, so a second check sees just the calls made since the
    // first.
    Q_INVOKABLE QStringList takeCalls()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
signals:
    void curSeqPlayTimeChanged();
    void curStylePlayTimeChanged();
};

struct EditPageModels {
    // Stays the first member: it is then built before the models that take its address and
    // destroyed after them.
    std::unique_ptr<VelbrookCore> core;
    PositionConverter conv;
    SectionViewModel sections;
    ScreenArrangement arrangement;
    PartPanelViewModel panel;
    // The panel and the labels point at each other. The panel is built first and gets the address
    // of labels that do not exist yet, so it may store that pointer but not use it while
    // constructing.
    SectionLabelViewModel labels;
    MarkerViewModel markers;
    PianoRollViewModel roll;
    RecordingPlayer player;
    SectionPlayInfo play;
    DetailEdit::SectionPlayerModel sectionPlayer;
    ProgressInfo progress;

    explicit EditPageModels(std::unique_ptr<VelbrookCore> loaded)
        : core(std::move(loaded)), conv(core.get()), sections(core.get()), arrangement(&conv, &sections, nullptr),
          panel(&labels, &conv), labels(&sections, core.get(), &conv, &arrangement, &panel),
          markers(core.get(), &conv), roll(&conv)
    {
        registerBuiltInResources();
        registerEditPainters();
        // As the window connects them: a new selection re-lays the lane.
        QObject::connect(&sections, &SectionViewModel::selectedSectionIdChanged, &labels,
                         &SectionLabelViewModel::updateForSection);
        // Connected after the labels, so on a selection change the labels are updated before the
        // arrangement.
        QObject::connect(&sections, &SectionViewModel::selectedSectionIdChanged, &arrangement,
                         &ScreenArrangement::updateForSection);
        // The window's refresh after a load, in its order.
        conv.updateForSmf();
        roll.updateForSmf(core->getSmf());
        const int first = core->findFirstSection();
        // Sections and labels get the same first section id, so that both start from one
        // selection; the arrangement's update at the end takes its range from that selection.
        sections.updateForSmf(first);
        labels.updateForSmf(first);
        (void)markers.setDisplayMode(MarkerViewModel::kMarker); // 1 is in range
        markers.updateForSmf();
        arrangement.updateForSection();
    }

    void publish(QQmlContext* context)
    {
        // The context does not take ownership of these objects. QML finds them by these exact
        // strings, so a name has to keep its spelling, here too, or the page's bindings no longer
        // resolve.
        context->setContextProperty(QStringLiteral("positionConveter"), &conv);
        context->setContextProperty(QStringLiteral("sectionViewModel"), &sections);
        context->setContextProperty(QStringLiteral("screenArrangement"), &arrangement);
        context->setContextProperty(QStringLiteral("partPanelViewModel"), &panel);
        context->setContextProperty(QStringLiteral("sectionLabelViewModel"), &labels);
        context->setContextProperty(QStringLiteral("markerViewModel"), &markers);
        context->setContextProperty(QStringLiteral("pianoRollViewModel"), &roll);
        context->setContextProperty(QStringLiteral("playerController"), &player);
        context->setContextProperty(QStringLiteral("sectionPlayInfo"), &play);
        context->setContextProperty(QStringLiteral("sectionPlayerModel"), &sectionPlayer);
        context->setContextProperty(QStringLiteral("progressInfo"), &progress);
    }

    // What the window's zoom handler does besides the converter.
    void applyZoom(int zoom)
    {
        // The converter goes first, because the updates after it compute pixel positions from its
        // factor. The piano roll is left out: it already holds its lanes for each zoom level.
        conv.setZoom(zoom);
        labels.updateSectionInfoList();
        markers.updateMarkers();
        arrangement.updateForSection();
    }
};

} // namespace tess::test
