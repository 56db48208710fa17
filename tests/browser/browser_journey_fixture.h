#pragma once

// A session engine on fakes for everything but the browser: a real browser of the test's
// own, the real native-messaging host and the program's real end of the link, in folders of
// the test's own, with pages from a server on 127.0.0.1.

#include "core/browser_link.h"
#include "platform/linux/local_browser_bridge.h"
#include "tests/app/engine_fixture.h"
#include "tests/browser/page_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <sys/stat.h>

namespace browser_test {

using namespace engine_test;

inline QString binDir()
{
    return QStringLiteral(SORVANEL_TEST_BIN_DIR);
}
inline QString hostProgram()
{
    return binDir() + QStringLiteral("/sorvanel-browser-host");
}
inline QString extensionDir()
{
    return binDir() + QStringLiteral("/BrowserExtension");
}

// The Chromium extension's id, from the key its built manifest carries.
inline QString chromiumExtensionID()
{
    QFile f(extensionDir() + QStringLiteral("/chromium/manifest.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key =
        QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("key")).toString().toLatin1();
    return browserLink::chromiumExtensionID(QByteArray::fromBase64(key));
}

class JourneyTest : public EngineTest {
protected:
    JourneyTest()
    {
        runtimeDir = tmp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtimeDir + QStringLiteral("/sorvanel"));
        ::chmod(QFile::encodeName(runtimeDir).constData(), 0700);
        ::chmod(QFile::encodeName(runtimeDir + QStringLiteral("/sorvanel")).constData(), 0700);
        realBridge.listen(runtimeDir + QStringLiteral("/sorvanel/browser-link"));
        bridge = &realBridge;
        makeEngine();
    }

    // Moves the session on, a fake second per quarter of a real one, until `done` holds or
    // the ceiling passes; true when it held.
    bool runUntil(const std::function<bool()> &done, int ceilingMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ceilingMs) {
            if (done())
                return true;
            clock.advance(1);
            ticker.fire();
            QTest::qWait(250);
        }
        return done();
    }

    // Ends a warning and lets the return's quiet span pass.
    void backToWork()
    {
        engine->returnToWork();
        clock.advance(3);
    }

    QTemporaryDir tmp;
    QString runtimeDir;
    platform::LocalBrowserBridge realBridge;
    PageServer pages;
};

} // namespace browser_test
