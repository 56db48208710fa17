// sorvanel-guard: brings the program back while a focus session runs.
//
//   sorvanel-guard --agent FILE --token TOKEN --lock FILE [--display NAME]
//                  [--interval-ms N] [--log FILE] [--notice TEXT] [--backoff-ms N]
//                  -- PROGRAM ARG...
//
// The program holds an exclusive flock on its lock file for as long as it runs. The guard
// waits for that lock to become free and then starts PROGRAM with its arguments again
// (directly, never through a shell). Every interval it also checks that it is still wanted:
// it retires when the agent file is gone or names another token, or when its X display is
// gone. It never signals any process.
//
// A program that keeps ending right after its start is started again less and less often
// (RelaunchBackoff, relaunch_backoff.h; --backoff-ms sets its first wait, the longest being
// twenty of those). The first time it holds a start back, the guard appends a line to the
// log FILE and shows TEXT once as a desktop notification, where the session bus has a
// notification service.
#include "platform/guard/relaunch_backoff.h"
#include "platform/linux/lock_file.h"
#include "platform/x11/xcb_reply.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *tokenKey = "X-Sorvanel-Token=";
// A relaunched program gets this long to take its lock before it counts as not running.
constexpr auto startupGrace = std::chrono::seconds(10);

struct Options {
    std::string agentFile;
    std::string token;
    std::string lockFile;
    std::string display;
    int intervalMs = 3000;
    std::string logFile;
    std::string notice;
    guard::RelaunchBackoff::Rule backoff;
    std::vector<std::string> command;
};

volatile sig_atomic_t alarmed = 0;
void onAlarm(int)
{
    alarmed = 1;
}

bool parse(int argc, char **argv, Options &o)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--agent")
            o.agentFile = v;
        else if (a == "--token")
            o.token = v;
        else if (a == "--lock")
            o.lockFile = v;
        else if (a == "--display")
            o.display = v;
        else if (a == "--interval-ms")
            o.intervalMs = std::max(100, std::atoi(v.c_str()));
        else if (a == "--log")
            o.logFile = v;
        else if (a == "--notice")
            o.notice = v;
        else if (a == "--backoff-ms") {
            o.backoff.firstWait = std::chrono::milliseconds(std::max(100, std::atoi(v.c_str())));
            o.backoff.longestWait = o.backoff.firstWait * 20;
        } else
            return false;
    }
    for (; i < argc; ++i)
        o.command.emplace_back(argv[i]);
    return !o.agentFile.empty() && !o.token.empty() && !o.lockFile.empty() && !o.command.empty()
           && o.command.front().starts_with('/');
}

// Far more than any agent file the program writes.
constexpr size_t maxAgentFileBytes = 64 * 1024;

// True while the agent file exists and carries our token. Only a regular file counts, never
// followed through a link, and only so much of it is read: anything else retires the guard.
bool stillWanted(const Options &o)
{
    const int fd = open(o.agentFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string text;
    bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= maxAgentFileBytes;
    if (whole) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || text.size() + size_t(std::max<ssize_t>(n, 0)) > maxAgentFileBytes) {
                whole = false;
                break;
            }
            if (n == 0)
                break;
            text.append(buffer, size_t(n));
        }
    }
    close(fd);
    if (!whole)
        return false;
    const std::string wanted = std::string(tokenKey) + o.token;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == wanted)
            return true;
        from = end + 1;
    }
    return false;
}

bool displayAlive(xcb_connection_t *c)
{
    if (!c)
        return true; // started without a display to watch
    if (xcb_connection_has_error(c))
        return false;
    const platform::XcbReply<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return r != nullptr && !xcb_connection_has_error(c);
}

// Waits up to `ms` for the lock to be free. True when it was free (and is released again).
bool waitForFreeLock(int fd, int ms)
{
    alarmed = 0;
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &t, nullptr);
    const int r = flock(fd, LOCK_SH); // interrupted by the timer when the program keeps it
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    if (r != 0)
        return false;
    flock(fd, LOCK_UN);
    return true;
}

bool lockHeldByOthers(int fd)
{
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// Starts a program with its arguments, directly; the main loop reaps it.
pid_t start(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &s : command)
        argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The program runs on its own, in its own session, with a clean signal state.
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGALRM, SIG_DFL);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

