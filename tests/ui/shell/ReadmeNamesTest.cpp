// The README's users' part against the real window: every menu path it names
// ("File → Open SMF") is a visible entry of the menus, with the shortcut
// given in parentheses after it, in the mode its sentence names (4 Main or
// 2 Main) or in both; every key it names moves the song.
#include "ui/transport/WindowOnLoopback.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace tess::test {
namespace {

// One action of the menu bar, copied into plain values so that a list taken in one mode stays as
// it was after the window changes mode. The path runs from the menu's title down to the entry
// itself; hidden entries are kept and marked, not dropped.
struct MenuEntry {
    QStringList path;
    bool visible;
    QString shortcut;
};
using Menus = std::vector<MenuEntry>;

// Walks the menus depth first and adds a submenu's own action before its children. The "&" that
// marks a mnemonic is removed, since the README writes names as a user sees them.
void collect(const QList<QAction*>& actions, const QStringList& above, bool shown, Menus& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        const QStringList path = above + QStringList{text};
        // Visibility is handed down: an entry that is visible in itself but sits in a hidden menu
        // counts as hidden, because no user can reach it.
        const bool visible = shown && action->isVisible();
        // The portable form gives the same text, such as "Ctrl+Z", on every platform and in every
        // language, so it can be compared with the README letter by letter.
        out.push_back({path, visible, action->shortcut().toString(QKeySequence::PortableText)});
        if (action->menu())
            collect(action->menu()->actions(), path, visible, out);
    }
}

Menus menusOf(MainWindow& window)
{
    Menus out;
    collect(window.menuBar()->actions(), {}, true, out);
    return out;
}

const char* const kModeNames[] = {"2 Main mode", "4 Main mode"}; // by ModelModeList::kLidwen, kHoxley

// The users' part as one line: from "Using Tessaline" to the developers' part.
QString usersPart(const QString& readme)
{
    const qsizetype from = readme.indexOf(QStringLiteral("## Using Tessaline"));
    const qsizetype to = readme.indexOf(QStringLiteral("## For developers"));
    // Either heading missing, or the two in the wrong order, gives an empty string, which the
    // tests turn into a failure. simplified() makes each run of whitespace one space, so a menu
    // path or sentence wrapped over two README lines still matches.
    return from < 0 || to < from ? QString() : readme.mid(from, to - from).simplified();
}

