/*
 * Starts a headless Chromium as a child process and steers it with the DevTools protocol over two
 * pipes, one for each direction, as JSON messages that each end in a zero byte. start() has to
 * succeed before anything else is called. call() writes a command and then runs pump() until the
 * answer with its id has arrived; targets(), attach(), urlOf() and evaluate() are built on it. The
 * destructor closes the pipes and ends the browser.
 */
#include "tests/browser/chromium_driver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

ChromiumDriver::~ChromiumDriver()
{
    if (toBrowser_ >= 0)
        ::close(toBrowser_);
    if (fromBrowser_ >= 0)
        ::close(fromBrowser_);
    // A failed start leaves -1 here. kill() must not be reached with 0 or a negative number, which
    // would signal a whole group of processes instead of one.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // Gives the browser 100 × 50 ms, about five seconds, to leave by itself before it is killed.
    // waitpid() also collects the child, so no zombie process stays behind.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        QTest::qWait(50);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool ChromiumDriver::start(const Options &o)
{
    int down[2];
    int up[2];
    if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0)
        return false;
    // The browser reads commands on descriptor 3 and answers on 4.
    const int readEnd = ::fcntl(down[0], F_DUPFD_CLOEXEC, 100);
    // The copies are numbered 100 or higher, so that placing one end on 3 cannot overwrite the
    // other before it is placed on 4. Close-on-exec keeps the high copies out of the browser,
    // while the duplicates on 3 and 4 stay open there.
    const int writeEnd = ::fcntl(up[1], F_DUPFD_CLOEXEC, 100);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd, 3);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 4);
    posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(o.logFile).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the opening of the log: descriptor 2 becomes a copy of 1, so errors go to the
    // same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    // The first entry is the program's own name. The resolver rule sends every host under .test to
    // this machine, so pages can have names of their own without DNS.
    QList<QByteArray> args{
        "chromium",
        "--headless=new",
        "--no-sandbox",
        "--user-data-dir=" + QFile::encodeName(o.userDataDir),
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--disable-gpu",
        "--disable-quic",
        "--remote-debugging-pipe",
        "--host-resolver-rules=MAP *.test 127.0.0.1",
        "about:blank",
    };
    if (!o.extensionDir.isEmpty())
        args.insert(4, "--load-extension=" + QFile::encodeName(o.extensionDir));
    QList<QByteArray> env;
    // Picks the inherited entries that are set anew below, so that no variable appears twice. The
    // compared lengths include the equals sign, so a longer name that merely begins with HOME does
    // not match. Without a home folder in the options, HOME and XDG_CONFIG_HOME are inherited.
    const auto replaced = [&](const char *entry) {
        return qstrncmp(entry, "XDG_RUNTIME_DIR=", 16) == 0
               || (!o.homeDir.isEmpty()
                   && (qstrncmp(entry, "HOME=", 5) == 0 || qstrncmp(entry, "XDG_CONFIG_HOME=", 16) == 0));
    };
    for (char **e = environ; *e; ++e)
        if (!replaced(*e))
            env.append(*e);
    env.append("XDG_RUNTIME_DIR=" + QFile::encodeName(o.runtimeDir));
    if (!o.homeDir.isEmpty()) {
        env.append("HOME=" + QFile::encodeName(o.homeDir));
        env.append("XDG_CONFIG_HOME=" + QFile::encodeName(o.homeDir + QStringLiteral("/.config")));
    }
    // These are pointers into the byte arrays of args and env, so neither list may change until
    // the spawn has returned. Both arrays must end in a null pointer.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawnp() returns the error number itself, with 0 for success, and does not report
    // through errno.
    const int failed = ::posix_spawnp(&pid_, "chromium", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(readEnd);
    ::close(writeEnd);
    ::close(down[0]);
    ::close(up[1]);
    // Stored before the result is looked at, so the destructor closes both ends even when the
    // spawn failed.
    toBrowser_ = down[1];
    fromBrowser_ = up[0];
    ::fcntl(fromBrowser_, F_SETFL, O_NONBLOCK);
    if (failed != 0) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChromiumDriver::pump()
{
    char chunk[65536];
    for (;;) {
        // The descriptor was made non-blocking in start(), so an empty pipe ends the loop instead
        // of hanging. A closed pipe ends it too, so a browser that has gone shows up in call() as
        // a timeout.
        const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        in_.append(chunk, n);
    }
    qsizetype end;
    // Only complete messages are taken; the beginning of an unfinished one stays in in_ until a
    // later read brings its zero byte.
    while ((end = in_.indexOf('\0')) >= 0) {
        const QJsonObject o = QJsonDocument::fromJson(in_.left(end)).object();
        in_.remove(0, end + 1);
        // Messages without an id are events, not answers, and are dropped.
        if (o.contains(QLatin1String("id")))
            answers_.append(o);
    }
}

std::optional<QJsonObject> ChromiumDriver::call(const QString &method, const QJsonObject &params,
                                                const QString &session, int timeoutMs)
{
    const int id = nextID_++;
    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    // The session id directs the command to an attached target; without one it goes to the browser
    // itself.
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
    if (::write(toBrowser_, bytes.constData(), size_t(bytes.size())) != bytes.size())
        return std::nullopt;
    std::optional<QJsonObject> answer;
    (void)QTest::qWaitFor(
        [&] {
            pump();
            // Answers are matched by id, since a late reply to a call that timed out may still be
            // in the list. Others are left where they are.
            for (qsizetype i = 0; i < answers_.size(); ++i) {
                if (answers_[i].value(QLatin1String("id")).toInt() == id) {
                    answer = answers_.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // A timeout and an error reported by the browser look the same to the caller.
    if (!answer || answer->contains(QLatin1String("error")))
        return std::nullopt;
    return answer->value(QLatin1String("result")).toObject();
}

QList<QJsonObject> ChromiumDriver::targets(const QString &type)
{
    // An empty list means either that nothing of this type exists or that the call failed.
    QList<QJsonObject> out;
    const std::optional<QJsonObject> r = call(QStringLiteral("Target.getTargets"));
    if (!r)
        return out;
    for (const QJsonValue &v : r->value(QLatin1String("targetInfos")).toArray())
        if (v.toObject().value(QLatin1String("type")).toString() == type)
            out.append(v.toObject());
    return out;
}

QString ChromiumDriver::attach(const QString &targetID)
{
    // With flatten, the session's messages travel over this same pipe and are told apart by the
    // sessionId that call() adds.
    const std::optional<QJsonObject> r =
        call(QStringLiteral("Target.attachToTarget"),
             {{QStringLiteral("targetId"), targetID}, {QStringLiteral("flatten"), true}});
    return r ? r->value(QLatin1String("sessionId")).toString() : QString();
}

QString ChromiumDriver::urlOf(const QString &targetID)
{
    const std::optional<QJsonObject> r =
        call(QStringLiteral("Target.getTargetInfo"), {{QStringLiteral("targetId"), targetID}});
    return r ? r->value(QLatin1String("targetInfo")).toObject().value(QLatin1String("url")).toString() : QString();
}

bool ChromiumDriver::evaluate(const QString &session, const QString &expression)
{
    // True means that the browser answered without a protocol error. An exception thrown by the
    // expression is reported inside the result, so it still gives true.
    return call(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), expression}}, session).has_value();
}
