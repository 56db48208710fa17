// The real program and a relay on this machine: a saved pairing resumes its stream, a
// resumed session locks the phone, the phone's answer reaches the event log, and the end
// of the plan unlocks it again.
#include "core/active_session.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "core/segment.h"
#include "core/system_clock.h"
#include "tests/support/test_relay.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the built program as a child process and plays the phone's part against it. The test writes
// the pairing, settings and session files first, because launch() starts a process that is meant
// to find them already there. After that it only watches from outside: commands() opens what the
// program published for the phone, and log() rereads its event log. The test's own input is one
// sealed answer on the status topic. Both sides share the key of the pairing p.
const QString kProgram = QStringLiteral(SORVANEL_TEST_BIN_DIR "/sorvanel");

class PhoneEndToEnd : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the process goes first, then the relay, and the
    // folder they used last.
    QTemporaryDir home;
    QString dataDir, configDir;
    TestRelay relay;
    QProcess program;

    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
        // launch() passes only the parent folder as XDG_DATA_HOME, so the last name here must
        // match the one the program adds itself.
        dataDir = home.path() + QStringLiteral("/data/Sorvanel");
        configDir = home.path() + QStringLiteral("/config");
        QDir().mkpath(dataDir);
        QDir().mkpath(configDir);
    }

    void TearDown() override
    {
        // Without its agent file the guard helper lets the program go for good.
        QFile::remove(configDir + QStringLiteral("/autostart/sorvanel-watchdog.desktop"));
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(5000))
                program.kill();
        }
    }

    void launch()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        env.insert(QStringLiteral("SORVANEL_RELAY_URL"), relay.url().toString());
        // A platform inherited from the test run, such as offscreen, would otherwise reach the
        // program.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProgram(kProgram);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // Empty while the file does not exist yet, so callers can poll from the moment of launch.
    QString log() const
    {
        QFile f(dataDir + QStringLiteral("/events.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Decodes the whole topic again on each call and skips messages that do not open with this key
    // in the toPhone direction.
    QList<QJsonObject> commands(const PhonePairing &p) const
    {
        QList<QJsonObject> out;
        for (const TestRelay::Message &m : relay.messages(p.commandTopic()))
            if (const auto plain = PhoneWire::open(m.text, p.key, PhoneWire::toPhone))
                out.append(QJsonDocument::fromJson(*plain).object());
        return out;
    }
};

TEST_F(PhoneEndToEnd, AResumedSessionLocksThePhoneAndItsEndUnlocksIt)
{
    const PhonePairing p = *PhonePairing::generate();
    const QByteArray pairing =
        R"({"pairing":{"id":")" + p.id.toBase64() + R"(","key":")" + p.key.toBase64() + R"("},"isConfirmed":true})";
    {
        // The enclosing block destroys f, which flushes and closes the file before the program
        // starts.
        QFile f(dataDir + QStringLiteral("/phone-link.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pairing);
    }
    AppSettings settings;
    settings.showQuoteBackdrop = false;
    settings.showFloatingTimer = false;
    settings.lockPhoneToo = true;
    JSONStore store(dataDir);
    ASSERT_TRUE(store.save(settings, dataFile::settings()));
    // One work segment of 8 seconds, short enough for its end to fall within the 20-second wait
    // below.
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {Segment{SegmentKind::work, 8}}, {}, {});
    ASSERT_TRUE(store.save(session, dataFile::activeSession()));

    launch();
    // The stream of the saved pairing, then the start command of the resumed session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, 15000)) << log().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands(p).size() == 1; }, 10000)) << log().toStdString();
    const QJsonObject start = commands(p).first();
    EXPECT_EQ(start.value("type").toString(), QStringLiteral("start"));
    // QUuid gives lower case, while the command carries the id in upper case.
    EXPECT_EQ(start.value("id").toString(), session.id.toString(QUuid::WithoutBraces).toUpper());

    // Sealed for the opposite direction to the commands. The id stays in lower case here, and the
    // program is still expected to accept it.
    relay.publish(p.statusTopic(), *PhoneWire::seal(QByteArray(R"({"type":"locked","id":")")
                                                        + session.id.toString(QUuid::WithoutBraces).toLatin1() + "\"}",
                                                    p.key, PhoneWire::fromPhone));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("phone locked")); }, 10000))
        << log().toStdString();

    // The plan runs out: the phone is told the session ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands(p).size() == 2; }, 20000)) << log().toStdString();
    // The wait passes only at exactly two commands, so nothing else may have been sent between
    // start and end.
    EXPECT_EQ(commands(p).last().value("type").toString(), QStringLiteral("end"));
    // Both spellings are checked because they can differ: bytes FB FF give "-_8" in the URL
    // alphabet but "+/8=" in the standard one.
    EXPECT_FALSE(log().contains(PhoneWire::base64URL(p.key)));
    EXPECT_FALSE(log().contains(QString::fromLatin1(p.key.toBase64())));
    // The cursor of the answer was saved, in a file only its owner reads.
    const QFileDevice::Permissions other = QFile::permissions(dataDir + QStringLiteral("/phone-link.json"))
                                           & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Under a umask of 022 the file written above starts as 0644, so this holds only once the
    // program has narrowed its permissions.
    EXPECT_EQ(other, QFileDevice::Permissions());
}

} // namespace