// What the text names that the menus (menus[mode], mode 0 and 1) lack.
QStringList menuFaults(const QString& text, const Menus (&menus)[2])
{
    QStringList faults;
    const QString arrow = QStringLiteral(" → ");
    // The names directly below a path, from both modes together and whether visible or not. A path
    // can therefore be followed to an entry that is hidden or absent in one mode, and the fault
    // then names that mode. An empty path gives the menu bar's titles.
    auto children = [&](const QStringList& path) {
        QStringList names;
        for (const Menus& mode : menus)
            for (const MenuEntry& e : mode)
                if (e.path.size() == path.size() + 1 && e.path.mid(0, path.size()) == path)
                    names.append(e.path.back());
        return names;
    };
    auto find = [](const Menus& mode, const QStringList& path) -> const MenuEntry* {
        for (const MenuEntry& e : mode)
            if (e.path == path)
                return &e;
        return nullptr;
    };
    static const QRegularExpression sentenceEnd(QStringLiteral("[.;] "));
    static const QRegularExpression keys(QStringLiteral("(?:Ctrl|Shift|Alt|Meta)\\+[A-Za-z0-9+]+"));
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(arrow); at >= 0; at = text.indexOf(arrow, at + 1)) {
        // An arrow inside a path already read, such as the second in "A → B → C", must not start a
        // path of its own.
        if (at < done)
            continue;
        // The head is a title of the menu bar, the longest that ends at the arrow.
        const QString before = text.left(at);
        QStringList path;
        for (const QString& title : children({})) {
            const qsizetype head = at - title.size();
            // The character before the title may not be a letter or digit, so the tail of a longer
            // word is not taken for a menu.
            if (before.endsWith(title) && (head == 0 || !text[head - 1].isLetterOrNumber()) &&
                (path.isEmpty() || title.size() > path[0].size()))
                path = QStringList{title};
        }
        if (path.isEmpty()) {
            // With no known title, the last word before the arrow stands in for it: "the switch
            // under Settings → Markers." reports "Settings".
            faults.append(
                QStringLiteral("no menu \"%1\"").arg(before.mid(before.lastIndexOf(QLatin1Char(' ')) + 1)));
            continue;
        }
        const qsizetype start = at - path[0].size();
        qsizetype next = at + arrow.size();
        bool named = true;
        // Goes down one menu level per round. Nothing in the text marks where a name ends, so the
        // longest child that fits is taken: "Save Style File as 2 Main Data Format" wins over
        // "Save Style File". The path ends where no further arrow follows the name.
        for (;;) {
            QString longest;
            for (const QString& name : children(path))
                if (text.mid(next).startsWith(name) && name.size() > longest.size())
                    longest = name;
            if (longest.isEmpty()) {
                // The next 30 characters are quoted as they stand, since the end of an unknown
                // name cannot be told. The expected faults in the cases below depend on this
                // length.
                faults.append(
                    QStringLiteral("no entry \"%1\" under %2").arg(text.mid(next, 30), path.join(arrow)));
                named = false;
                break;
            }
            path.append(longest);
            next += longest.size();
            if (!text.mid(next).startsWith(arrow))
                break;
            next += arrow.size();
        }
        done = next;
        if (!named)
            continue;
        // The sentence names the mode, or else the entry is there in both.
        const qsizetype from = text.lastIndexOf(sentenceEnd, start);
        const qsizetype to = text.indexOf(sentenceEnd, next);
        const QString sentence = text.mid(from + 1, to < 0 ? -1 : to - from);
        std::vector<int> modes;
        for (int mode : {0, 1})
            if (sentence.contains(QLatin1String(kModeNames[mode])))
                modes.push_back(mode);
        // "File → Save Style File (Ctrl+Shift+S) writes" names no mode, so the entry must be
        // visible in both, and its absence from 4 Main mode is a fault.
        if (modes.empty())
            modes = {0, 1};
        QString shortcut;
        // Only parentheses directly after the path are read. If they hold no modifier with a key,
        // the shortcut stays empty and only the entry's visibility is checked.
        if (text.mid(next).startsWith(QLatin1String(" ("))) {
            const QString inside = text.mid(next + 2, text.indexOf(QLatin1Char(')'), next) - next - 2);
            shortcut = keys.match(inside).captured(0);
        }
        for (int mode : modes) {
            const MenuEntry* entry = find(menus[mode], path);
            const QString where = path.join(arrow) + QStringLiteral(" in ") + QLatin1String(kModeNames[mode]);
            if (!entry || !entry->visible)
                faults.append(QStringLiteral("no visible ") + where);
            else if (!shortcut.isEmpty() && entry->shortcut != shortcut)
                faults.append(
                    QStringLiteral("%1 has shortcut \"%2\", not %3").arg(where, entry->shortcut, shortcut));
        }
    }
    // A shortcut in parentheses after no menu path is still some entry's.
    static const QRegularExpression loose(QStringLiteral("\\(((?:Ctrl|Shift|Alt|Meta)\\+[A-Za-z0-9+]+)\\)"));
    // This pass also meets the shortcuts that follow a menu path, so one wrong shortcut can give
    // two faults. A match in either mode is enough, but the entry has to be visible.
    for (auto it = loose.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool any = false;
        for (const Menus& mode : menus)
            for (const MenuEntry& e : mode)
                any = any || (e.visible && e.shortcut == m.captured(1));
        if (!any)
            faults.append(QStringLiteral("no entry has shortcut ") + m.captured(1));
    }
    return faults;
}

