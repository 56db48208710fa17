// The streaming reader judges documents as the platform's own JSON parser does.

#include "core/json_reader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>

namespace {

// Reads any value the way the typed readers do: strings unescaped, numbers converted.
bool readAny(JsonReader &r)
{
    // peek() only tells what comes next and the matching read then consumes it, so the reader
    // always moves on through the typed calls under test. Arrays and objects come back here for
    // their contents, which makes the recursion as deep as the document's nesting.
    switch (r.peek()) {
    case JsonReader::Kind::null: return r.readNull();
    case JsonReader::Kind::boolean: {
        bool b = false;
        return r.readBool(b);
    }
    case JsonReader::Kind::number: {
        double d = 0;
        return r.readDouble(d);
    }
    case JsonReader::Kind::string: {
        QString s;
        return r.readString(s);
    }
    case JsonReader::Kind::array:
        if (!r.beginArray())
            return false;
        // Each pass must consume exactly one element before nextElement() is called again. The
        // loop ends at the closing bracket but also on a malformed list such as "[1 2]", hence the
        // ok() after it, which tells the two apart.
        while (r.nextElement())
            if (!readAny(r))
                return false;
        return r.ok();
    case JsonReader::Kind::object: {
        if (!r.beginObject())
            return false;
        std::string_view key;
        // The key itself is not looked at, so a repeated name or an empty one makes no difference
        // to the verdict. nextKey() leaves the reader before the member's value, which readAny()
        // has to consume before the next key can be asked for.
        while (r.nextKey(key))
            if (!readAny(r))
                return false;
        return r.ok();
    }
    case JsonReader::Kind::none: return r.fail();
    }
    // Reached only if peek() gave a value outside the enumerators above; it also gives the
    // function a result on that path.
    return r.fail();
}

bool readsWhole(QByteArrayView bytes)
{
    // A value that reads well is not enough: in "[] []" the first array is complete, and only
    // atEnd() notices that something follows it.
    JsonReader r(bytes);
    return readAny(r) && r.atEnd();
}

// Unknown values are skipped without being converted; they must be judged the same.
bool skipsWhole(QByteArrayView bytes)
{
    // Takes a reader of its own, so the verdict on skipping owes nothing to an earlier typed read
    // of the same bytes.
    JsonReader r(bytes);
    return r.skipValue() && r.atEnd();
}

bool platformAccepts(const QByteArray &bytes)
{
    // Only the error code counts here. The parsed document is dropped, since the tests compare
    // verdicts and not the values the platform made of the text.
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

// One row of the tables below. It holds no expected verdict: that comes either from the platform's
// parser at run time or from the test that walks the table.
struct Document {
    const char *name;
    // Carries its own length, which a plain C string could not do for the row with a NUL inside
    // it.
    QByteArray text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Document. Without it a failure would show the parameter in GoogleTest's fallback form instead of
// the row's name.
void PrintTo(const Document &d, std::ostream *os)
{
    *os << d.name;
}

// Documents on which the platform's parser keeps to the JSON grammar. Each is read inside
// an array, so that the platform parser takes scalars too.
const Document documents[] = {
    {"empty array", "[]"},
    {"empty object", "{}"},
    {"white space around", " \t\r\n[ 1 ,\n2 ] \n"},
    {"literals", "[null,true,false]"},
    {"nested", R"({"a":[{"b":{}},[]],"c":"d"})"},
    {"missing comma between items", "[1 2]"},
    {"missing comma between members", R"({"a":1 "b":2})"},
    {"trailing comma in an array", "[1,]"},
    {"trailing comma in an object", R"({"a":1,})"},
    {"leading comma", "[,1]"},
    {"double comma", "[1,,2]"},
    {"missing colon", R"({"a" 1})"},
    {"missing value", R"({"a":})"},
    {"unquoted key", "{a:1}"},
    {"number as key", "{1:1}"},
    {"unclosed array", "[1"},
    {"unclosed object", R"({"a":1)"},
    {"unopened array", "1]"},
    {"two values", "[] []"},
    {"garbage after the value", "[1]x"},
    {"extra closing brace", R"({"a":1}})"},
    {"short literal", "[nul]"},
    {"capital literal", "[True]"},
    {"literals run together", "[truefalse]"},
    {"zero", "0"},
    {"negative zero", "-0"},
    {"fraction and exponent", "[-1.5e+3, 2E-2, 0.25, 10e0]"},
    {"leading zero", "01"},
    {"leading zero before a fraction", "00.5"},
    {"negative leading zero", "-01"},
    {"plus sign", "+1"},
    {"lone minus", "-"},
    {"double minus", "--1"},
    {"exponent without digits", "1e"},
    {"exponent sign without digits", "1e+"},
    {"hexadecimal", "0x10"},
    {"infinity", "Infinity"},
    {"not a number", "NaN"},
    {"a number too large for a double", "1e400"},
    {"plain string", R"("abc")"},
    {"unclosed string", R"("abc)"},
    {"DEL in a string", "\"a\x7f"
                        "b\""},
    {"every simple escape", R"("\" \\ \/ \b \f \n \r \t")"},
    {"unicode escape", R"("\u00e9\u00E9")"},
    {"short unicode escape", R"("\u00e")"},
    {"unicode escape with a non-hex digit", R"("\u00g9")"},
    {"backslash at the end", "\"\\\""},
    {"surrogate pair", R"("\ud83d\ude00")"},
    {"text outside ASCII", "\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xf0\x9f\x98\x80\""},
    {"invalid UTF-8 outside a string", "[1]\xff"},
    {"byte order mark", "\xef\xbb\xbf[1]"},
};

class ReaderAgainstPlatform : public ::testing::TestWithParam<Document> {};

TEST_P(ReaderAgainstPlatform, SameVerdict)
{
    const QByteArray text = GetParam().text;
    // A byte order mark only counts at the very start.
    const QByteArray wrapped = text.startsWith("\xef\xbb\xbf") ? text : "[" + text + "]";
    // Asked of the platform on each run instead of being written in the table, so a row needs only
    // its text.
    const bool expected = platformAccepts(wrapped);
    EXPECT_EQ(readsWhole(wrapped), expected) << wrapped.toStdString();
    EXPECT_EQ(skipsWhole(wrapped), expected) << wrapped.toStdString();
    // The bare text is held to the verdict on the wrapped one, so a row must be equally valid or
    // invalid in both forms. "1,2" would not do as a row: "[1,2]" is an array, while the bare text
    // is a value with something after it.
    EXPECT_EQ(readsWhole(text), expected) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Documents, ReaderAgainstPlatform, ::testing::ValuesIn(documents),
                         [](const ::testing::TestParamInfo<Document> &info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name and wants each name once in a suite. "two values" becomes
                             // "two_values", so two rows must not differ in spaces or punctuation
                             // alone.
                             std::string name;
                             // The cast matters because std::isalnum is undefined for a negative
                             // char other than EOF.
                             for (const char *c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Where the platform's parser is lenient, the reader keeps to the JSON grammar: it refuses
// what no writer of JSON produces (the platform takes these).
const Document outsideTheGrammar[] = {
    {"dot first", ".5"},
    {"dot last", "1."},
    {"dot before exponent", "1.e5"},
    {"raw tab in a string", "\"a\tb\""},
    {"raw line break in a string", "\"a\nb\""},
    {"raw NUL in a string", QByteArray("\"a\0b\"", 5)},
    {"unknown escape", R"("\x41")"},
    {"escaped apostrophe", R"("\'")"},
    {"escaped line break", "\"a\\\nb\""},
    {"escaped digit", R"("\0")"},
};

TEST(JsonReader, KeepsToTheGrammarWhereThePlatformIsLenient)
{
    // The verdict is fixed at refusal and the platform is not asked, because these are the rows on
    // which it would disagree. Both paths are tried, so skipping a value cannot be laxer than
    // reading it.
    for (const Document &d : outsideTheGrammar) {
        const QByteArray wrapped = "[" + d.text + "]";
        EXPECT_FALSE(readsWhole(wrapped)) << d.name;
        EXPECT_FALSE(skipsWhole(wrapped)) << d.name;
    }
}

// The one leniency: bytes that are not UTF-8 inside a string cost that character only.
TEST(JsonReader, InvalidUtf8InsideAStringBecomesAReplacementCharacter)
{
    // Three ways to be invalid: a byte that UTF-8 never uses, a lead byte whose continuation is
    // missing, and the three-byte encoding of a surrogate, U+D800.
    for (const QByteArray &bad : {QByteArray("\xff"), QByteArray("\xc3"), QByteArray("\xed\xa0\x80")}) {
        const QByteArray doc = "[\"a" + bad + "b\"]";
        EXPECT_FALSE(platformAccepts(doc));
        JsonReader r(doc);
        QString s;
        ASSERT_TRUE(r.beginArray() && r.nextElement() && r.readString(s));
        // The letters on both sides must survive; after 0xc3 in particular the "b" must not be
        // swallowed as the missing continuation byte. How many replacement characters appear is
        // left open, as one bad sequence may yield several.
        EXPECT_TRUE(s.startsWith(u'a') && s.endsWith(u'b') && s.contains(QChar(0xFFFD))) << s.toStdString();
    }
}

TEST(JsonReader, NestingAsDeepAsThePlatformAllows)
{
    // One below the limit, the limit and one above, so that an off-by-one on either side shows as
    // a differing verdict. A depth of 3 gives "[[[]]]".
    for (size_t depth : {JsonReader::kMaxDepth - 1, JsonReader::kMaxDepth, JsonReader::kMaxDepth + 1}) {
        const QByteArray doc = QByteArray(qsizetype(depth), '[') + QByteArray(qsizetype(depth), ']');
        EXPECT_EQ(skipsWhole(doc), platformAccepts(doc)) << depth;
    }
}

TEST(JsonReader, IntegersWithinSixtyFourBits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // An empty value means that the read must be refused. The largest qint64 has no exact double,
    // the nearest being 9223372036854775808, so going through a double would spoil the first row.
    // Whole numbers written with a fraction or an exponent count as integers: "5.0" is 5 and "1e3"
    // is 1000, but "5.5" is refused, not rounded.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"9223372036854775807", max},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"-9223372036854775808", min},
        {"-9223372036854775809", std::nullopt},
        {"-9223372036854775808.0", min},
        {"9223372036854775808.0", std::nullopt},
        {"9.3e18", std::nullopt},
        {"-9.3e18", std::nullopt},
        {"1e19", std::nullopt},
        {"0", 0},
        {"-0", 0},
        {"5.0", 5},
        {"1e3", 1000},
        {"5.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto &c : cases) {
        JsonReader r(QByteArrayView(c.text, qsizetype(std::strlen(c.text))));
        // A value no row expects, so a read that reports success without storing anything is
        // caught by the comparison below.
        qint64 out = 42;
        // atEnd() keeps a partial read from passing, such as 5 taken from "5.5" with ".5" left
        // over.
        const bool ok = r.readInt64(out) && r.atEnd();
        EXPECT_EQ(ok, c.value.has_value()) << c.text << " read as " << out;
        // Both are tested because a wrongly accepted row has no value to dereference; the
        // expectation above has reported it already.
        if (ok && c.value) {
            EXPECT_EQ(out, *c.value) << c.text;
        }
    }
}

TEST(JsonReader, SurrogatePairsCombineAndLoneHalvesAreReplaced)
{
    // The pair D83D DE00 stands for this character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
    // 1 counts code points, while the resulting string holds two UTF-16 units.
    const QString face = QString::fromUcs4(U"\U0001F600", 1);
    const QString replacement(QChar(0xFFFD));
    const struct {
        const char *text;
        QString value;
    } cases[] = {
        {R"("\ud83d\ude00")", face},
        {R"("\uD83D\uDE00!")", face + u'!'},
        {R"("\ud83d")", replacement},
        {R"("\ude00")", replacement},
        {R"("\ud83dx")", replacement + u'x'},
        {R"("\ud83d\u0041")", replacement + u'A'},
        {R"("\ud83d\ud83d\ude00")", replacement + face},
        {R"("\ude00\ud83d")", replacement + replacement},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text;
        JsonReader r(QByteArrayView(c.text, qsizetype(std::strlen(c.text))));
        ASSERT_TRUE(r.readString(text));
        EXPECT_EQ(text, c.value);
        // The view form unescapes the same way, and keys do too.
        std::string_view utf8;
        JsonReader v(QByteArrayView(c.text, qsizetype(std::strlen(c.text))));
        ASSERT_TRUE(v.readUtf8(utf8));
        EXPECT_EQ(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), c.value);
        // The row's text brings its own quotes, so it can stand as a key unchanged. The 0 is never
        // read and only completes the member.
        const QByteArray object = "{" + QByteArray(c.text) + ":0}";
        JsonReader k(object);
        std::string_view key;
        ASSERT_TRUE(k.beginObject() && k.nextKey(key));
        EXPECT_EQ(QString::fromUtf8(key.data(), qsizetype(key.size())), c.value);
    }
}

TEST(JsonReader, UuidsAreExactlyTheHyphenatedForm)
{
    const QUuid expected = QUuid::fromString(u"6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f");
    // Upper and lower case digits are both accepted. Of the refused rows, three have the right
    // length of 36 and fail otherwise: by a missing first hyphen made up for with an extra digit,
    // by a "g", and by a "+" among the digits. The last row is a number, not a string.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f")", true},
        {R"("6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F")", true},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5fx")", false},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f0")", false},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f ")", false},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5")", false},
        {R"("{6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f}")", false},
        {R"("6f1c2b6e1d3a-4c5b-9e8f-0a1b2c3d4e5f0")", false},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5g")", false},
        {R"("6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e+f")", false},
        {R"(6)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        JsonReader r(QByteArrayView(c.text, qsizetype(std::strlen(c.text))));
        QUuid out;
        EXPECT_EQ(r.readUuid(out), c.ok);
        // What a refused read leaves in the output is not laid down here.
        if (c.ok) {
            EXPECT_EQ(out, expected);
        }
    }
}

} // namespace
