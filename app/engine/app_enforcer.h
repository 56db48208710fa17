#pragma once

#include "core/active_session.h"
#include "core/app_policy.h"
#include "core/instant.h"
#include "core/overlay_state.h"
#include "core/schedule_status.h"
#include "platform/running_app.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

namespace platform {
class Workspace;
}

// Keeps every application but the session's allowed ones out of the way during locked
// segments: hides what shows, asks what was launched to quit, tells of the user's reaches,
// and brings the work back to the front. Reads the session, its status and the shield from
// the engine that owns it, and changes them only through its hooks. Main thread only.
class AppEnforcer : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The user reached for `target`, a blocked application; counted unless
        // `attemptsSuppressedAt` the moment.
        std::function<void(const QString &target)> reach;
        // Applications hidden for the session, to be shown again at its end.
        std::function<void(const QStringList &bundleIDs)> hidden;
        std::function<void(const QString &message)> log;
        // The name of an application that gives none, and of a browser the program may not
        // read; taken at each use so they follow the current language.
        std::function<QString()> unnamedApp;
        std::function<QString(const QString &name)> noAutomation;
    };

    // The program's own desktop-file ID; always allowed.
    static QString selfBundleID() { return QStringLiteral("sorvanel"); }

    // What the session allows: its applications but the browsers the program may not read,
    // the program itself and the desktop's own parts.
    static AppPolicy policyFor(const std::optional<ActiveSession> &session, const QSet<QString> &deniedBrowsers);
    // How a blocked application is named on the warning: its name, else its ID, else
    // `unnamed`; a browser the program may not read says so through `noAutomation`.
    static QString blockedName(const platform::RunningApp &app, bool automationDenied, const QString &unnamed,
                               const std::function<QString(const QString &)> &noAutomation);
    // An application asked to quit stays in sight for its first repeats, so it can close its
    // windows the ordinary way; any other is hidden.
    static bool mayHide(std::optional<int> quitRepeats);

    // A stretch in which reaches are not counted. A span, not a deadline: a clock set back
    // inside it ends it instead of stretching it.
    struct QuietSpan {
        Instant from = -std::numeric_limits<double>::infinity();
        Instant until = -std::numeric_limits<double>::infinity();
        bool covers(Instant t) const { return t >= from && t < until; }
    };

    AppEnforcer(platform::Workspace &workspace, const std::optional<ActiveSession> &session,
                const std::optional<ScheduleStatus> &status, const OverlayState &overlay, QStringList fileManagers,
                Hooks hooks);
    ~AppEnforcer() override;

    // Follows the desktop's applications while a session runs.
    void start();
    void stop();
    // Forgets what the ended session kept track of.
    void reset();

    AppPolicy policy() const { return policyFor(session_, deniedBrowsers_); }
    bool isSelf(const platform::RunningApp &app) const;
    // One pass over every application.
    void enforce();
    // The browser's tabs cannot be read: it is blocked like any other application.
    void denyAutomation(const QString &bundleID) { deniedBrowsers_.insert(bundleID); }
    bool automationDenied(const QString &bundleID) const { return deniedBrowsers_.contains(bundleID); }

    // Reaches are not counted from `from` for `seconds`.
    void suppressAttemptsFor(Instant from, double seconds) { quiet_ = {from, from + seconds}; }
    bool attemptsSuppressedAt(Instant t) const { return quiet_.covers(t); }

    // Brings work back to the front: the allowed application last used, else one of the
    // session's, else a running file manager.
    void focusAllowedApp();
    void rememberFrontmostIfAllowed();

private:
    void appActivated(const platform::RunningApp &app);
    void appLaunched(const platform::RunningApp &app);
    void appShown(const platform::RunningApp &app);
    void appRequested(const platform::RunningApp &app);
    void retryTerminate(const platform::RunningApp &app);
    void forgetGoneProcesses(const QList<platform::RunningApp> &apps);
    QString blockedName(const platform::RunningApp &app) const;
    bool locked() const { return status_ && status_->isLocked(); }
    void log(const QString &message) const;

    platform::Workspace &workspace_;
    const std::optional<ActiveSession> &session_;
    const std::optional<ScheduleStatus> &status_;
    const OverlayState &overlay_;
    QStringList fileManagers_;
    Hooks hooks_;

    QList<QMetaObject::Connection> observers_;
    std::optional<QString> lastAllowedBundleID_;
    QuietSpan quiet_;
    QSet<QString> deniedBrowsers_;
    QHash<qint32, int> terminateRetries_;
    // Processes asked to hide by the last pass that were still showing; a hide that does
    // not take is repeated every pass but logged only once.
    QSet<qint32> hideRequested_;
    // Processes the window manager keeps in sight, said once each in a session.
    QSet<qint32> keptInSight_;
};