// Read from the source tree, as UTF-8 because the arrows between menu names are not ASCII. A file
// that cannot be opened gives an empty string.
QString readme()
{
    QFile file(QStringLiteral(TESS_SOURCE_DIR "/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ReadmeNames : public WindowOnLoopback {
protected:
    // Switches the window to each mode in turn and copies its menus; the window is left in the
    // second. The mode's value is the index into the array, so it must agree with the order of
    // kModeNames. The return type is void because ASSERT_TRUE needs that.
    void snapshot()
    {
        for (int mode : {ModelModeList::kLidwen, ModelModeList::kHoxley}) {
            ASSERT_TRUE(window->setModelMode(mode));
            menus[mode] = menusOf(*window);
        }
    }
    Menus menus[2];
};

TEST_F(ReadmeNames, EveryMenuPathAndShortcutIsInTheWindow)
{
    const QString text = usersPart(readme());
    ASSERT_FALSE(text.isEmpty()) << "README.md has no users' part";
    snapshot();
    // A text without any arrow would have no path faults at all, so one known path must be found
    // before an empty result means anything.
    ASSERT_TRUE(text.contains(QStringLiteral("File → Open SMF")));
    // Joined and compared with an empty string, so that a failure prints the whole list of faults.
    EXPECT_EQ(menuFaults(text, menus).join(QLatin1Char('\n')).toStdString(), "");

    // The check finds what a README gets wrong.
    struct Case {
        const char* text;
        const char* fault;
    };
    // These rows rely on the real menus: renaming an entry, changing its shortcut or showing it in
    // another mode can call for a change here as well as in the README.
    const Case cases[] = {
        {"Use Preference → MIDI Setup. Then", "no entry \"MIDI Setup. Then\" under Preference"},
        {"Edit → Open SMF (Ctrl+Shift+O) opens a song", "no entry \"Open SMF (Ctrl+Shift+O) opens \" under Edit"},
        {"File → Save Style File (Ctrl+Shift+S) writes", "no visible File → Save Style File in 4 Main mode"},
        {"In 2 Main mode File → Save Style File as 2 Main Data Format. Then",
         "no visible File → Save Style File as 2 Main Data Format in 2 Main mode"},
        {"Edit → Open DetailEdit Window (Ctrl+Shift+D) shows",
         "no visible Edit → Open DetailEdit Window in 2 Main mode"},
        {"Edit → Undo (Ctrl+Y) takes", "Edit → Undo in 2 Main mode has shortcut \"Ctrl+Z\", not Ctrl+Y"},
        {"the switch under Settings → Markers.", "no menu \"Settings\""},
        {"press Save (Ctrl+Alt+S) to", "no entry has shortcut Ctrl+Alt+S"},
    };
    for (const Case& c : cases) {
        const QStringList faults = menuFaults(QString::fromUtf8(c.text), menus);
        // Looks for the expected fault among those returned, since a row may rightly cause others
        // too.
        EXPECT_TRUE(faults.contains(QString::fromUtf8(c.fault))) << c.text << "\n"
                                                                 << faults.join('\n').toStdString();
    }
}

TEST_F(ReadmeNames, EveryKeyMovesTheSong)
{
    const QString text = usersPart(readme());
    QStringList named;
    // Exactly one character between quotes counts as a key, so "." and "," are taken while a
    // quoted label such as "+ New section" is not.
    static const QRegularExpression quoted(QStringLiteral("\"(.)\""));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        named.append(it.next().captured(1));
    // Added after the quoted keys, so the bar steps are measured before Space has started the
    // song.
    if (text.contains(QRegularExpression(QStringLiteral("\\bSpace\\b"))))
        named.append(QStringLiteral("Space"));
    ASSERT_FALSE(named.isEmpty()) << "README.md names no key";

    selectOutput();
    openSong();
    // sendEvent delivers the event before it returns, so the position can be read straight after a
    // press.
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    auto tick = [] {
        uint32_t t = 0;
        (void)LF_Smf_GetPlayPosition(&t);
        return t;
    };
    const uint32_t bar = 1920; // 4/4 at 480 ticks per quarter
    for (const QString& key : named) {
        if (key == QLatin1String(".")) {
            const uint32_t before = tick();
            press(Qt::Key_Period);
            EXPECT_EQ(tick(), before + bar) << "\".\" steps a bar forward";
        } else if (key == QLatin1String(",")) {
            // Steps forward first, so that there is a bar to go back over wherever the song
            // stands.
            press(Qt::Key_Period);
            const uint32_t before = tick();
            press(Qt::Key_Comma);
            // The bar is added to the new position rather than taken from the old one, because the
            // ticks are unsigned and a subtraction could wrap below zero.
            EXPECT_EQ(tick() + bar, before) << "\",\" steps a bar back";
        } else if (key == QLatin1String("Space")) {
            press(Qt::Key_Space);
            EXPECT_TRUE(waitUntil([] { return midiMngrIsPlaying(); })) << "Space starts the song";
            press(Qt::Key_Space);
            EXPECT_TRUE(waitUntil([] { return !midiMngrIsPlaying(); })) << "Space stops it";
        } else {
            // A key newly named in the README fails here until it gets a branch of its own that
            // checks what it does.
            ADD_FAILURE() << "the window takes no key \"" << key.toStdString() << "\"";
        }
    }
}

// A text of the page file's, as the window shows it: the first "text: \"...\""
// that matches pattern.
QString pageText(const char* file, const QString& pattern)
{
    QFile f(QStringLiteral(TESS_SOURCE_DIR "/qml/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The pattern is a regular expression, so a literal "+" has to be escaped by the caller. The
    // closing quote belongs to the match: "OK" finds only a text that is exactly that. No match
    // gives an empty string.
    const QRegularExpression text(QStringLiteral("text: \"(") + pattern + QStringLiteral(")\""));
    return text.match(QString::fromUtf8(f.readAll())).captured(1);
}

// What the Edit step (5.) lacks of the way to make a section: the drag on the
// ruler, the chip by its own text in quotes, the panel's OK.
QStringList newSectionFaults(const QString& users)
{
    const qsizetype from = users.indexOf(QStringLiteral("5. **Edit.**"));
    const qsizetype to = users.indexOf(QStringLiteral("6. **"), from);
    // Without a step 6 the step runs to the end of the text.
    const QString step = from < 0 ? QString() : users.mid(from, to < 0 ? -1 : to - from);
    if (step.isEmpty())
        return {QStringLiteral("no step 5. **Edit.**")};
    const QString chip = pageText("edit/parts/TimeAxis.qml", QStringLiteral("\\+ [^\"]+"));
    const QString ok = pageText("edit/parts/SectionPanel.qml", QStringLiteral("OK"));
    // Stops here because an empty label would make the searches below meaningless.
    if (chip.isEmpty() || ok.isEmpty())
        return {QStringLiteral("the page has no new-section chip or panel OK")};
    QStringList faults;
    // The sentence is what lies between two full stops around "make a section", so all three parts
    // must be named in that one sentence, not spread over the step.
    const QRegularExpression sentence(QStringLiteral("[^.]*make a section[^.]*\\."));
    const QString said = sentence.match(step).captured(0);
    if (said.isEmpty())
        return {QStringLiteral("step 5 does not say how to make a section")};
    if (!said.contains(QStringLiteral("drag on the ruler")))
        faults << QStringLiteral("the sentence does not name the drag on the ruler");
    if (!said.contains(QLatin1Char('"') + chip + QLatin1Char('"')))
        faults << QStringLiteral("the sentence does not name the chip \"%1\"").arg(chip);
    // The label must stand between two spaces, so it is not found inside a longer word, nor in
    // "and OK." at the sentence's end.
    if (!said.contains(QStringLiteral(" ") + ok + QStringLiteral(" ")))
        faults << QStringLiteral("the sentence does not name the panel's %1").arg(ok);
    return faults;
}

TEST(ReadmeSteps, TheEditStepSaysHowToMakeASection)
{
    EXPECT_EQ(newSectionFaults(usersPart(readme())).join(QLatin1Char('\n')).toStdString(), "");
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"5. **Edit.** A click on a label selects it. 6. **Export.**", "step 5 does not say how to make a section"},
        {"5. **Edit.** To make a section, double-click the lane, then click \"+ New section\" and OK. 6. **",
         "the sentence does not name the drag on the ruler"},
        {"5. **Edit.** To make a section, drag on the ruler, then click \"+ Section\" and OK. 6. **",
         "the sentence does not name the chip \"+ New section\""},
        {"5. **Edit.** To make a section, drag on the ruler, then click \"+ New section\". 6. **",
         "the sentence does not name the panel's OK"},
        {"4. **Audition.** To make a section, drag on the ruler.", "no step 5. **Edit.**"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(newSectionFaults(QString::fromUtf8(c.text)).contains(QString::fromUtf8(c.fault)))
            << c.text << "\n"
            << newSectionFaults(QString::fromUtf8(c.text)).join('\n').toStdString();
}

#ifdef TESS_CONVERT_FILE
// What the developers' part gets wrong about building the converter: the
// path it runs is the converter's file, and the command it gives for it
// names that target (a dry run of it in this build succeeds).
QStringList converterFaults(const QString& text)
{
    // Takes the path up to the first space, so the README must show the converter with an
    // argument: "`build/tools/convert SONG.mid" gives "tools/convert".
    static const QRegularExpression run(QStringLiteral("`build/(\\S+) "));
    static const QRegularExpression command(QStringLiteral("`cmake --build build --target (\\S+)`"));
    const QString path = run.match(text).captured(1);
    const QString target = command.match(text).captured(1);
    QStringList faults;
    // The README's "build" stands for whatever folder this build uses, so the path is put after
    // TESS_BINARY_DIR before the two are compared.
    if (path.isEmpty() || QStringLiteral(TESS_BINARY_DIR "/") + path != QStringLiteral(TESS_CONVERT_FILE))
        faults << QStringLiteral("the converter is not build/%1").arg(path);
    if (target.isEmpty())
        return faults << QStringLiteral("no command builds the converter");
    if (target != QFileInfo(QStringLiteral(TESS_CONVERT_FILE)).fileName())
        faults << QStringLiteral("the target %1 is not the converter").arg(target);
    QProcess dry;
    // What follows "--" goes to the build tool itself; make and Ninja both take -n as a dry run,
    // which fails for an unknown target yet builds nothing. The target is passed as an argument of
    // its own, with no shell in between.
    dry.start(QStringLiteral("cmake"), {QStringLiteral("--build"), QStringLiteral(TESS_BINARY_DIR),
                                        QStringLiteral("--target"), target, QStringLiteral("--"), QStringLiteral("-n")});
    // The wait is also false if cmake did not start or took over a minute, so both count as
    // faults.
    if (!dry.waitForFinished(60000) || dry.exitStatus() != QProcess::NormalExit || dry.exitCode() != 0)
        faults << QStringLiteral("cmake --build --target %1 fails: %2").arg(target, QString::fromUtf8(dry.readAllStandardError()));
    return faults;
}

TEST(ReadmeSteps, TheConverterCommandBuildsTheConverter)
{
    const QString text = readme();
    const QString developers = text.mid(text.indexOf(QStringLiteral("## For developers"))).simplified();
    EXPECT_EQ(converterFaults(developers).join(QLatin1Char('\n')).toStdString(), "");
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"and `build/tools/convert SONG.mid OUT.sty` (song to style).", "no command builds the converter"},
        {"`build/convert SONG.mid` and `cmake --build build --target convert` builds it.",
         "the converter is not build/convert"},
        {"`build/tools/convert SONG.mid` and `cmake --build build --target tessaline` builds it.",
         "the target tessaline is not the converter"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(converterFaults(QString::fromUtf8(c.text)).contains(QString::fromUtf8(c.fault)))
            << c.text << "\n"
            << converterFaults(QString::fromUtf8(c.text)).join('\n').toStdString();
}
#endif

} // namespace
} // namespace tess::test
