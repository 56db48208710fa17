#pragma once

// The real program started the way a user starts it, on private data and config folders,
// and driven by real input: the program's UI probe says where its widgets are, xdotool
// moves the pointer and presses keys there, and the whole screen can be saved.

#include "tests/e2e/ui_node.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace e2e {

class ProgramFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString dataDir, configDir, lockPath, agentPath, probePath;
    QList<qint64> started;
    // Whether the test runs the program on an X display (every journey but those on a
    // Wayland compositor without XWayland), and what it sets in the program's environment
    // beyond its folders (an empty value: removed).
    bool needsXDisplay = true;
    QMap<QString, QString> programEnvironment;

    void SetUp() override;
    void TearDown() override;
    // A few lines on a failed test for the end of the test command's output.
    void keepFailureBrief() const;

    QProcessEnvironment environment() const;
    // Starts the program detached; its output goes to program.log in the private home.
    qint64 launch(const QStringList &arguments = {});
    // The running copy of the program for this test's data folder (not its guard).
    qint64 programPid(bool watchdog = false);
    // Whether the program `pid` keeps running and answering its probe for `ms`, asked again
    // and again meanwhile: false at the first time it was gone or did not answer.
    bool keepsAnswering(qint64 pid, int ms) const;
    QString log() const;    // events.log
    QString output() const; // the program's stdout and stderr

    // What the program shows now; empty when it does not answer.
    QList<UiNode> widgets() const;
    std::optional<UiNode> find(const Match &m) const;
    QList<UiNode> findAll(const Match &m) const;
    std::optional<UiNode> waitFor(const Match &m, int ms = 8000) const;
    bool waitGone(const Match &m, int ms = 8000) const;

    // Real input through the X server.
    void clickAt(QPoint p, int button = 1) const;
    // Waits for the widget, then clicks its centre; false when it never showed.
    bool click(const Match &m, int ms = 8000) const;
    void type(const QString &text) const; // into whatever has the keyboard focus
    void key(const QString &keys) const;  // xdotool key names: "ctrl+alt+t", "Return"

    // The whole screen as $SORVANEL_SCREENSHOT_DIR/journeys/NAME.png.
    void screenshot(const QString &name) const;
    // What a failed assertion should print: the program's log and what it shows.
    std::string context() const;

    // Presses the left button at `from`, moves in steps to `to` and lets go there.
    void drag(QPoint from, QPoint to) const;
};

} // namespace e2e
