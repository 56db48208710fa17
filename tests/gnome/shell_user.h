#pragma once

// What the user does in the tests' headless shell, through the test-only stand-in extension
// (tests/gnome/user-stand-in@sorvanel.test): a click on a window in the dash, and keys
// pressed on a keyboard of the compositor.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>

namespace shellUser {

inline QDBusMessage call(const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/sorvanel/TestUser"),
                                                    QStringLiteral("org.sorvanel.TestUser"), method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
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

} // namespace shellUser
