// The painters draw what the models say, shifted by the scroll offset, and
// the whole time axis renders a composed song at the widest and the fit
// zoom (the grabs are written next to the test program for review).
#include "ui/viewmodels/EditPageFixture.h"
#include "ui/viewmodels/ViewModelTestSupport.h"
#include "viewmodels/NoteLaneItem.h"
#include "viewmodels/TimeGridItem.h"

#include "document/CInfoSmf.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Calls paint directly on an image, so neither a window nor a scene graph is involved. The size is
// set first so that the item can read its own bounds, and the black fill gives untouched pixels a
// known colour to compare with.
QImage paintItem(QQuickPaintedItem& item, int w, int h)
{
    item.setSize(QSizeF(w, h));
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

TEST(EditPainters, NoteLaneDrawsTheVisibleNotesShifted)
{
    NoteLaneItem lane;
    lane.setColor(Qt::red);
    // Four numbers make one note: x, y, width, height. These eight give a note at 10,2 five pixels
    // wide and one at 500,18 forty pixels wide.
    lane.setNotes(QVariant::fromValue(QList<int>{10, 2, 5, 1, 500, 18, 40, 1}));
    EXPECT_EQ(lane.noteCount(), 2);
    struct Case {
        int contentX;
        QPoint lit;
        QPoint dark;
    };
    // The scroll offset is subtracted from x: at 8 the first note covers 2 to 6, which leaves x 10
    // dark, and at 480 the second note starts at 500 - 480 = 20.
    for (const Case c : {Case{0, {10, 2}, {9, 2}}, Case{8, {2, 2}, {10, 2}}, Case{480, {20, 18}, {5, 2}}}) {
        lane.setContentX(c.contentX);
        const QImage image = paintItem(lane, 100, 20);
        EXPECT_EQ(image.pixelColor(c.lit), QColor(Qt::red)) << c.contentX;
        EXPECT_EQ(image.pixelColor(c.dark), QColor(Qt::black)) << c.contentX;
    }
    // A page may hand the lane through as a plain list.
    lane.setNotes(QVariantList{1, 2, 3, 1});
    EXPECT_EQ(lane.noteCount(), 1);
    // An invalid variant counts as an empty lane, so the earlier notes do not stay behind.
    lane.setNotes(QVariant());
    EXPECT_EQ(lane.noteCount(), 0);
}

TEST(EditPainters, TimeGridDrawsBarLinesAtTheConvertersPlaces)
{
    VelbrookCore core;
    CInfoSmf& info = *core.getSmfInfo();
    info.SongLength = 12000; // ten ticks per pixel
    info.BarLine = {0, 1920, 3840, 5760, 7680, 9600, 11520};
    PositionConverter conv(&core);
    conv.updateForSmf();
    TimeGridItem grid;
    grid.setConverter(&conv);
    grid.setMode(TimeGridItem::Grid);
    grid.setLineColor(Qt::white);
    QImage image = paintItem(grid, 1252, 20);
    for (int bar = 0; bar < 7; ++bar)
        EXPECT_EQ(image.pixelColor(conv.measureToX(bar), 10), QColor(Qt::white)) << bar;
    // Bar lines lie 1920 / 10 = 192 pixels apart, so x 100 falls between the first two.
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::black));
    conv.setZoom(1);
    grid.setContentX(100);
    image = paintItem(grid, 1252, 20);
    // Zoom 1 doubles the distance: bar 1 moves from 192 to 384 and appears at 284 after the scroll
    // of 100.
    EXPECT_EQ(image.pixelColor(384 - 100, 10), QColor(Qt::white)) << "bar 1 at zoom 1, scrolled";

    grid.setMode(TimeGridItem::Ruler);
    grid.setContentX(0);
    image = paintItem(grid, 1252, 28);
    EXPECT_EQ(image.pixelColor(384, 2), QColor(Qt::white)) << "labelled bars run the full height";
}

TEST(EditPainters, TimeAxisRendersTheSongAtZeroAndFitZoom)
{
    test::EditPageModels models(test::analysedCore());
    ASSERT_TRUE(models.core);
    // Declared after the models so that it is destroyed before them, while the objects its context
    // names still exist.
    QQuickView view;
    models.publish(view.rootContext());
    view.setSource(QUrl(QStringLiteral("qrc:/qml/edit/parts/TimeAxis.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    const QDir out(QCoreApplication::applicationDirPath());
    // 0 shows the whole song in the view; 8 is the fit level, where the first bar fills it.
    for (int zoom : {0, 8}) {
        models.applyZoom(zoom);
        // Lets the bindings and the layout react to the new zoom before the window is grabbed.
        QCoreApplication::processEvents();
        const QImage image = view.grabWindow();
        ASSERT_FALSE(image.isNull()) << zoom;
        EXPECT_EQ(image.size(), QSize(1252, 622));
        EXPECT_TRUE(image.save(out.filePath(QStringLiteral("time_axis_zoom%1.png").arg(zoom))));
        // Some pixels of the bass lane (channel 1, rows 146 + 32 .. + 20) carry a part colour.
        int lit = 0;
        // Walks along the single row y = 146 and compares each pixel with a reference at x 0, y
        // 132. Counting differences avoids tying the test to particular part colours.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, 98 + 32 + 6 + 10) != image.pixelColor(0, 98 + 32 + 2))
                ++lit;
        EXPECT_GT(lit, 10) << zoom;
    }
}

} // namespace
} // namespace tess
