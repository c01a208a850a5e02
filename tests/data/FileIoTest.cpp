#include "model/fileIO.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tess;

namespace {

TEST(FileIo, SplitPath)
{
    struct Case {
        std::u16string path;
        std::u16string folder;
        std::u16string name;
        std::u16string extension;
    };
    const Case cases[] = {
        {u"C:/songs/demo.mid", u"C:/songs/", u"demo", u".mid"},
        {u"demo.mid", u"", u"demo", u".mid"},
        {u"", u"", u"", u""},
        {u"/", u"/", u"", u""},
        {u".mid", u"", u"", u".mid"},
        {u"a.b.sty", u"", u"a.b", u".sty"},
        {u"C:/songs/demo.", u"C:/songs/", u"demo", u"."},
        // A path without an extension keeps its name.
        {u"C:/songs/demo", u"C:/songs/", u"demo", u""},
        // A dot in a folder is no extension.
        {u"C:/my.dir/demo", u"C:/my.dir/", u"demo", u""},
        {u"C:\\songs\\demo.mid", u"", u"C:\\songs\\demo", u".mid"},
        {u"/m\u00fcsik/\u6b4c.STY", u"/m\u00fcsik/", u"\u6b4c", u".STY"},
    };
    for (const Case& c : cases) {
        std::u16string folder = u"x", extension = u"x", name = u"x";
        fileIO::splitPath(c.path, folder, extension, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(folder + name + extension, c.path) << "nothing of the path is lost";
    }
}

TEST(FileIo, FileSize)
{
    EXPECT_EQ(fileIO::getFileSize(nullptr), 0u);

    std::istringstream empty("");
    EXPECT_EQ(fileIO::getFileSize(&empty), 0u);

    std::istringstream ten("0123456789");
    EXPECT_EQ(fileIO::getFileSize(&ten), 10u);
    EXPECT_EQ(ten.get(), '0') << "rewound to the first byte";

    // Counted from the current position, then rewound.
    std::istringstream part("abcdefgh");
    part.seekg(3);
    EXPECT_EQ(fileIO::getFileSize(&part), 5u);
    EXPECT_EQ(part.get(), 'a');

    // A stream left at its end by an earlier read.
    std::istringstream drained("xyz");
    std::string all;
    drained >> all;
    EXPECT_TRUE(drained.eof());
    EXPECT_EQ(fileIO::getFileSize(&drained), 0u);
    EXPECT_EQ(drained.get(), 'x');

    const std::string big(100000, '\x7f');
    std::istringstream large(big);
    EXPECT_EQ(fileIO::getFileSize(&large), big.size());

    std::istringstream broken("abc");
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(fileIO::getFileSize(&broken), 0u);
}

} // namespace
