#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// A headless Chromium of the test's own (its own profile folder and runtime folder), driven
// over the DevTools pipe. Every wait spins the event loop, so the program's side keeps
// running meanwhile, and every wait has a ceiling.
class ChromiumDriver {
public:
    struct Options {
        QString userDataDir;
        // An unpacked extension loaded from the command line; none when empty.
        QString extensionDir;
        // The runtime folder the browser, and so the native-messaging host, is given.
        QString runtimeDir;
        QString logFile;
        // The home and configuration folder the browser is given; the caller's when empty.
        QString homeDir;
    };

    ~ChromiumDriver();
    bool start(const Options &options);
    pid_t pid() const { return pid_; }

    // The result of a DevTools call, or nothing when it failed or took too long.
    std::optional<QJsonObject> call(const QString &method, const QJsonObject &params = {}, const QString &session = {},
                                    int timeoutMs = 30000);
    // Targets of one type ("page", "service_worker").
    QList<QJsonObject> targets(const QString &type);
    // A session on the target, for page calls.
    QString attach(const QString &targetID);
    QString urlOf(const QString &targetID);
    bool evaluate(const QString &session, const QString &expression);

private:
    void pump();

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    QByteArray in_;
    QList<QJsonObject> answers_;
    int nextID_ = 1;
};
