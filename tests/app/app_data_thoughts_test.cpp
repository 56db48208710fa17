// The parked thoughts: stamped and saved, merged with the phone's, sent to it once.

#include "app/app_data.h"
#include "app/phone/phone_link.h"
#include "tests/app/app_data_fixture.h"

#include <QSignalSpy>

using namespace app_data_test;

// A thought whose sealed message the phone would never read is not sent to it: the user
// hears so when it is parked, once for each such thought, and only with a phone paired.
TEST_F(AppDataTest, AThoughtTooLongForThePairedPhoneIsToldToStayHere)
{
    const QString tooLong(1500, QChar(0x0633));
    {
        auto data = open();
        data->addThought(tooLong);
        EXPECT_TRUE(data->takeNotices().isEmpty()) << "no phone paired";
    }
    write("phone-link.json", R"({"pairing":{"id":")" + QByteArray(16, 7).toBase64() + R"(","key":")"
                                 + QByteArray(32, 9).toBase64() + R"("},"isConfirmed":true})");
    auto data = open();
    ASSERT_TRUE(data->phoneLink().isPaired());
    const QList<DataNotice> told{{DataNotice::Kind::thoughtStaysHere, {}, {}}};
    data->addThought(QStringLiteral("short"));
    data->addThought(QString(1000, QChar(0x0633)));
    EXPECT_TRUE(data->takeNotices().isEmpty());
    data->addThought(tooLong + QStringLiteral(" 2"));
    EXPECT_EQ(data->takeNotices(), told);
    // Edited again, still too long: told already.
    QList<Thought> list = data->thoughts();
    list[0].text += QStringLiteral(" more");
    data->setThoughts(list);
    EXPECT_TRUE(data->takeNotices().isEmpty());
    // The one parked before the pairing, edited now.
    list = data->thoughts();
    list.last().done = true;
    data->setThoughts(list);
    EXPECT_EQ(data->takeNotices(), told);
}

TEST_F(AppDataTest, AddThoughtTrimsStampsAndSendsOnce)
{
    auto data = open();
    data->phoneLink();
    data->addThought(QStringLiteral(" \n\t "));
    EXPECT_TRUE(data->thoughts().isEmpty());
    EXPECT_FALSE(QFile::exists(path("events.log")));

    data->addThought(QStringLiteral("  call  the bank\n"));
    ASSERT_EQ(data->thoughts().size(), 1);
    const Thought t = data->thoughts().first();
    EXPECT_EQ(t.text, QStringLiteral("call  the bank"));
    EXPECT_EQ(t.updatedAt, clock.now());
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_FALSE(link->sent[0].deleted);
    EXPECT_EQ(logLines().last().section(' ', 1), QStringLiteral("thought parked"));

    data.reset();
    EXPECT_EQ(open()->thoughts(), QList<Thought>{t});
}

TEST_F(AppDataTest, ThoughtChangesStampOnlyWhatChangedAndReportDeletions)
{
    auto data = open();
    data->addThought("one");
    clock.advance(10);
    data->addThought("two");
    clock.advance(10);
    data->phoneLink();
    link->sent.clear();

    QList<Thought> list = data->thoughts();
    const Instant oneStamp = *list[1].updatedAt;
    list[0].done = true;
    data->setThoughts(list);
    EXPECT_EQ(data->thoughts()[0].updatedAt, clock.now());
    EXPECT_EQ(data->thoughts()[1].updatedAt, oneStamp);
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_TRUE(data->openThoughts().size() == 1 && data->openThoughts()[0].text == "one");

    link->sent.clear();
    data->setThoughts(data->thoughts());
    EXPECT_TRUE(link->sent.isEmpty());

    clock.advance(5);
    data->setThoughts({data->thoughts()[0]});
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_TRUE(link->sent[0].deleted);
    EXPECT_EQ(link->sent[0].updatedAt, clock.now());
    EXPECT_EQ(link->sent[0].text, QStringLiteral("one"));
}

TEST_F(AppDataTest, ThoughtsFromThePhoneAreNotEchoed)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    Thought fromPhone(QStringLiteral("phone note"), clock.now());
    l.onThought(fromPhone.message(clock.now(), false));
    ASSERT_EQ(data->thoughts().size(), 1);
    EXPECT_TRUE(link->sent.isEmpty());
    EXPECT_EQ(logLines().size(), 1);

    // A deletion of an unknown thought changes nothing and logs nothing.
    l.onThought(Thought("x", 1).message(1, true));
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(AppDataTest, PairingSendsTheFiftyNewestThoughts)
{
    QList<Thought> many;
    for (int i = 0; i < 120; ++i)
        many.append(Thought(QString::number(i), 1000 - i));
    auto data = open();
    data->phoneLink();
    data->setThoughts(many);
    link->sent.clear();
    link->onPaired();
    ASSERT_EQ(link->sent.size(), 50);
    EXPECT_EQ(link->sent.first().text, QStringLiteral("0"));
    EXPECT_EQ(link->sent.last().text, QStringLiteral("49"));
    EXPECT_EQ(link->sent.first().updatedAt, *data->thoughts().first().updatedAt);
}

// A relay that delivers an older message late must not bring back a deleted thought, on
// either side's deletion, also after a relaunch; the thought list keeps its plain form.
TEST_F(AppDataTest, DeletedThoughtsStayDeletedAgainstLateMessages)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    data->addThought(QStringLiteral("deleted here"));
    const Thought here = data->thoughts().first();
    clock.advance(10);
    data->setThoughts({});

    const Thought phone(QStringLiteral("deleted on the phone"), clock.now());
    l.onThought(phone.message(clock.now(), false));
    clock.advance(10);
    l.onThought(phone.message(clock.now(), true));
    ASSERT_TRUE(data->thoughts().isEmpty());

    data.reset();
    data = open();
    PhoneLink &relaunched = data->phoneLink();
    struct Case {
        const char *name;
        PhoneThought message;
    };
    const Case cases[] = {
        {"an edit made before it was deleted here", here.message(here.changedAt() + 5, false)},
        {"the phone's first version, replayed", phone.message(phone.createdAt, false)},
        {"an edit from just before the phone deleted it", phone.message(clock.now() - 1, false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        relaunched.onThought(c.message);
        EXPECT_TRUE(data->thoughts().isEmpty());
    }
    // A real edit after the deletion still comes through.
    relaunched.onThought(phone.message(clock.now() + 1, false));
    EXPECT_EQ(data->thoughts().size(), 1);
    // Today's readers of the thought list read it as ever: a plain array of thoughts.
    EXPECT_TRUE(read("thoughts.json").startsWith('['));
    EXPECT_TRUE(QFile::exists(path("thought-tombstones.json")));
}

TEST_F(AppDataTest, ThoughtsFromThePhoneGiveOneLinePerWindow)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    for (int i = 0; i < 5; ++i)
        l.onThought(Thought(QString::number(i), clock.now()).message(clock.now(), false));
    EXPECT_EQ(data->thoughts().size(), 5);
    EXPECT_EQ(logLines().size(), 1);
}
