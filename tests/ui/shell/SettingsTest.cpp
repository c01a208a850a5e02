// The settings store and the preferences: defaults on a first start, how
// stored values read back, the fixed limit of the lower family, arrays.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/AppPreference.h"
#include "app/OrvathSettings.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess {
namespace {

// Checks the persistent settings store and the preference object built on it. Each case starts
// from an emptied data folder with the kHoxley model selected, plants raw values through
// OrvathSettings, then loads an AppPreference and reads its getters, or saves one and reads the
// raw keys back. The selected model is state shared by the whole process and decides whether the
// style file limit comes from the store or is fixed, so it has to be selected before the load.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshSettings();
        ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kHoxley), kOk);
    }
    // The model list is one shared instance that outlives the case, so the selection is put back
    // here even when a failed ASSERT leaves a case early with kLidwen selected.
    void TearDown() override { (void)ModelModeList::instance().select(ModelModeList::kHoxley); }

    static void store(const QString& key, int value)
    {
        OrvathSettings settings;
        // A failed ASSERT in a helper ends only the helper; the calling case runs on with the
        // value not stored.
        ASSERT_TRUE(settings.setInt(key, &value));
    }
};

TEST_F(SettingsTest, FirstStartKeepsEveryDefault)
{
    AppPreference preference;
    // The spies have to be connected before load(), since the signals they count are emitted
    // during it.
    QSignalSpy sizeSpy(&preference, &AppPreference::styleFileMaxSizeChanged);
    QSignalSpy mutableSpy(&preference, &AppPreference::isMutableStyleFileMaxSizeChanged);
    preference.load();
    EXPECT_EQ(preference.getStyleFileMaxSize(), 128);
    EXPECT_EQ(preference.getMaxSumDeltaTime(), 6912000);
    EXPECT_TRUE(preference.getOpenChordPalleteAutomatically());
    EXPECT_TRUE(preference.getAllowDataToBeSent());
    EXPECT_EQ(preference.getDisplayMarkerIndex(), 0);
    EXPECT_FALSE(preference.getUseSectionPartMarker());
    EXPECT_TRUE(preference.getIsMutableStyleFileMaxSize());
    // Both are announced even though nothing changed.
    EXPECT_EQ(sizeSpy.count(), 1);
    EXPECT_EQ(mutableSpy.count(), 1);
    // Loading is read-only: taking the defaults must not create the settings file.
    EXPECT_FALSE(QFile::exists(OrvathSettings::filePath()));
}

TEST_F(SettingsTest, StoredValuesLoadAsTheirKind)
{
    struct Case {
        const char* key;
        int stored;
        bool (AppPreference::*flag)() const;
        bool expected;
    };
    // A stored flag is true for 1, not for just any nonzero number: 2 and -1 both read as false.
    // The 2 and 0 rows use flags whose default is true, so a false there shows that the stored
    // value was read and did not fall back to the default.
    const Case cases[] = {
        {"allowDataToBeSent", 2, &AppPreference::getAllowDataToBeSent, false},
        {"allowDataToBeSent", 1, &AppPreference::getAllowDataToBeSent, true},
        {"openChordPalleteAutomatically", 0, &AppPreference::getOpenChordPalleteAutomatically, false},
        {"useSectionPartMarker", 1, &AppPreference::getUseSectionPartMarker, true},
        {"useSectionPartMarker", -1, &AppPreference::getUseSectionPartMarker, false},
    };
    for (const Case& c : cases) {
        // Emptying the store for each row leaves the row's own key as the one stored value.
        test::freshSettings();
        store(QString::fromLatin1(c.key), c.stored);
        AppPreference preference;
        preference.load();
        EXPECT_EQ((preference.*c.flag)(), c.expected) << c.key << "=" << c.stored;
    }

    // Plain numbers come back unchanged, and 300 shows that the default limit of 128 is not an
    // upper bound.
    test::freshSettings();
    store(QStringLiteral("displayMarkerIndex"), 7);
    store(QStringLiteral("styleFileMaxSize"), 300);
    store(QStringLiteral("MaxSumDeltaTime"), 1234);
    AppPreference preference;
    preference.load();
    EXPECT_EQ(preference.getDisplayMarkerIndex(), 7);
    EXPECT_EQ(preference.getStyleFileMaxSize(), 300);
    EXPECT_EQ(preference.getMaxSumDeltaTime(), 1234);
}

