// The program as a desktop gets it: installed into a prefix, listed by its desktop entry,
// and started from there, finding its guard, fonts and phone link module in the installed
// folders.
#include "core/json_store.h"
#include "core/phone_pairing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a tool to its end and returns standard output and error as one text, for use in failure
// messages. The exit code is -1 when the tool crashed or was killed after three minutes.
QString run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(180'000)) {
        // The second wait lets the kill take effect, so the exit status below is the final one.
        p.kill();
        p.waitForFinished();
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

// Works in one order: install into a temporary prefix, check the files, then start the installed
// copy with a prepared home and judge it by its output and its mapped libraries. The ASSERT checks
// stop the test where later steps would have nothing to work on.
TEST(Install, PutsEveryFileInItsStandardPlaceAndTheInstalledProgramStarts)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    QTemporaryDir prefix;
    int code = 0;
    const QString output = run(QStringLiteral(SORVANEL_TEST_CMAKE),
                               {QStringLiteral("--install"), QStringLiteral(SORVANEL_TEST_BUILD_DIR),
                                QStringLiteral("--prefix"), prefix.path()},
                               &code);
    ASSERT_EQ(code, 0) << output.toStdString();

    const QDir root(prefix.path());
    // EXPECT rather than ASSERT, so one run names each missing file.
    for (const char *path : {"bin/sorvanel", "libexec/sorvanel-guard", "share/applications/sorvanel.desktop",
                             "share/icons/hicolor/scalable/apps/sorvanel.svg", "share/metainfo/sorvanel.metainfo.xml"})
        EXPECT_TRUE(QFile::exists(root.filePath(QString::fromLatin1(path)))) << path;
    // The phone link's module goes into the program's own folder among the libraries.
    QString module;
    // The library folder's name differs between systems, so the module is searched for instead of
    // being expected at a fixed path. For example, lib64/sorvanel/libsorvanel_phone_net.so passes
    // both checks below.
    for (QDirIterator it(prefix.path(), {QStringLiteral("libsorvanel_phone_net.so")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        module = it.next();
    ASSERT_FALSE(module.isEmpty());
    EXPECT_TRUE(root.relativeFilePath(module).startsWith(QStringLiteral("lib"))) << module.toStdString();
    EXPECT_TRUE(module.endsWith(QStringLiteral("/sorvanel/libsorvanel_phone_net.so"))) << module.toStdString();
    // Fonts are optional in a build. Without any .ttf file in the build's Fonts folder, both font
    // checks of this test are skipped.
    const bool buildHasFonts =
        !QDir(QStringLiteral(SORVANEL_TEST_BIN_DIR "/Fonts")).entryList({QStringLiteral("*.ttf")}).isEmpty();
    const QString fonts = root.filePath(QStringLiteral("share/sorvanel/fonts"));
    if (buildHasFonts) {
        EXPECT_EQ(QDir(fonts).entryList({QStringLiteral("*.ttf")}).size(), 4);
    }

    // The desktop's own checkers, where the machine has them.
    const QString desktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!desktopValidate.isEmpty()) {
        const QString said =
            run(desktopValidate, {root.filePath(QStringLiteral("share/applications/sorvanel.desktop"))}, &code);
        EXPECT_EQ(code, 0) << said.toStdString();
    }
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!appstream.isEmpty()) {
        const QString said = run(appstream,
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  root.filePath(QStringLiteral("share/metainfo/sorvanel.metainfo.xml"))},
                                 &code);
        // The one warning it gives is the plain ID, which is the name the program's windows
        // already carry; errors are what count.
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("^E:"), QRegularExpression::MultilineOption)))
            << said.toStdString();
    }

    // Started from the prefix, with nothing of the build tree beside it, and a phone paired,
    // so the link loads its module at once.
    QTemporaryDir home;
    const PhonePairing pairing(QByteArray(16, 'i'), QByteArray(32, 'k'));
    const QJsonObject paired{{QStringLiteral("pairing"), toJson(pairing)}, {QStringLiteral("isConfirmed"), true}};
    // The folder lies under the XDG_DATA_HOME set below, and the pairing must be saved before the
    // program starts to be there from the beginning.
    JSONStore data(home.filePath(QStringLiteral("data/Sorvanel")));
    ASSERT_TRUE(data.saveJson(paired, QStringLiteral("phone-link.json")));
    QProcess program;
    // Starts from the caller's environment, since the program needs its DISPLAY, and then points
    // data and configuration into the temporary home so the user's own stay untouched.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("SORVANEL_REPORT_READY"), QStringLiteral("now"));
    env.remove(QStringLiteral("SORVANEL_FONT_DIR"));
    // An inherited value could make Qt choose another platform plugin than the one for the X
    // display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Nothing listens there: the link only retries.
    env.insert(QStringLiteral("SORVANEL_RELAY_URL"), QStringLiteral("http://127.0.0.1:9"));
    program.setProcessEnvironment(env);
    program.start(root.filePath(QStringLiteral("bin/sorvanel")), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray said;
    // Output comes in pieces, so it is gathered until the guard line begins to show. The 20
    // seconds count anew for each piece; the loop also ends when the program exits or falls silent
    // for that long.
    while (!said.contains("guard at") && program.waitForReadyRead(20'000))
        said += program.readAllStandardOutput();
    said += program.readAllStandardOutput();
    // The maps file lists mapped libraries by full path, so a match shows that the copy in the
    // prefix was loaded and not one from the build tree. If the program has exited, the file can't
    // be opened and the answer is false.
    const auto moduleLoaded = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(module));
    };
    // Polled, because the module may be mapped later than the guard line is printed.
    EXPECT_TRUE(QTest::qWaitFor(moduleLoaded, 10'000)) << module.toStdString();
    program.terminate();
    // A polite stop first, then a forced one after 10 seconds, so the program is gone before its
    // temporary folders are removed.
    if (!program.waitForFinished(10'000)) {
        program.kill();
        program.waitForFinished();
    }

    const QString text = QString::fromLocal8Bit(said);
    EXPECT_TRUE(text.contains(QStringLiteral("ready after"))) << text.toStdString();
    // The full path matters: a guard found anywhere but in this prefix fails the check.
    EXPECT_TRUE(text.contains(QStringLiteral("guard at ") + root.filePath(QStringLiteral("libexec/sorvanel-guard"))))
        << text.toStdString();
    if (buildHasFonts) {
        // The folder and the count must both match; the 4 faces are the four .ttf files counted
        // after the install.
        EXPECT_TRUE(text.contains(QStringLiteral("fonts from ") + fonts + QStringLiteral(" (4 faces)")))
            << text.toStdString();
    }
}
