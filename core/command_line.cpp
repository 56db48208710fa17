/*
 * Holds two separate readers. commandLine::split() cuts a typed command line into words by
 * shell-like quoting, without expanding anything: $HOME and * stay as written.
 * programArguments::read() goes through the program's own arguments, which are already split, and
 * sorts them into its options, the toolkit's options, which it steps over, and mistakes, which end
 * the reading with a message.
 */
#include "core/command_line.h"

#include <algorithm>
#include <iterator>

namespace commandLine {

// Nothing means a malformed line; an empty or blank line gives an empty list instead, so callers
// must tell the two apart. Touching pieces join into one word: a'b c'd is the single word "ab cd".
std::optional<QStringList> split(const QString &line)
{
    QStringList words;
    QString word;
    // A word exists once any of its characters, or a quote pair, has been read: '' is an
    // empty argument, not nothing.
    bool inWord = false;
    // The quote state carries over from one character to the next. Inside quotes the switch ends
    // in `continue`, which moves the loop on, so blanks there never reach the word splitting
    // below.
    enum class Quote { none, single, twin } quote = Quote::none;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        switch (quote) {
        case Quote::single:
            // Between single quotes a backslash is an ordinary character, so nothing but the next
            // single quote ends the stretch.
            if (ch == u'\'')
                quote = Quote::none;
            else
                word += ch;
            continue;
        case Quote::twin:
            if (ch == u'"') {
                // Within double quotes a backslash escapes only a double quote, a backslash, $ or
                // a backtick, and is dropped then. Before another character it stays: "\n" gives a
                // backslash and an n.
                quote = Quote::none;
            } else if (ch == u'\\' && i + 1 < line.size() && QStringView(u"\"\\$`").contains(line.at(i + 1))) {
                word += line.at(++i);
            } else {
                word += ch;
            }
            continue;
        case Quote::none: break;
        }
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
            // The exchange hands over the word and empties it for the next one; runs of blanks add
            // no words.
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
            // A backslash at the very end has no character to escape, so the line is refused.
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
    // The last word has no blank after it to end it, so it is added here.
    if (inWord)
        words.append(word);
    return words;
}

} // namespace commandLine

namespace programArguments {

namespace {

// The toolkit's options, written with one dash (it takes two as well), and those that take
// the next argument as their value.
constexpr QStringView kToolkitFlags[] = {u"reverse", u"nograb", u"dograb", u"sync", u"widgetcount", u"testability"};
// An option missing here would leave its value to be read as an argument of its own and refused.
constexpr QStringView kToolkitValued[] = {
    u"platform",  u"platformpluginpath", u"platformtheme", u"plugin",  u"qwindowgeometry", u"geometry", u"qwindowtitle",
    u"title",     u"qwindowicon",        u"icon",          u"session", u"display",         u"name",     u"style",
    u"stylesheet"};
// Options the toolkit also takes as NAME=VALUE in one argument.
constexpr QStringView kToolkitJoined[] = {u"style=", u"stylesheet=", u"qmljsdebugger="};

template <size_t N>
bool among(QStringView name, const QStringView (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Starts from a fresh reading, so flags set by earlier arguments are dropped.
Reading mistake(const QString &line)
{
    Reading r;
    r.action = Reading::Action::mistake;
    r.mistake = line;
    return r;
}

} // namespace

// Arguments are judged in order and the first help, version or mistake ends the reading: "--help
// --bogus" gives help, "--bogus --help" a mistake. The list must not include the program's name,
// which would be refused as an unexpected argument.
Reading read(const QStringList &arguments)
{
    Reading r;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == u"--help" || arg == u"-h") {
            r.action = Reading::Action::help;
            return r;
        }
        if (arg == u"--version" || arg == u"-v") {
            r.action = Reading::Action::version;
            return r;
        }
        if (arg == u"--watchdog") {
            r.watchdog = true;
            continue;
        }
        if (arg == u"--thought") {
            r.thought = true;
            continue;
        }
        // A lone dash is refused here too, as it names no option.
        if (!arg.startsWith(u'-') || arg.size() < 2)
            return mistake(QStringLiteral("unexpected argument '%1'").arg(arg));
        // One or two dashes give the same name, so "-style" and "--style" match alike.
        const QStringView name = QStringView(arg).mid(arg.startsWith(u"--") ? 2 : 1);
        if (among(name, kToolkitFlags))
            continue;
        if (among(name, kToolkitValued)) {
            // Steps over the value without looking at it: in "-title --help" the second argument
            // is the title, not a call for help.
            if (++i >= arguments.size())
                return mistake(QStringLiteral("option '%1' needs a value").arg(arg));
            continue;
        }
        // Only these names may carry their value after an equals sign; "-style=x" passes, while
        // "-platform=x" is an unknown option.
        if (std::any_of(std::begin(kToolkitJoined), std::end(kToolkitJoined),
                        [&](QStringView prefix) { return name.startsWith(prefix); }))
            continue;
        return mistake(QStringLiteral("unknown option '%1'").arg(arg));
    }
    return r;
}

QString usage(const QString &programName)
{
    return QStringLiteral("Usage: %1 [OPTION]\n"
                          "Quenlow: focused work sessions, shields over the screens and parked thoughts.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "  --watchdog     used by the program's watchdog to resume a running session\n"
                          "  --thought      open the quick-thought panel of the running copy\n"
                          "\n"
                          "The toolkit's own options (-platform, -display, -style, ...) are passed on to it.\n")
        .arg(programName);
}

} // namespace programArguments
