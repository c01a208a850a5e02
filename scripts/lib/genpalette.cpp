// Draws the developers' chord palette pictures into
// resources/img/NewDesign/ChordPalette/: the background, one keyboard per
// selected key and a two-state button per chord type. Run from the
// repository root (offscreen):
//   g++ -std=c++20 -fPIC scripts/lib/genpalette.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/genpalette
//   QT_QPA_PLATFORM=offscreen /tmp/genpalette
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>

namespace {

// QColor is a plain value type, so these can be built before main creates the application object.
const QColor kBg0("#15171a"), kBg1("#1e2024"), kBg2("#26292e"), kControl("#30343a"), kLine("#3a3f46"),
    kText("#e8e6e3"), kText2("#a3a6ab"), kAccent("#ff7623"), kOnAccent("#15171a"), kWhite("#d8d6d2"),
    kWhiteLit("#ffe2c7"), kBlack("#2a2d32");

// The index into this table is both the argument of typeButton and the number in the file name, so
// "min" at index 8 becomes ChordType_08.png. Reordering entries silently renames the pictures, and
// a new entry also needs the array size and the loop in main raised.
const char* const kTypes[35] = {"Maj",  "M6",    "M7",    "M7(#11)", "Madd9", "M7(9)", "M6(9)", "aug",    "min",
                                "m6",   "m7",    "m7b5",  "madd9",   "m7(9)", "m7(11)", "mM7",  "mM(9)",  "dim",
                                "dim7", "7",     "7sus4", "7b5",     "7(9)",  "7(#11)", "7(13)", "7(b9)", "7(b13)",
                                "7(#9)", "M7aug", "7aug", "1+8",     "1+5",   "sus4",  "1+2+5", "cc"};

// Relative to the working directory, which is why the start folder matters.
QString dir = QStringLiteral("resources/img/NewDesign/ChordPalette/");

// Takes a pitch class 0..11. It matches either one white key or one black key, so exactly one key
// is lit; 4, for example, lights the third white key at x = 82.
void keyboard(int selected)
{
    QImage image(299, 70, QImage::Format_ARGB32);
    image.fill(kBg1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const std::array<int, 7> whites{0, 2, 4, 5, 7, 9, 11};
    for (int w = 0; w < 7; ++w) {
        const bool lit = whites[static_cast<size_t>(w)] == selected;
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? kWhiteLit : kWhite);
        p.drawRoundedRect(QRectF(w * 41, 0, 39, 70), 3, 3);
        // A lit white key also gets an accent bar over its bottom 8 rows, 62 to 69.
        if (lit) {
            p.setBrush(kAccent);
            p.drawRect(QRectF(w * 41, 62, 39, 8));
        }
    }
    // Black keys between the bounds of the press map.
    const std::array<std::pair<int, int>, 5> blacks{{{1, 24}, {3, 71}, {6, 147}, {8, 192}, {10, 237}}};
    // Drawn after the whites because the black keys overlap them.
    for (const auto& [key, x] : blacks) {
        p.setBrush(key == selected ? kAccent : kBlack);
        p.setPen(QPen(kLine, 1));
        // The half-pixel shift puts the 1-pixel outline on pixel centres and keeps it sharp; with
        // it the key covers 29 by 32 pixels.
        p.drawRoundedRect(QRectF(x + 0.5, 0.5, 28, 31), 2, 2);
    }
    p.end();
    // The number is padded to two digits, so key 3 gives ChordPaletteKb03.png.
    image.save(dir + QStringLiteral("ChordPaletteKb%1.png").arg(selected, 2, 10, QLatin1Char('0')));
}

void typeButton(int type)
{
    QImage image(114, 15, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; the rounded corners stay
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("M PLUS 1"));
    // A size in pixels keeps the label independent of the screen's resolution setting.
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    // State 0 is the left half in neutral colours, state 1 the right half in accent; two faces of
    // 57 pixels fill the 114.
    for (int state = 0; state < 2; ++state) {
        const QRectF face(state * 57 + 0.5, 0.5, 56, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(state ? kAccent : kControl);
        p.drawRoundedRect(face, 3, 3);
        p.setPen(state ? kOnAccent : kText2);
        p.drawText(face, Qt::AlignCenter, QString::fromLatin1(kTypes[type]));
    }
    p.end();
    image.save(dir + QStringLiteral("ChordType_%1.png").arg(type, 2, 10, QLatin1Char('0')));
}

void background()
{
    QImage image(407, 224, QImage::Format_ARGB32);
    image.fill(kBg1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLine, 1));
    p.setBrush(kBg2);
    p.drawRoundedRect(QRectF(24.5, 8.5, 390 - 32, 128), 6, 6);
    p.drawRoundedRect(QRectF(28.5, 140.5, 308, 80), 6, 6);
    p.end();
    image.save(dir + QStringLiteral("background.png"));
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and text drawing need the application object, so it comes before everything else here.
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf"));
    // QImage::save does not create folders, so the path must exist before the first picture.
    QDir().mkpath(dir);
    background();
    for (int key = 0; key < 12; ++key)
        keyboard(key);
    for (int type = 0; type < 35; ++type)
        typeButton(type);
    return 0;
}
