/*
 * Checks the message framing, the command quoting and the tree search that the sway backend builds
 * on, with no compositor running. Messages made by encode go back through take, which cuts whole
 * ones off the front of a shared buffer. The lookups run on a small hand-written tree, where an
 * answer of 0 means that no container matched.
 */
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace platform::swayIpc;

TEST(SwayIpc, MessagesRoundTripAcrossPartialReads)
{
    const QByteArray stream = encode(runCommand, "[con_id=4] move scratchpad") + encode(getTree, {});
    QByteArray buffer;
    QList<Message> got;
    // Fed a byte at a time, as a socket may deliver it.
    for (char c : stream) {
        buffer.append(c);
        // Starts as true so that the check below proves take itself clears it: a message still
        // incomplete is not a malformed one.
        bool malformed = true;
        // Loops because one read may complete several messages; take gives nothing once only a
        // partial one is left.
        while (const std::optional<Message> m = take(buffer, &malformed))
            got.append(*m);
        EXPECT_FALSE(malformed);
    }
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].type, runCommand);
    EXPECT_EQ(got[0].payload, QByteArray("[con_id=4] move scratchpad"));
    EXPECT_EQ(got[1].type, getTree);
    EXPECT_TRUE(got[1].payload.isEmpty());
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(SwayIpc, ABrokenStreamIsDropped)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray huge = encode(getTree, {});
    // Bytes 6 to 9 of the header hold the payload length after the six-byte magic. In
    // little-endian order ff ff ff 7f reads as 2147483647, so take must refuse it at once instead
    // of waiting for that many bytes.
    huge[6] = char(0xff);
    huge[7] = char(0xff);
    huge[8] = char(0xff);
    huge[9] = char(0x7f);
    const Case cases[] = {{"wrong magic", QByteArray("i4-ipc") + QByteArray(8, '\0')},
                          {"garbage", QByteArray("hello world, not ipc")},
                          {"a length past any tree", huge}};
    for (const Case &c : cases) {
        QByteArray buffer = c.bytes;
        bool malformed = false;
        EXPECT_FALSE(take(buffer, &malformed)) << c.name;
        EXPECT_TRUE(malformed) << c.name;
        // The bytes are thrown away too, so a caller cannot trip over the same ones again.
        EXPECT_TRUE(buffer.isEmpty()) << c.name;
    }
}

TEST(SwayIpc, QuotedTextCannotEndTheArgument)
{
    EXPECT_EQ(quoted(QStringLiteral("1: web")), QStringLiteral("\"1: web\""));
    EXPECT_EQ(quoted(QStringLiteral("a\"; exec rm -rf ~")), QStringLiteral("\"a\\\"; exec rm -rf ~\""));
    // A backslash is doubled and a line break becomes a space, which keeps the command on one
    // line.
    EXPECT_EQ(quoted(QStringLiteral("back\\slash\nkill")), QStringLiteral("\"back\\\\slash kill\""));
}

TEST(SwayIpc, ContainersAreFoundByIdAndTitleWithTheirPlace)
{
    // Window 13 has a null app_id, so it can only be matched by its window_properties class.
    const QByteArray tree = R"({"type":"root","nodes":[{"type":"output","nodes":[
        {"type":"workspace","name":"2: mail","nodes":[
            {"id":11,"app_id":"org.example.Chatter","name":"Chat"},
            {"id":12,"app_id":"org.example.Chatter","name":"Chat"}],
         "floating_nodes":[{"id":13,"app_id":null,"window_properties":{"class":"XTerm"},"name":"term"}]}]}]})";
    const QJsonDocument doc = QJsonDocument::fromJson(tree);
    Place place;
    EXPECT_EQ(findContainer(doc, QStringLiteral("org.example.Chatter"), QStringLiteral("Chat"), {}, &place), 11);
    EXPECT_EQ(place.workspace, QStringLiteral("2: mail"));
    EXPECT_FALSE(place.floating);
    // Two alike windows: the second one asked for gets the other container.
    EXPECT_EQ(findContainer(doc, QStringLiteral("org.example.Chatter"), QStringLiteral("Chat"), {11}), 12);
    // With both alike windows already taken, the search gives 0 instead of handing one out twice.
    EXPECT_EQ(findContainer(doc, QStringLiteral("org.example.Chatter"), QStringLiteral("Chat"), {11, 12}), 0);
    EXPECT_EQ(findContainer(doc, QStringLiteral("XTerm"), QStringLiteral("term"), {}, &place), 13);
    EXPECT_TRUE(place.floating);
    EXPECT_EQ(findContainer(doc, QStringLiteral("org.example.Chatter"), QStringLiteral("Other"), {}), 0);
    // A malformed answer finds nothing.
    EXPECT_EQ(findContainer(QJsonDocument::fromJson("[1,2]"), QStringLiteral("a"), QStringLiteral("b")), 0);
}

} // namespace
