// The probe the journeys steer by: it must list what is really on the screen.
#include "tests/e2e/program_fixture.h"

#include <QDir>
#include <QLocalSocket>

namespace {

using namespace e2e;

class UiProbeTest : public ProgramFixture {};

TEST_F(UiProbeTest, ListsTheMainWindowWhereItIsOnTheScreen)
{
    launch();
    const auto window = waitFor(named(QStringLiteral("mainWindow")), 10000);
    ASSERT_TRUE(window.has_value()) << context();
    EXPECT_GT(window->rect.width(), 300);
    EXPECT_GT(window->rect.height(), 300);
    EXPECT_NE(window->window, 0u);
    // Every visible widget of the window lies inside it.
    for (const UiNode &n : findAll(inWindow(window->className))) {
        if (n.rect.isValid()) {
            EXPECT_TRUE(window->rect.adjusted(-1, -1, 1, 1).contains(n.rect.center())) << n.className.toStdString();
        }
    }
    screenshot(QStringLiteral("probe-first-window"));
}

TEST_F(UiProbeTest, AnswersNothingToAnUnknownRequestAndKeepsServing)
{
    launch();
    ASSERT_TRUE(waitFor(named(QStringLiteral("mainWindow")), 10000).has_value()) << context();
    QLocalSocket socket;
    socket.connectToServer(probePath);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("delete everything\n");
    ASSERT_TRUE(socket.waitForReadyRead(3000));
    EXPECT_TRUE(socket.readAll().contains("unknown request"));
    EXPECT_FALSE(widgets().isEmpty());
}

} // namespace
