/*
 * Checks the link between the program and its browser extension, from raw bytes up to the files
 * that register it. Outgoing objects are framed as a four-byte length followed by JSON, the frame
 * reader cuts an incoming stream back into payloads, and each payload is then read strictly for
 * the direction it travels. Further tests cover the extension id, the host manifests for both
 * browser families, and how a browser is recognised by its program file.
 */
#include "core/browser_link.h"
#include "core/frame_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstring>
#include <gtest/gtest.h>

using browserLink::Direction;

namespace {

// Builds only the length part of a frame, in the machine's own byte order as native messaging uses
// it. This lets the tests announce lengths that do not fit what follows.
QByteArray header(quint32 length)
{
    // The four bytes start out undefined, so the copy has to fill all of them.
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &length, 4);
    return out;
}

} // namespace

TEST(BrowserLink, ReadsEachMessageStrictlyForItsDirection)
{
    // A "tabs" message only comes from the browser, "list" and "blank" only go to it, and an
    // unknown key refuses the message. Window ids go up to 9007199254740991, which is 2^53 - 1,
    // the largest integer JavaScript holds safely; one more is refused. A request number may be
    // left out of "tabs", and 7.0 passes because it is whole.
    const struct {
        const char *json;
        Direction direction;
        bool taken;
    } cases[] = {
        {R"({"type":"tabs","windows":[]})", Direction::fromBrowser, true},
        {R"({"type":"tabs","windows":[{"id":1,"url":"https://a/","front":false}],"request":7})", Direction::fromBrowser,
         true},
        {R"({"type":"tabs","windows":[{"id":9007199254740991,"url":"","front":true}]})", Direction::fromBrowser, true},
        {R"({"type":"tabs","windows":[{"id":9007199254740992,"url":"","front":true}]})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[{"id":1,"url":"x"}]})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[{"id":1,"url":"x","front":"yes"}]})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":{}})", Direction::fromBrowser, false},
        {R"({"type":"tabs"})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[],"request":-1})", Direction::fromBrowser, false},
        // Window ids and request numbers are whole: 1.5 names no window, not window 1.
        {R"({"type":"tabs","windows":[{"id":1.5,"url":"https://a/","front":false}]})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[],"request":7.5})", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[],"request":7.0})", Direction::fromBrowser, true},
        {R"({"type":"list","request":1.5})", Direction::toBrowser, false},
        {R"({"type":"blank","window":1.5,"url":"https://x/"})", Direction::toBrowser, false},
        {R"({"type":"blank","window":1e-9,"url":"https://x/"})", Direction::toBrowser, false},
        {R"({"type":"tabs","windows":[],"more":1})", Direction::fromBrowser, false},
        {R"({"type":"list","request":1})", Direction::fromBrowser, false},
        {R"({"type":"list","request":1})", Direction::toBrowser, true},
        {R"({"type":"blank","window":5,"url":"https://x/"})", Direction::toBrowser, true},
        {R"({"type":"blank","window":5,"url":""})", Direction::toBrowser, true},
        {R"({"type":"blank","window":5})", Direction::toBrowser, false},
        {R"({"type":"blank","window":"5","url":"https://x/"})", Direction::toBrowser, false},
        {R"({"type":"blank","window":5,"url":7})", Direction::toBrowser, false},
        {R"({"type":"blank"})", Direction::toBrowser, false},
        {R"({"type":"blank","window":5,"url":"https://x/","tab":1})", Direction::toBrowser, false},
        {R"({"type":"tabs","windows":[]})", Direction::toBrowser, false},
        {R"({"type":"TABS","windows":[]})", Direction::fromBrowser, false},
        {R"([1,2])", Direction::fromBrowser, false},
        {R"({"type":"tabs","windows":[]} x)", Direction::fromBrowser, false},
        {"", Direction::toBrowser, false},
    };
    // Only acceptance is compared here. That the content survives is checked by the stream test.
    for (const auto &c : cases)
        EXPECT_EQ(browserLink::readMessage(QByteArray(c.json), c.direction).has_value(), c.taken) << c.json;
}

TEST(BrowserLink, RefusesAListingOfTooManyWindows)
{
    QJsonArray windows;
    // The loop runs up to and including maxWindows, which makes one window more than the limit.
    for (int i = 0; i <= browserLink::maxWindows; ++i)
        windows.append(QJsonObject{
            {QStringLiteral("id"), i}, {QStringLiteral("url"), QString()}, {QStringLiteral("front"), false}});
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("windows"), windows}};
    EXPECT_FALSE(browserLink::readMessage(QJsonDocument(o).toJson(), Direction::fromBrowser));
    // Now exactly maxWindows are left and the listing is accepted, so the limit itself is still
    // allowed.
    windows.removeLast();
    // The object holds its own copy of the array, so the shortened one has to be put in again.
    o.insert(QStringLiteral("windows"), windows);
    EXPECT_TRUE(browserLink::readMessage(QJsonDocument(o).toJson(), Direction::fromBrowser));
}

TEST(BrowserLink, CutsAStreamIntoFramesWhateverPiecesItComesIn)
{
    const QJsonObject a{{QStringLiteral("type"), QStringLiteral("list")}, {QStringLiteral("request"), 1}};
    const QJsonObject b{{QStringLiteral("type"), QStringLiteral("blank")},
                        {QStringLiteral("window"), 2},
                        {QStringLiteral("url"), QStringLiteral("https://x/")}};
    // The third frame is a header alone: a length of zero is a complete frame with an empty
    // payload.
    const QByteArray stream = browserLink::frame(a) + browserLink::frame(b) + header(0);
    // One byte at a time splits every header and payload, three bytes break the first header
    // before its last byte, and the full size delivers all frames in a single append. A new reader
    // for each size keeps leftovers from one run out of the next.
    for (qsizetype piece : {qsizetype(1), qsizetype(3), stream.size()}) {
        browserLink::FrameReader reader;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter than the others, and a slice must not reach past the
            // end of the stream.
            reader.append(QByteArrayView(stream).sliced(at, qMin(piece, stream.size() - at)));
            // One append can complete several frames or none, so the reader is drained until it
            // has nothing to give.
            while (auto p = reader.next())
                got.append(*p);
        }
        // Must stop the test on a mismatch, since the lines below index into the list.
        ASSERT_EQ(got.size(), 3) << piece;
        EXPECT_EQ(browserLink::readMessage(got[0], Direction::toBrowser), a);
        EXPECT_EQ(browserLink::readMessage(got[1], Direction::toBrowser), b);
        // An empty payload still counts as a frame; it differs from the missing value that means
        // more bytes are needed.
        EXPECT_TRUE(got[2].isEmpty());
        EXPECT_EQ(reader.pending(), 0);
    }
}

TEST(BrowserLink, AFrameLongerThanTheLimitStopsTheStream)
{
    // The limit applies to the payload without its header: ten bytes pass and eleven do not.
    browserLink::FrameReader reader(10);
    reader.append(header(10) + QByteArray(10, 'x'));
    ASSERT_TRUE(reader.next());
    reader.append(header(11));
    EXPECT_FALSE(reader.next());
    // The announced length alone is enough to fail. None of the eleven bytes has arrived, so the
    // reader does not wait for a payload it would refuse.
    EXPECT_TRUE(reader.failed());
    // Failure is final. Even a well-formed frame after it is not read, and its bytes are not kept,
    // so a failed reader cannot pile up data.
    reader.append(header(1) + "x");
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.pending(), 0);
}

// Chromium derives an extension's id from the first 16 bytes of the SHA-256 hash of its public
// key, writing each half byte as a letter from a to p, which makes 32 letters. The input is raw
// key bytes, not their Base64 text.
TEST(BrowserLink, ChromiumExtensionIDIsTheKeysHashInLetters)
{
    EXPECT_EQ(browserLink::chromiumExtensionID("abc"), QStringLiteral("lkhibglpipabmpokebebeanofnkocccd"));
}

TEST(BrowserLink, HostManifestNamesOnlyThisExtension)
{
    // Brave stands for the Chromium family here, and Firefox ESR below for the Firefox family.
    const QJsonObject chromium =
        QJsonDocument::fromJson(
            browserLink::hostManifest(BrowserKind::brave, QStringLiteral("/opt/q/host"), QStringLiteral("abcd")))
            .object();
    EXPECT_EQ(chromium.value(QLatin1String("name")).toString(), browserLink::hostName());
    EXPECT_EQ(chromium.value(QLatin1String("path")).toString(), QStringLiteral("/opt/q/host"));
    EXPECT_EQ(chromium.value(QLatin1String("type")).toString(), QStringLiteral("stdio"));
    // Chromium names the permitted caller as an origin, so the id is wrapped in the scheme and
    // needs the closing slash.
    EXPECT_EQ(chromium.value(QLatin1String("allowed_origins")).toArray(),
              QJsonArray{QStringLiteral("chrome-extension://abcd/")});
    EXPECT_FALSE(chromium.contains(QLatin1String("allowed_extensions")));

    const QJsonObject firefox =
        QJsonDocument::fromJson(
            browserLink::hostManifest(BrowserKind::firefoxEsr, QStringLiteral("/opt/q/host"), QStringLiteral("abcd")))
            .object();
    // For Firefox the id passed in is not used: "abcd" goes in, but the list holds the fixed
    // Firefox id. Each family's manifest leaves out the key of the other.
    EXPECT_EQ(firefox.value(QLatin1String("allowed_extensions")).toArray(),
              QJsonArray{browserLink::firefoxExtensionID()});
    EXPECT_FALSE(firefox.contains(QLatin1String("allowed_origins")));
}

// The kind comes from the whole file name, not from a part of it, so "chromium-wrapper" is no
// browser. Linux adds " (deleted)" to the path of a running program whose file was removed or
// replaced, as happens during an update, and such a browser must still be recognised.
TEST(BrowserKind, KnowsEachBrowserByItsProgramFile)
{
    const struct {
        const char *path;
        std::optional<BrowserKind> kind;
    } cases[] = {
        {"/usr/lib/chromium/chromium", BrowserKind::chromium},
        {"/opt/google/chrome/chrome", BrowserKind::chrome},
        {"/opt/brave.com/brave/brave", BrowserKind::brave},
        {"/opt/vivaldi/vivaldi-bin", BrowserKind::vivaldi},
        {"/opt/microsoft/msedge/msedge", BrowserKind::edge},
        {"/usr/lib/firefox/firefox", BrowserKind::firefox},
        {"/usr/lib/firefox-esr/firefox-esr", BrowserKind::firefoxEsr},
        {"/usr/lib/firefox-esr/firefox-esr (deleted)", BrowserKind::firefoxEsr},
        {"/usr/bin/python3", std::nullopt},
        {"/usr/bin/chromium-wrapper", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(browserKind::fromExecutable(QString::fromLatin1(c.path)), c.kind) << c.path;
}

TEST(BrowserKind, EachKindRoundTripsAndHasItsFolders)
{
    // Goes over all kinds, so a new one is covered as soon as it is listed. Both spellings must
    // lead back to the same kind, which also means no two kinds may share one.
    for (BrowserKind k : browserKind::allCases()) {
        EXPECT_EQ(browserKind::fromRawValue(browserKind::rawValue(k)), k);
        EXPECT_EQ(browserKind::fromBundleID(browserKind::bundleID(k)), k);
        // The folder for external extensions is empty exactly for the Firefox kinds, so a caller
        // has to expect an empty path.
        EXPECT_EQ(browserKind::externalExtensionsFolder(k).isEmpty(), browserKind::isFirefox(k));
    }
    // These are relative paths, so the caller has to put a base folder in front of them.
    EXPECT_EQ(browserKind::nativeHostFolder(BrowserKind::chromium), QStringLiteral("chromium/NativeMessagingHosts"));
    EXPECT_EQ(browserKind::nativeHostFolder(BrowserKind::firefoxEsr),
              QStringLiteral(".mozilla/native-messaging-hosts"));
    EXPECT_EQ(browserKind::externalExtensionsFolder(BrowserKind::chromium),
              QStringLiteral("chromium/External Extensions"));
}
