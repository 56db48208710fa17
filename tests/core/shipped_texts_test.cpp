// The texts the desktop shows for the program before it runs: its desktop entry and its
// software-centre description, in the same three languages and words as the program.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString shipped(const char *name)
{
    QFile f(QStringLiteral(SORVANEL_TEST_SOURCE_DIR "/../data/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString entryValue(const QString &entry, const QString &key)
{
    const QRegularExpression line(u"^"_s + QRegularExpression::escape(key) + u"=(.*)$"_s,
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

TEST(ShippedTexts, TheDesktopEntryNamesTheSessionsAsItsGenericNameDoes)
{
    const QString entry = shipped("sorvanel.desktop");
    ASSERT_FALSE(entry.isEmpty());
    const QString persianName = entryValue(entry, u"GenericName[fa]"_s);
    ASSERT_FALSE(persianName.isEmpty());
    EXPECT_TRUE(entryValue(entry, u"Comment[fa]"_s).contains(persianName));
}

TEST(ShippedTexts, TheMetainfoSpeaksEveryLanguageOfTheProgram)
{
    const QString info = shipped("sorvanel.metainfo.xml");
    ASSERT_FALSE(info.isEmpty());
    for (const QString &language : {u"de"_s, u"fa"_s}) {
        SCOPED_TRACE(language.toStdString());
        EXPECT_TRUE(info.contains(u"<summary xml:lang=\""_s + language + u"\">"_s));
        // Every paragraph of the description has its translation.
        EXPECT_EQ(info.count(u"<p xml:lang=\""_s + language + u"\">"_s), info.count(u"<p>"_s));
    }
    EXPECT_FALSE(info.contains(u"web sites"_s)); // one word, as the program writes it
    EXPECT_TRUE(info.contains(u"websites"_s));
    EXPECT_TRUE(info.contains(u"جلسه‌های تمرکز"_s));
}

} // namespace
