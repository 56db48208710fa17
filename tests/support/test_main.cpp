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

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers (make test): a report names where it happened, and a finding ends
// the test with a failure. Leaks are not hunted here: the platform's libraries keep caches
// for the life of the process that would drown any real report.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:abort_on_error=0:halt_on_error=1";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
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
