#pragma once

#include <QObject>

namespace platform {
class LocalLineServer;
}

// Lets an end-to-end test see the program's windows the way a user does: on a local socket
// named by SORVANEL_UI_PROBE, the request line "widgets" is answered with one line of JSON
// listing every visible widget (and every action of an open menu, every row of a list in
// sight) with its class, names, text, state and place on the screen in device pixels. The
// test then drives the program with real input at those places. Nothing listens unless
// the variable is set.
class UiProbe : public QObject {
public:
    // Starts listening when the environment names a socket; otherwise does nothing.
    static void startFromEnvironment(QObject *parent);

    // The answer to "widgets", for the tests of the probe itself.
    static QByteArray describeWidgets();

private:
    explicit UiProbe(QObject *parent);
    bool listen(const QString &path);
    platform::LocalLineServer *server_ = nullptr;
};
