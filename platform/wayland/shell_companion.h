#pragma once

#include "platform/wayland/shell_extension.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// The program's Shell extension, the GNOME workspace's companion inside the shell: the bus
// name the extension takes orders from, the greeting that tells the extension's version, the
// extension's files put in place for the running shell, and what the shell says of it. Every
// question is asked without waiting; a restarted shell is greeted anew.
class ShellCompanion : public QObject {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Where the extension is installed ($XDG_DATA_HOME); empty: the user's data folder.
        QString dataHome;
        // Install the extension's files when they are missing or differ.
        bool installExtension = true;
    };

    explicit ShellCompanion(const Options &options);

    // Asks for the name, reads the shell's version and installs the extension for it.
    void start();
    // Asks again for what is still missing: the name, then the greeting. True once the
    // extension has answered, so its windows can be read.
    bool look();
    // The extension stopped answering, or no longer knows the program: it is greeted again.
    void lost();

    bool isGreeted() const { return facts_.answeredVersion.has_value(); }
    shellExtension::Status status() const { return status_; }

    // A call of a method of the extension.
    static QDBusMessage call(const QString &method, const QVariantList &arguments = {});
    // Sends a call and hands its answer to `done` on the main thread; never waits.
    void ask(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done);

signals:
    // The extension answered the greeting: its windows can be read.
    void greeted();
    // Another shell took the bus name, or the shell went: what it knew of the program is gone.
    void shellReplaced();
    void statusChanged(platform::shellExtension::Status before);

private:
    void requestName();
    void readShellVersion();
    void installFor(int major);
    void enableInSettings();
    // `enabled`: the settings tool's list of enabled extensions, as it printed it.
    void writeEnabledList(const QString &tool, const QString &enabled);
    void readExtensionState();
    void shellChanged(const QString &newOwner);
    void greet();
    void settle();

    Options options_;
    QDBusServiceWatcher shellWatcher_;
    bool greeting_ = false;
    bool nameHeld_ = false;
    bool requestingName_ = false;
    int quickRetries_ = 0;
    shellExtension::Facts facts_;
    shellExtension::Status status_ = shellExtension::Status::unknown;
    QElapsedTimer silentSince_;
};

} // namespace platform
