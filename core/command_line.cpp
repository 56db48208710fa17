#include "core/command_line.h"

namespace commandLine {

std::optional<QStringList> split(const QString &line)
{
    QStringList words;
    QString word;
    // A word exists once any of its characters, or a quote pair, has been read: '' is an
    // empty argument, not nothing.
    bool inWord = false;
    enum class Quote { none, single, twin } quote = Quote::none;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        switch (quote) {
        case Quote::single:
            if (ch == u'\'')
                quote = Quote::none;
            else
                word += ch;
            continue;
        case Quote::twin:
            if (ch == u'"') {
                quote = Quote::none;
            } else if (ch == u'\\' && i + 1 < line.size()
                       && QStringView(u"\"\\$`").contains(line.at(i + 1))) {
                word += line.at(++i);
            } else {
                word += ch;
            }
            continue;
        case Quote::none:
            break;
        }
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else if (ch == u'\'') {
            quote = Quote::single;
            inWord = true;
        } else if (ch == u'"') {
            quote = Quote::twin;
            inWord = true;
        } else if (ch == u'\\') {
            if (i + 1 >= line.size())
                return std::nullopt;
            word += line.at(++i);
            inWord = true;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (quote != Quote::none)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

} // namespace commandLine
