/*
 * Lets a second start reach the running copy through a local socket. The asking side builds a
 * one-line request, a word with an optional token, and sends it through the static functions
 * without needing a channel object. The listening side owns a line server, parses what arrives
 * with the matching functions and emits one of two signals. Both sides must derive the socket path
 * from the same data folder to meet.
 */
#include "platform/linux/reopen_channel.h"

#include "platform/linux/local_line_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kRequest = QByteArrayLiteral("reopen");
const QByteArray kThought = QByteArrayLiteral("thought");
constexpr qsizetype kMaxToken = 256;
constexpr qsizetype kMaxLine = 7 + 1 + kMaxToken + 1; // "thought", a space, the token, the line end

// A token holds 1 to 256 characters from '!' to '~'. Spaces and line ends are thereby excluded, so
// a token can neither split a request nor start another. Bytes above ASCII fail whether char is
// signed or not.
bool isToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > kMaxToken)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

QByteArray lineFor(const QByteArray &word, const QByteArray &token)
{
    // An unfit token costs the token, not the request: the bare word is sent instead.
    return isToken(token) ? word + ' ' + token + '\n' : word + '\n';
}

std::optional<QByteArray> parseLine(const QByteArray &word, const QByteArray &line)
{
    if (line == word + '\n')
        return QByteArray();
    if (!line.startsWith(word + ' ') || !line.endsWith('\n'))
        return std::nullopt;
    // For "reopen abc" and its line end, this skips the 7 characters of the word and space and
    // chops the line end, leaving "abc". A word with a space but no token is refused below.
    const QByteArray token = line.mid(word.size() + 1).chopped(1);
    if (!isToken(token))
        return std::nullopt;
    return token;
}

} // namespace

QByteArray ReopenChannel::requestFor(const QByteArray &token)
{
    return lineFor(kRequest, token);
}

QByteArray ReopenChannel::thoughtRequestFor(const QByteArray &token)
{
    return lineFor(kThought, token);
}

std::optional<QByteArray> ReopenChannel::parseRequest(const QByteArray &line)
{
    return parseLine(kRequest, line);
}

std::optional<QByteArray> ReopenChannel::parseThoughtRequest(const QByteArray &line)
{
    return parseLine(kThought, line);
}

QString ReopenChannel::socketPathFor(const QString &dataDirectory)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    // The runtime folder must belong to this user and be writable; a relative, missing or foreign
    // one falls through to the data folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && info.isDir() && info.isWritable()
        && info.ownerId() == ::getuid()) {
        // One socket per data folder: two copies with different folders never meet.
        const QByteArray key =
            QCryptographicHash::hash(QDir::cleanPath(dataDirectory).toUtf8(), QCryptographicHash::Sha256);
        // Cleaning the path first gives "/a/b/" and "/a/b" the same name. Sixteen hex digits, 8
        // bytes of the hash, keep the name short, as socket paths have a small length limit.
        return QDir(runtime).filePath(QStringLiteral("sorvanel-") + QString::fromLatin1(key.toHex().left(16))
                                      + QStringLiteral(".sock"));
    }
    return QDir(dataDirectory).filePath(QStringLiteral("instance.sock"));
}

ReopenChannel::ReopenChannel(const QString &socketPath, QObject *parent) : QObject(parent), path_(socketPath) {}

ReopenChannel::~ReopenChannel() = default;

bool ReopenChannel::listen()
{
    // Made once, as a child of this object, and used again when listen() is called after a
    // failure.
    if (!server_) {
        // One short line is all a request is; anything longer is dropped.
        server_ = new LocalLineServer(
            kMaxLine,
            [this](LocalLineServer::Peer &peer, const QByteArray &line) {
                // The peer gets no answer, so it is hung up on before the signals run the
                // receivers' code, whatever the line holds. A line that matches neither request is
                // ignored.
                peer.close();
                if (const auto token = parseRequest(line))
                    emit reopenRequested(*token);
                else if (const auto thought = parseThoughtRequest(line))
                    emit thoughtRequested(*thought);
            },
            this);
    }
    if (server_->isListening())
        return true;
    // Only the holder of the instance lock gets here, so a socket that is there is stale.
    // Anything else in its place (a folder, a file) would make every request miss: it is
    // set aside, never deleted.
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    // lstat looks at a link itself, so a link in the socket's place is moved aside and its target
    // is left alone.
    if (::lstat(native.constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        const QString aside = path_ + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // A failed rename is logged and not fatal here: the listen below then fails and reports
        // its own reason.
        if (::rename(native.constData(), QFile::encodeName(aside).constData()) == 0)
            log(QStringLiteral("set aside what was in the reopen socket's place as ") + QFileInfo(aside).fileName());
        else
            log(QStringLiteral("something in the reopen socket's place cannot be set aside: ") + path_);
    }
    if (server_->listen(path_))
        return true;
    log(QStringLiteral("reopen socket cannot be made: ") + server_->errorString());
    return false;
}

void ReopenChannel::log(const QString &line) const
{
    if (logger_)
        logger_(line);
}

bool ReopenChannel::isListening() const
{
    // There is no server before the first listen().
    return server_ && server_->isListening();
}

bool ReopenChannel::ask(const QString &socketPath, const QByteArray &token, int timeoutMs)
{
    return LocalLineServer::sendTo(socketPath, requestFor(token), timeoutMs);
}

bool ReopenChannel::askForThought(const QString &socketPath, const QByteArray &token, int timeoutMs)
{
    return LocalLineServer::sendTo(socketPath, thoughtRequestFor(token), timeoutMs);
}

} // namespace platform
