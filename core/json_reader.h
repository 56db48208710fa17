#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUuid>
#include <string_view>
#include <vector>

// Reads the data files that grow large token by token, by the rules core/json_stream.h gives.
// One leniency on purpose: bytes inside a string that are not valid UTF-8 become U+FFFD
// instead of failing the whole file (the other readers refuse them). A history is years of
// work; one damaged byte in a goal should cost that one character, not every record.
class JsonReader {
public:
    explicit JsonReader(QByteArrayView bytes);

    bool ok() const { return ok_; }
    // True when only white space is left.
    bool atEnd();

    enum class Kind { none, null, boolean, number, string, array, object };
    Kind peek();

    bool beginArray();
    // Before each element: true when another element follows, false at the closing bracket.
    bool nextElement();
    bool beginObject();
    // Before each member: reads its key; false at the closing brace. The key is valid
    // until the next call.
    bool nextKey(std::string_view &key);

    bool readNull();
    bool readBool(bool &out);
    bool readDouble(double &out);
    // A number without fraction that fits a signed 64-bit integer (5.0 counts as 5).
    bool readInt64(qint64 &out);
    bool readString(QString &out);
    // A string as UTF-8 without making a QString: a view into the input, or into a
    // per-thread buffer when the string held escapes. Valid until the next call.
    bool readUtf8(std::string_view &out);
    // The 36-character hyphenated form, hexadecimal digits in either case.
    bool readUuid(QUuid &out);
    bool skipValue();

    // Deepest nesting accepted, as the platform's own JSON parser does.
    static constexpr size_t kMaxDepth = 1024;

    // Marks the input as unusable; every later call fails.
    bool fail()
    {
        ok_ = false;
        return false;
    }

    // A place in the input to come back to, with the containers open there.
    struct Mark {
        const char *at;
        size_t depth;
    };
    Mark mark() const { return {p_, first_.size()}; }
    // Back to `m`, usable again whatever failed since.
    void rewind(const Mark &m)
    {
        p_ = m.at;
        first_.resize(m.depth);
        ok_ = true;
    }
    // Past a damaged item of the array open at `array`: to the first comma after `from`
    // that a '{' follows, so that reading goes on with the next object. False when there
    // is none.
    bool resumeAfter(const Mark &array, const char *from);

private:
    void skipSpace();
    bool open(char c);
    // Before a container's next item: false at its closing character.
    bool nextIn(char close);
    bool consume(char c);
    bool scanNumber(std::string_view &token);
    bool scanString(std::string_view &raw, bool &escaped);
    bool unescape(std::string_view raw, QString &out);
    bool viewOf(std::string_view raw, bool escaped, std::string_view &out);

    const char *p_;
    const char *end_;
    bool ok_ = true;
    // One flag per open container: whether its first element is still to come.
    std::vector<bool> first_;
};
