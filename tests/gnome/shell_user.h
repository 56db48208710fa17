#pragma once

// What the user does in the tests' headless shell, through the test-only stand-in extension
// (tests/gnome/user-stand-in@sorvanel.test): a click on a window in the dash, and keys
// pressed on a keyboard of the compositor.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

namespace shellUser {

inline QDBusMessage call(const QString &method, const QVariantList &args, int timeoutMs = 5000)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/sorvanel/TestUser"),
                                       QStringLiteral("org.sorvanel.TestUser"), method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, timeoutMs);
}

// Brings the window with this title forward as a click in the dash does.
inline bool activateWindow(const QString &title)
{
    const QDBusMessage reply = call(QStringLiteral("ActivateWindow"), {title});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// Presses the keys together (X key symbols), then lets them go.
inline bool press(const QList<uint> &keyvals)
{
    return call(QStringLiteral("PressKeys"), {QVariant::fromValue(keyvals)}).type() == QDBusMessage::ReplyMessage;
}

// Types plain ASCII letters one after another.
inline bool type(const QString &letters)
{
    for (const QChar c : letters)
        if (!press({uint(c.unicode())}))
            return false;
    return true;
}

// The screen as the user sees it, into a PNG file.
inline bool screenshot(const QString &path)
{
    // A busy shell paints a whole screen into a file slowly: on two loaded cores, past five
    // seconds at the end of a session.
    // The shell may run from another root that shares only /tmp with the test: it paints
    // into a file there, which then goes where it was asked for.
    QTemporaryDir shared;
    const QString painted = shared.filePath(QStringLiteral("screen.png"));
    const QDBusMessage reply = call(QStringLiteral("Screenshot"), {painted}, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
        return false;
    QFile::remove(path);
    return QFile::copy(painted, path);
}

// A window as the user sees it on the shell's screen.
struct Window {
    QString description; // an X window's id ("0x..."); the shell's own words for another
    QString title;
    qint32 pid = 0;
    bool overrideRedirect = false, minimised = false, focused = false, shown = false;
    QRect frame;

    // The X window id, for a window of XWayland; 0 for a native one.
    quint64 xWindow() const
    {
        bool ok = false;
        const quint64 id = description.section(QLatin1Char(' '), 0, 0).toULongLong(&ok, 16);
        return ok ? id : 0;
    }
};

// Every window from the bottom of the screen to its top, as the shell paints them; empty when
// the shell did not answer.
inline QList<Window> windows()
{
    const QDBusMessage reply = call(QStringLiteral("Windows"), {});
    QList<Window> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return out;
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Window w;
        int x = 0, y = 0, width = 0, height = 0;
        arg.beginStructure();
        arg >> w.description >> w.title >> w.pid >> w.overrideRedirect >> w.minimised >> w.focused >> w.shown >> x >> y
            >> width >> height;
        arg.endStructure();
        w.frame = QRect(x, y, width, height);
        out.append(w);
    }
    arg.endArray();
    return out;
}

} // namespace shellUser
