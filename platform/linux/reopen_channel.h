#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

class LocalLineServer;

// Starting the program again is how a user brings a running copy back. The running copy
// listens on a socket in the user's runtime folder (the owner-only data folder where there
// is none); a second start asks it to show itself, passing on the desktop's activation
// token so the window may take the focus, and then ends, leaving every file as it was.
class ReopenChannel : public QObject {
    Q_OBJECT
public:
    explicit ReopenChannel(const QString &socketPath, QObject *parent = nullptr);
    ~ReopenChannel() override;

    // For the copy that holds the instance lock: a socket left by a copy that died is
    // replaced. False when the socket cannot be made (reopening then does nothing).
    bool listen();
    // Receives the channel's log lines (something odd set aside, a socket that cannot be made).
    void setLogger(std::function<void(const QString &)> logger) { logger_ = std::move(logger); }
    bool isListening() const;

    // The socket of the copy that owns `dataDirectory`: one per data folder, in
    // $XDG_RUNTIME_DIR when that is a usable absolute folder, else in the data folder.
    static QString socketPathFor(const QString &dataDirectory);

    // For a second start: true when the running copy received the request, that is, it is in
    // the copy's socket. `token` is the start-up id or activation token the desktop gave this
    // start (may be empty).
    static bool ask(const QString &socketPath, const QByteArray &token = {}, int timeoutMs = 1000);

    // For a start with --thought: true when the running copy received the request to open
    // its quick-thought panel.
    static bool askForThought(const QString &socketPath, const QByteArray &token = {}, int timeoutMs = 1000);

    // The request line for `token`; a token that is not short printable ASCII is left out.
    static QByteArray requestFor(const QByteArray &token);
    static QByteArray thoughtRequestFor(const QByteArray &token);
    // The token of a request for the quick-thought panel, as parseRequest for a reopen.
    static std::optional<QByteArray> parseThoughtRequest(const QByteArray &line);
    // The token a request line carries: empty for a plain request, nothing for anything
    // that is not a request.
    static std::optional<QByteArray> parseRequest(const QByteArray &line);

signals:
    void reopenRequested(const QByteArray &token);
    void thoughtRequested(const QByteArray &token);

private:
    void log(const QString &line) const;

    QString path_;
    LocalLineServer *server_ = nullptr;
    std::function<void(const QString &)> logger_;
};

} // namespace platform
