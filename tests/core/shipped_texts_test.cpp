// The texts the desktop shows for the program before it runs: its desktop entry and its
// software-centre description, in the same three languages and words as the program.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString sourceFile(const QString &path)
{
    QFile f(QStringLiteral(SORVANEL_TEST_SOURCE_DIR "/../") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString shipped(const char *name)
{
    return sourceFile(u"data/"_s + QString::fromLatin1(name));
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
    // German writes the compound as one word.
    EXPECT_EQ(entryValue(entry, u"GenericName[de]"_s), u"Fokussitzungen"_s);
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
    // The deep mode goes by the name the program gives it, in each language.
    EXPECT_TRUE(info.contains(u"Deep lock"_s));
    EXPECT_FALSE(info.contains(u"deep session"_s));
    EXPECT_TRUE(info.contains(u"„Volle Sperre“"_s));
    EXPECT_TRUE(info.contains(u"قفل عمیق"_s));
    // The shield covers the screens, not the pages.
    EXPECT_TRUE(info.contains(u"همه‌ی صفحه‌نمایش‌ها"_s));
    EXPECT_FALSE(info.contains(u"همه‌ی صفحه‌ها"_s));
}

// The README and the description write English as the program does: American spelling.
TEST(ShippedTexts, TheEnglishTextsSpellAsTheProgramDoes)
{
    const QRegularExpression british(u"\\b\\w*(minimis|colour|favour|behaviour|centre|realis|practis|organis)\\w*"_s,
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString &path : {u"README.md"_s, u"data/sorvanel.metainfo.xml"_s}) {
        const QString text = sourceFile(path);
        ASSERT_FALSE(text.isEmpty()) << path.toStdString();
        const QRegularExpressionMatch found = british.match(text);
        EXPECT_FALSE(found.hasMatch()) << path.toStdString() << ": " << found.captured().toStdString();
    }
}

} // namespace
