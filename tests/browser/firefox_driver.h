#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <optional>

// A headless Firefox of the test's own (its own profile, home and runtime folder), driven
// over Marionette on 127.0.0.1. Every wait spins the event loop and has a ceiling.
class FirefoxDriver {
public:
    struct Options {
        QString profileDir;
        QString homeDir;
        QString runtimeDir;
        QString logFile;
        // Host names the browser resolves to this machine.
        QStringList localHosts;
        // Further preferences of the profile, each a whole "user_pref(...);" line.
        QStringList prefs;
    };

    ~FirefoxDriver();
    bool start(const Options &options);
    qint64 pid() const { return process_.processId(); }

    // A command's value, or nothing when it failed or took too long.
    std::optional<QJsonValue> call(const QString &command, const QJsonObject &params = {}, int timeoutMs = 60000);
    // The error of the last call that failed.
    QString lastError() const { return lastError_; }

private:
    QProcess process_;
    QTcpSocket socket_;
    QByteArray in_;
    int nextID_ = 1;
    QString lastError_;
};
