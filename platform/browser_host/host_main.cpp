// sorvanel-browser-host: the native-messaging host the browsers start for the program's
// extension. It passes messages between the browser (standard input and output) and the
// running program (its local socket), each one read strictly and written anew, so nothing
// that is not a well-formed message of its direction gets through. While the program does
// not run it waits, trying its socket once a second; it ends when the browser closes its
// side or sends a frame longer than the limit.

#include "core/browser_link.h"
#include "core/frame_reader.h"
#include "platform/linux/browser_socket_place.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRetryMilliseconds = 1000;
// Exit statuses, for whoever reads the browser's log.
constexpr int kBrowserClosed = 0;
constexpr int kBrowserOversized = 2;
constexpr int kBrowserWriteFailed = 3;

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The program's socket, when it listens and is run by this same user.
int connectToProgram()
{
    if (!platform::browserSocket::folderIsSafe())
        return -1;
    const QByteArray path = platform::browserSocket::path().toLocal8Bit();
    sockaddr_un address{};
    if (size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    browserLink::FrameReader fromBrowser;
    browserLink::FrameReader fromProgram;
    int program = -1;
    char buffer[65536];

    for (;;) {
        if (program < 0) {
            program = connectToProgram();
            fromProgram = browserLink::FrameReader();
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {program, POLLIN, 0}};
        const int ready = poll(fds, program >= 0 ? 2 : 1, program >= 0 ? -1 : kRetryMilliseconds);
        if (ready < 0 && errno != EINTR)
            return kBrowserClosed;
        if (ready <= 0)
            continue;

        if (fds[0].revents) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return kBrowserClosed;
            fromBrowser.append(QByteArrayView(buffer, n));
            while (const std::optional<QByteArray> payload = fromBrowser.next()) {
                const std::optional<QJsonObject> message =
                    browserLink::readMessage(*payload, browserLink::Direction::fromBrowser);
                if (!message || program < 0)
                    continue; // malformed, unknown, or nobody to hear it
                if (!writeAll(program, browserLink::frame(*message))) {
                    close(program);
                    program = -1;
                }
            }
            if (fromBrowser.failed())
                return kBrowserOversized;
        }

        if (program >= 0 && fds[1].revents) {
            const ssize_t n = read(program, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                fromProgram.append(QByteArrayView(buffer, n));
            while (const std::optional<QByteArray> payload = fromProgram.next()) {
                const std::optional<QJsonObject> message =
                    browserLink::readMessage(*payload, browserLink::Direction::toBrowser);
                if (message && !writeAll(STDOUT_FILENO, browserLink::frame(*message)))
                    return kBrowserWriteFailed;
            }
            if (n <= 0 || fromProgram.failed()) {
                // The program went, or spoke out of bounds: wait for it afresh.
                close(program);
                program = -1;
            }
        }
    }
}
