// The window's tests run in one program: GoogleTest over a QApplication, on
// the offscreen platform unless the caller chose another (the screen tests
// run under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

#include "support/PrivateHome.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TESSALINE_TEST_UI", "1");
    // CTest runs every case as its own process, many at once: each gets a home
    // of its own, so settings and data folders (test mode included) never meet.
    const tess::test::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
