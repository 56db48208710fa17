#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/notice_path.h"
#include "app/ui/notice_session.h"
#include "tests/support/screenshots.h"

#include <QDateTime>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const char *noticeLanguageName(AppLanguage language)
{
    return language == AppLanguage::persian ? "fa" : language == AppLanguage::english ? "en" : "de";
}

} // namespace

// A notice about a lost or set-aside session names it by its goal and its day, in the
// language's own calendar and digits, as far as they are known; the user's goal stays apart
// from the sentence's direction, and the day is never broken over two lines. The whole start of each sentence, so a
// wrong case, word order or date shows.
TEST(NoticeSession, NamesTheSessionByItsGoalAndDayInEachLanguage)
{
    const Instant day = instant::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc()));
    const std::optional<Instant> none;
    const QString goal = u"نوشتن گزارش"_s;
    const QString isolatedGoal = u"\u2068"_s + goal + u"\u2069"_s;
    const struct {
        AppLanguage language;
        std::optional<Instant> date;
        QString goal;
        QString notRecorded;
    } cases[] = {
        {AppLanguage::persian, day, goal,
         u"پایان جلسه\u200cی «"_s + isolatedGoal
             + u"» در ۲۶\u00a0آذر به\u200cطور کامل ذخیره نشد، پس آن جلسه از سر گرفته نمی\u200cشود"_s},
        {AppLanguage::persian, day, QString(), u"پایان جلسه\u200cی ۲۶\u00a0آذر به\u200cطور کامل ذخیره نشد"_s},
        {AppLanguage::persian, none, QString(), u"پایان یک جلسه به\u200cطور کامل ذخیره نشد"_s},
        {AppLanguage::english, day, goal,
         u"The end of the session “"_s + isolatedGoal
             + u"” from 17\u00a0Dec could not be saved completely, so the session will not be resumed"_s},
        {AppLanguage::english, day, QString(),
         u"The end of the session from 17\u00a0Dec could not be saved completely"_s},
        {AppLanguage::english, none, QString(), u"The end of a session could not be saved completely"_s},
        {AppLanguage::german, day, goal,
         u"Das Ende der Sitzung „"_s + isolatedGoal
             + u"“ vom 17.\u00a0Dez. konnte nicht vollständig gespeichert werden. Die Sitzung wird daher nicht fortgesetzt"_s},
        {AppLanguage::german, day, QString(),
         u"Das Ende der Sitzung vom 17.\u00a0Dez. konnte nicht vollständig gespeichert werden"_s},
        {AppLanguage::german, none, QString(), u"Das Ende einer Sitzung konnte nicht vollständig gespeichert werden"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << noticeLanguageName(c.language) << " " << c.goal.toStdString() << " "
                                        << (c.date ? "with its day" : "without its day"));
        const QString named = noticeSession(c.language, c.date, c.goal, QTimeZone::utc());
        const QString text = AppStrings::forLanguage(c.language).sessionNotRecorded(named, u"/kept"_s);
        EXPECT_TRUE(text.startsWith(c.notRecorded)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u"\n/kept"_s)) << text.toStdString();
    }
}

// The day is the one in the user's zone, not in UTC: late in the evening west of Greenwich
// is already the next day in UTC.
TEST(NoticeSession, TheDayIsTheOneInTheGivenZone)
{
    const Instant lateEvening = instant::fromDateTime(QDateTime(QDate(2026, 12, 18), QTime(3, 0), QTimeZone::utc()));
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    EXPECT_EQ(noticeSession(AppLanguage::english, lateEvening, QString(), newYork), u"the session from 17\u00a0Dec"_s);
    EXPECT_EQ(noticeSession(AppLanguage::english, lateEvening, QString(), QTimeZone::utc()),
              u"the session from 18\u00a0Dec"_s);
}

// Every notice about a lost or set-aside session names the session it is given, in every
// language, and ends with its path on a line of its own.
TEST(NoticeSession, EveryNoticeAboutALostSessionNamesIt)
{
    const Instant day = instant::fromDateTime(QDateTime(QDate(2026, 3, 21), QTime(9, 0), QTimeZone::utc()));
    for (const AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(noticeLanguageName(language));
        const AppStrings &s = AppStrings::forLanguage(language);
        const QString named = noticeSession(language, day, u"Draft"_s, QTimeZone::utc());
        ASSERT_TRUE(named.contains(u"\u2068Draft\u2069"_s)) << named.toStdString();
        for (const QString &text :
             {s.sessionNotRecorded(named, u"/p"_s), s.sessionEndKeptOutside(named, u"/p"_s),
              s.sessionEndKeptUntilRestart(named, u"/p"_s), s.sessionEndNotKept(named, u"/p"_s)}) {
            EXPECT_TRUE(text.contains(named)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(u"\n/p"_s)) << text.toStdString();
        }
    }
}

// The notices as the user sees them, in each language: the session's name inside the first
// sentence, the path on its own line.
TEST(NoticeSession, Pictures)
{
    const Instant day = instant::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc()));
    const QString path =
        noticePath(u"/home/u/.local/share/Sorvanel/active-session.unrecorded-20261217T101500Z-aborted"_s);
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const AppStrings &s = AppStrings::current();
        const QString goal = language == AppLanguage::persian ? u"نوشتن فصل دوم"_s : u"Write chapter two"_s;
        const QString named = noticeSession(language, day, goal, QTimeZone::utc());
        const struct {
            const char *name;
            QString text;
        } notices[] = {
            {"not-recorded", s.sessionNotRecorded(named, path)},
            {"kept-outside", s.sessionEndKeptOutside(named, path)},
        };
        for (const auto &n : notices) {
            QMessageBox box(QMessageBox::Warning, s.appName, n.text);
            box.setTextFormat(Qt::PlainText);
            AppLayout::apply(&box);
            box.show();
            screenshots::settle();
            screenshots::save(&box, u"notice-session-"_s + QString::fromLatin1(n.name) + u'-'
                                        + appLanguage::rawValue(language));
        }
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}
