// Test entry: GoogleTest with a Qt application object alive for the whole run.
#include <gtest/gtest.h>

#if SORVANEL_TEST_GUI
#include "tests/support/gui_setup.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests must work without a display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    TestApplication app(argc, argv);
#if SORVANEL_TEST_GUI
    testsupport::prepareGui(QStringLiteral(SORVANEL_TEST_SOURCE_DIR "/../third_party/fonts"));
#endif
    return RUN_ALL_TESTS();
}