TEST_F(SettingsTest, LowerFamilyLimitIsFixedAndNeverWritten)
{
    store(QStringLiteral("styleFileMaxSize"), 300);
    ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kLidwen), kOk);
    AppPreference preference;
    preference.load();
    EXPECT_EQ(preference.getStyleFileMaxSize(), 50);
    EXPECT_FALSE(preference.getIsMutableStyleFileMaxSize());

    // Under kLidwen neither the fixed 50 nor this 60 may reach the stored key, which both families
    // share.
    preference.setStyleFileMaxSize(60);
    // The signal proves that save() really ran, so the surviving 300 below is not just the result
    // of a skipped save.
    QSignalSpy savedSpy(&preference, &AppPreference::allowDataToBeSentSaved);
    preference.save();
    EXPECT_EQ(savedSpy.count(), 1);
    int stored = 0;
    EXPECT_TRUE(OrvathSettings().getInt(QStringLiteral("styleFileMaxSize"), &stored));
    EXPECT_EQ(stored, 300); // the upper family's own value survives

    // Back in the upper family the user's value returns.
    ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kHoxley), kOk);
    // This one call brings back the stored 300 without a second load(), and the 60 set earlier
    // leaves no trace.
    preference.updateStyleFileMaxSize();
    EXPECT_EQ(preference.getStyleFileMaxSize(), 300);
    EXPECT_TRUE(preference.getIsMutableStyleFileMaxSize());
}

TEST_F(SettingsTest, SaveWritesEveryPreferenceAndSignalsInOrder)
{
    AppPreference preference;
    preference.load();
    preference.setAllowDataToBeSent(false);
    preference.setDisplayMarkerIndex(3);
    QStringList order;
    QObject::connect(&preference, &AppPreference::allowDataToBeSentSaved, [&] { order << "allow"; });
    QObject::connect(&preference, &AppPreference::displayMarkerIndexSaved, [&] { order << "marker"; });
    QObject::connect(&preference, &AppPreference::useSectionPartMarkerSaved, [&] { order << "section"; });
    preference.save();
    // Comparing the whole list checks the order and also that each of the three signals came
    // exactly once.
    EXPECT_EQ(order, (QStringList{"allow", "marker", "section"}));

    OrvathSettings settings;
    int value = -5;
    // Only two of these were changed above; the other four are defaults, so save() writes
    // untouched preferences too. Flags are stored as 1 or 0.
    const std::pair<const char*, int> expected[] = {{"styleFileMaxSize", 128}, {"MaxSumDeltaTime", 6912000},
                                                    {"openChordPalleteAutomatically", 1}, {"allowDataToBeSent", 0},
                                                    {"displayMarkerIndex", 3}, {"useSectionPartMarker", 0}};
    for (const auto& [key, number] : expected) {
        EXPECT_TRUE(settings.getInt(QString::fromLatin1(key), &value)) << key;
        EXPECT_EQ(value, number) << key;
    }
}