// A text as the notification tool reads a string: quoted, with its quotes and backslashes
// escaped, so that nothing in it is taken for another kind of value.
std::string quotedForTool(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

// The program keeps ending at its start: said once in its log (a line as the program writes
// them) and, where the desktop shows notifications, to the user in the program's language.
void tellHeldBack(const Options &o, std::chrono::milliseconds wait, int failedStarts)
{
    if (!o.logFile.empty()) {
        const int fd =
            open(o.logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const time_t now = time(nullptr);
            tm utc{};
            gmtime_r(&now, &utc);
            char stamp[32];
            strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
            const std::string line = std::string(stamp) + " guard: the program ended at its start "
                                     + std::to_string(failedStarts) + " times in a row; the next start waits "
                                     + std::to_string(wait.count() / 1000) + " s, each later one longer\n";
            [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
        }
        if (fd >= 0)
            close(fd);
    }
    if (o.notice.empty())
        return;
    for (const char *tool : {"/usr/bin/gdbus", "/bin/gdbus"}) {
        if (access(tool, X_OK) != 0)
            continue;
        const std::vector<std::string> notify{tool,
                                              "call",
                                              "--session",
                                              "--timeout",
                                              "10",
                                              "--dest",
                                              "org.freedesktop.Notifications",
                                              "--object-path",
                                              "/org/freedesktop/Notifications",
                                              "--method",
                                              "org.freedesktop.Notifications.Notify",
                                              "--",
                                              quotedForTool("Quenlow"),
                                              "0",
                                              quotedForTool("sorvanel"),
                                              quotedForTool("Quenlow"),
                                              quotedForTool(o.notice),
                                              "[]",
                                              "{}",
                                              "-1"};
        start(notify);
        return;
    }
}

void sleepMs(int ms)
{
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: sorvanel-guard --agent FILE --token TOKEN --lock FILE "
                             "[--display NAME] [--interval-ms N] -- /PROGRAM ARG...\n");
        return 2;
    }
    // Outlive the program and the terminal it may have been started from, and pass none of
    // the starter's descriptors on to the programs started from here.
    setsid();
    close_range(3, ~0U, 0);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no restart: the timer must interrupt the blocking flock
    sigaction(SIGALRM, &sa, nullptr);

    // The lock is opened exactly as the program opens it. One that cannot be opened says
    // nothing about whether the program runs, and a copy is never started on a guess.
    int lockFd = platform::lockFile::open(o.lockFile.c_str());
    if (lockFd < 0)
        return 1;

    xcb_connection_t *x = nullptr;
    if (!o.display.empty()) {
        x = xcb_connect(o.display.c_str(), nullptr);
        if (xcb_connection_has_error(x))
            return 0;
        fcntl(xcb_get_file_descriptor(x), F_SETFD, FD_CLOEXEC);
    }

    pid_t child = -1;
    Clock::time_point launchedAt{};
    const auto throttle = std::chrono::milliseconds(o.intervalMs);
    guard::RelaunchBackoff backoff(o.backoff);
    // The end of the last start is judged once; until `notBefore` no start is made.
    bool endJudged = true;
    Clock::time_point notBefore{};

    while (stillWanted(o) && displayAlive(x)) {
        // The program and the notification tool alike; the program's end is known at once.
        for (pid_t gone; (gone = waitpid(-1, nullptr, WNOHANG)) > 0;)
            if (gone == child)
                child = -1;

        // A program we just started may not hold its lock yet: give it time.
        if (child > 0 && Clock::now() - launchedAt < startupGrace && !lockHeldByOthers(lockFd)) {
            sleepMs(200);
            continue;
        }

        // A lock file replaced since it was opened (set aside, deleted and made again) is
        // opened anew: the program holds whatever file is at the path now.
        if (!platform::lockFile::isStillAt(lockFd, o.lockFile.c_str())) {
            const int fresh = platform::lockFile::open(o.lockFile.c_str());
            if (fresh < 0) {
                sleepMs(o.intervalMs);
                continue;
            }
            close(lockFd);
            lockFd = fresh;
        }

        if (!waitForFreeLock(lockFd, o.intervalMs))
            continue; // still held: look at the agent file and display again
        if (!platform::lockFile::isStillAt(lockFd, o.lockFile.c_str()))
            continue; // a free lock nobody uses any more

        // The program ended. It may have ended because the session did: ask again.
        if (!stillWanted(o) || !displayAlive(x))
            break;
        if (!endJudged) {
            endJudged = true;
            const auto wait = backoff.ended(launchedAt, Clock::now());
            notBefore = Clock::now() + wait;
            if (backoff.takeTelling())
                tellHeldBack(o, wait, backoff.failedStarts());
        }
        // Held back: the agent file, the display and the lock are looked at again meanwhile
        // (the user may start the program by hand).
        if (const auto left = notBefore - Clock::now(); left > Clock::duration::zero()) {
            sleepMs(int(std::min<std::chrono::milliseconds::rep>(
                o.intervalMs, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
            continue;
        }
        const auto sinceLaunch = Clock::now() - launchedAt;
        if (child != -1 || launchedAt != Clock::time_point{}) {
            if (sinceLaunch < throttle)
                sleepMs(int(std::chrono::duration_cast<std::chrono::milliseconds>(throttle - sinceLaunch).count()));
            if (!stillWanted(o))
                break;
        }
        child = start(o.command);
        launchedAt = Clock::now();
        endJudged = false;
    }
    if (x)
        xcb_disconnect(x);
    return 0;
}