TEST_F(SettingsTest, AccessorsKeepTheCallersDefault)
{
    OrvathSettings settings;
    int number = 42;
    QString text = QStringLiteral("keep");
    QStringList list{QStringLiteral("old")};
    EXPECT_FALSE(settings.getInt(QString(), &number));
    EXPECT_FALSE(settings.getInt(QStringLiteral("missing"), &number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(settings.getString(QStringLiteral("missing"), &text));
    EXPECT_EQ(text, QStringLiteral("keep"));
    // Unlike the int and string getters, which leave the caller's value alone on failure, the
    // array getter empties the list: "old" is gone.
    EXPECT_FALSE(settings.getStringArray(QString(), &list));
    EXPECT_TRUE(list.isEmpty());
    // An empty key writes nothing either.
    const int one = 1;
    EXPECT_FALSE(settings.setInt(QString(), &one));
    EXPECT_FALSE(settings.setString(QString(), QStringLiteral("x")));
    EXPECT_FALSE(settings.setStringArray(QString(), {QStringLiteral("x")}));
    EXPECT_TRUE(settings.allKeys().isEmpty());

    EXPECT_TRUE(settings.setString(QStringLiteral("word"), QStringLiteral("abc")));
    // True means that the key exists, not that its text is a number, so the 42 is overwritten
    // here.
    EXPECT_TRUE(settings.getInt(QStringLiteral("word"), &number));
    EXPECT_EQ(number, 0); // no number reads as 0
    // A null string still creates the key, so reading it succeeds and replaces "keep" with empty
    // text.
    EXPECT_TRUE(settings.setString(QStringLiteral("empty"), QString()));
    EXPECT_TRUE(settings.getString(QStringLiteral("empty"), &text));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(SettingsTest, ShorterArrayReplacesLongerOne)
{
    {
        OrvathSettings settings;
        ASSERT_TRUE(settings.setStringArray(QStringLiteral("recent_filepath_array"),
                                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }
    {
        OrvathSettings settings;
        // A separate settings object meets the three stored entries, and b and c must not show up
        // behind z when the array is read back.
        ASSERT_TRUE(settings.setStringArray(QStringLiteral("recent_filepath_array"), {QStringLiteral("z")}));
    }
    OrvathSettings settings;
    QStringList list;
    EXPECT_TRUE(settings.getStringArray(QStringLiteral("recent_filepath_array"), &list));
    EXPECT_EQ(list, QStringList{QStringLiteral("z")});
    // Qt's array layout: a size entry and entries numbered from 1.
    EXPECT_EQ(settings.value(QStringLiteral("recent_filepath_array/size")).toInt(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("recent_filepath_array/1/value")).toString(), QStringLiteral("z"));

    // An empty array can be written, but reads back as false, just like a missing key.
    ASSERT_TRUE(settings.setStringArray(QStringLiteral("recent_filepath_array"), {}));
    EXPECT_FALSE(settings.getStringArray(QStringLiteral("recent_filepath_array"), &list));
}

TEST_F(SettingsTest, FileLivesInTheMakersDataFolder)
{
    EXPECT_TRUE(OrvathSettings::filePath().endsWith(QStringLiteral("/Korvane/Tessaline/Tessaline.ini")));
    // Under this process's own home, not one every test program shares.
    EXPECT_TRUE(OrvathSettings::filePath().startsWith(QDir::homePath() + QStringLiteral("/.qttest/")));
    // The added slash makes this a real parent folder: with /tmp as the temporary folder, /tmpfoo
    // would not pass.
    EXPECT_TRUE(QDir::homePath().startsWith(QDir::tempPath() + '/')) << QDir::homePath().toStdString();
    EXPECT_TRUE(OrvathSettings::getVoiceListPath().endsWith(QStringLiteral("/Korvane/Tessaline/voicelist.txt")));
    {
        // The inner scope destroys the settings object before the file is opened, so its pending
        // write is on disk by then.
        OrvathSettings settings;
        const int one = 1;
        ASSERT_TRUE(settings.setInt(QStringLiteral("k"), &one));
    }
    QFile file(OrvathSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Qt's INI format puts keys without a group, such as k, under this heading.
    EXPECT_TRUE(file.readAll().contains("[General]"));
}

// The data location as the system gives it, with or without trailing
// slashes, and the maker's folder after one slash.
TEST_F(SettingsTest, DataFolderFollowsOneSlash)
{
    // In test mode Qt ignores XDG_DATA_HOME, so the mode has to be off while the three spellings
    // are tried.
    QStandardPaths::setTestModeEnabled(false);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    for (const char* home : {"/tmp/data", "/tmp/data/", "/tmp/data//"}) {
        qputenv("XDG_DATA_HOME", home);
        // EXPECT rather than ASSERT lets a mismatch run on to the lines that turn test mode back
        // on.
        EXPECT_EQ(OrvathSettings::dataFolder(), QStringLiteral("/tmp/data/Korvane/Tessaline/")) << home;
    }
    qputenv("XDG_DATA_HOME", saved);
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace
} // namespace tess
