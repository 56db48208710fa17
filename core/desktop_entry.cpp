/*
 * Finds the folders of .desktop files, parses the text of one into a DesktopEntry and converts
 * between an Exec value and a plain argument list. A command carries two layers of escaping: parse
 * removes the value layer with unescapeValue, then execArguments removes quotes and field codes by
 * way of splitExec. Writing needs the reverse order, joinExec first and escapeValue after it.
 * parse takes its locale names from the caller, and systemLocaleNames supplies them from the
 * environment. Nothing is remembered between calls.
 */
#include "core/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace desktopEntry {

QStringList applicationDirs()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path counts as unset, as the base directory specification asks.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");

    // The user's own folder comes first, then the system's in their given order, which is the
    // order of precedence.
    QStringList dirs{QDir::cleanPath(dataHome) + QStringLiteral("/applications")};
    for (const QString &d : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(d))
            continue; // relative entries are invalid and would depend on our working folder
        // Cleaning makes /usr/share/ and /usr/share the same text, so the duplicate test below
        // catches them.
        const QString dir = QDir::cleanPath(d) + QStringLiteral("/applications");
        if (!dirs.contains(dir))
            dirs.append(dir);
    }
    return dirs;
}

bool isSafeID(const QString &id)
{
    // Without a slash the ID is a single path component. The two dots are looked for anywhere, so
    // "a..b" is refused as well.
    if (id.isEmpty() || id.contains(u'/') || id.contains(QStringLiteral("..")))
        return false;
    for (QChar c : id) {
        if (c == u'\0' || c == u'\n' || c == u'\r')
            return false;
    }
    return true;
}

QString unescapeValue(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    // A single pass takes each backslash with its partner: two backslashes and an n become one
    // backslash and an n, not a line break, which replacing one escape after another could get
    // wrong.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has no partner and is kept.
        if (c != u'\\' || i + 1 >= raw.size()) {
            out.append(c);
            continue;
        }
        const QChar n = raw[i + 1];
        switch (n.unicode()) {
        case 's':
            out.append(u' ');
            ++i;
            break;
        case 'n':
            out.append(u'\n');
            ++i;
            break;
        case 't':
            out.append(u'\t');
            ++i;
            break;
        case 'r':
            out.append(u'\r');
            ++i;
            break;
        case '\\':
            out.append(u'\\');
            ++i;
            break;
        default: out.append(c); break; // left for the Exec quoting rules
        }
    }
    return out;
}

QString escapeValue(const QString &value)
{
    // Readers trim the spaces around a value; those at either end are written escaped.
    qsizetype first = 0;
    while (first < value.size() && value[first] == u' ')
        ++first;
    // For three spaces alone, first is 3 and last is 2, so each space counts as leading and is
    // written as \s. Between words a space stays plain.
    qsizetype last = value.size() - 1;
    while (last >= first && value[last] == u' ')
        --last;
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '\\': out.append(QStringLiteral("\\\\")); break;
        case '\n': out.append(QStringLiteral("\\n")); break;
        case '\t': out.append(QStringLiteral("\\t")); break;
        case '\r': out.append(QStringLiteral("\\r")); break;
        case ' ': out.append(i < first || i > last ? QStringLiteral("\\s") : QStringLiteral(" ")); break;
        default: out.append(c); break;
        }
    }
    return out;
}

QString trimValue(const QString &text)
{
    // Only the spaces and tabs around the equals sign are layout; any other white space at
    // either end (a vertical tab, a no-break space) belongs to the value.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    // Kept apart from current, which may be empty for a real argument: a pair of quotes with
    // nothing between them still gives an empty word.
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Before other characters the backslash stays in the word. Outside quotes it has no
            // special meaning here.
            if (c == u'\\' && i + 1 < exec.size()) {
                const QChar n = exec[i + 1];
                if (n == u'"' || n == u'`' || n == u'$' || n == u'\\') {
                    current.append(n);
                    ++i;
                    continue;
                }
            }
            // The closing quote does not end the word: a"b c"d is the one argument "ab cd".
            if (c == u'"')
                quoted = false;
            else
                current.append(c);
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg) {
                args.append(current);
                current.clear();
                inArg = false;
            }
            continue;
        }
        inArg = true;
        if (c == u'"')
            quoted = true;
        else
            current.append(c);
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args.append(current);
    return args;
}

namespace {

// The percent sign is not in the set, so a lone "%%" is not dropped by execArguments but becomes
// "%".
bool isFieldCodeLetter(QChar c)
{
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

} // namespace

QStringList execArguments(const QString &exec)
{
    const std::optional<QStringList> split = splitExec(exec);
    // An open quote gives the same empty list as an empty Exec, so the result does not tell the
    // two apart.
    if (!split)
        return {};
    QStringList args;
    for (const QString &arg : *split) {
        // A lone field code stands for files, addresses or the icon; we pass none of them.
        if (arg.size() == 2 && arg[0] == u'%' && isFieldCodeLetter(arg[1]))
            continue;
        QString out;
        // "--name=%c%%" becomes "--name=%"; a single percent sign at the end of a word is kept.
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] == u'%' && i + 1 < arg.size()) {
                if (arg[i + 1] == u'%')
                    out.append(u'%');
                ++i; // any other code expands to nothing
                continue;
            }
            out.append(arg[i]);
        }
        args.append(out);
    }
    return args;
}

QString joinExec(const QStringList &arguments)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList parts;
    for (const QString &arg : arguments) {
        QString a = arg;
        // Doubled so that execArguments gives the sign back: the arguments "a b" and "50%" are
        // written as "a b" 50%% and read as the same two.
        a.replace(u'%', QStringLiteral("%%"));
        // Without quotes an empty argument would vanish between the joining spaces.
        bool needsQuotes = a.isEmpty();
        for (QChar c : a) {
            if (reserved.contains(c) || c == u'\r' || c == u'=') {
                needsQuotes = true;
                break;
            }
        }
        if (!needsQuotes) {
            parts.append(a);
            continue;
        }
        QString q = QStringLiteral("\"");
        for (QChar c : a) {
            // These are the four characters that splitExec takes a backslash from inside quotes.
            // escapeValue doubles that backslash again, so a $ is stored with two before it.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                q.append(u'\\');
            q.append(c);
        }
        q.append(u'"');
        parts.append(q);
    }
    return parts.join(u' ');
}

namespace {

// Gives the most specific form first: "de_AT.UTF-8@euro" yields de_AT@euro, de_AT, de@euro and de.
// All forms of one name come before those of the next, and a repeat keeps its earliest place.
QStringList localeCandidates(const QStringList &localeNames)
{
    QStringList out;
    auto push = [&out](const QString &s) {
        if (!s.isEmpty() && !out.contains(s))
            out.append(s);
    };
    for (const QString &n : localeNames) {
        // lang_COUNTRY.ENCODING@MODIFIER
        const qsizetype at = n.indexOf(u'@');
        const QString modifier = at >= 0 ? n.mid(at) : QString();
        QString base = at >= 0 ? n.left(at) : n;
        base = base.section(u'.', 0, 0);
        const QString lang = base.section(u'_', 0, 0);
        push(base + modifier);
        push(base);
        if (!modifier.isEmpty())
            push(lang + modifier);
        push(lang);
    }
    return out;
}

bool readBool(const QString &v)
{
    // Only lower-case "true" counts; a missing key arrives as an empty string and so reads as
    // false.
    return v.trimmed() == QStringLiteral("true");
}

} // namespace

std::optional<DesktopEntry> parse(const QString &text, const QString &id, const QString &path,
                                  const QStringList &localeNames)
{
    QHash<QString, QString> values;
    bool inMain = false;
    bool sawMain = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Splitting at line feeds leaves a carriage return on each line of a file with Windows
        // line ends.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // Stopping here keeps the Name and Exec of an action from being taken for the entry's
            // own. Groups ahead of the main one are skipped.
            if (sawMain && inMain)
                break; // the main group is over; later groups are actions
            inMain = trimmed == QStringLiteral("[Desktop Entry]");
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = trimValue(line.left(eq));
        // Cut from the untrimmed line, so the white space that trimValue counts as part of the
        // value is still there.
        if (!values.contains(key)) // the first occurrence of a key counts
            values.insert(key, trimValue(line.mid(eq + 1)));
    }
    if (!sawMain)
        return std::nullopt;
    // A missing Type is refused too, along with links and directories.
    if (values.value(QStringLiteral("Type")).trimmed() != QStringLiteral("Application"))
        return std::nullopt;
    // Hidden marks an entry as deleted, so there is no result at all; NoDisplay is only recorded
    // in the entry.
    if (readBool(values.value(QStringLiteral("Hidden"))))
        return std::nullopt;

    DesktopEntry e;
    e.id = id;
    e.path = path;
    e.name = unescapeValue(values.value(QStringLiteral("Name")));
    for (const QString &loc : localeCandidates(localeNames)) {
        const auto it = values.constFind(QStringLiteral("Name[%1]").arg(loc));
        // An empty translation is passed over for the next candidate; with none left, the plain
        // Name set above stays.
        if (it != values.constEnd() && !it->isEmpty()) {
            e.name = unescapeValue(*it);
            break;
        }
    }
    e.exec = unescapeValue(values.value(QStringLiteral("Exec")));
    e.tryExec = unescapeValue(values.value(QStringLiteral("TryExec")));
    e.icon = unescapeValue(values.value(QStringLiteral("Icon")));
    e.startupWMClass = unescapeValue(values.value(QStringLiteral("StartupWMClass")));
    e.workingDirectory = unescapeValue(values.value(QStringLiteral("Path")));
    e.noDisplay = readBool(values.value(QStringLiteral("NoDisplay")));
    e.terminal = readBool(values.value(QStringLiteral("Terminal")));
    // Skipping empty parts drops the one after the closing semicolon that such lists usually end
    // with.
    e.onlyShowIn = unescapeValue(values.value(QStringLiteral("OnlyShowIn"))).split(u';', Qt::SkipEmptyParts);
    e.notShowIn = unescapeValue(values.value(QStringLiteral("NotShowIn"))).split(u';', Qt::SkipEmptyParts);
    return e;
}

QString idForPath(const QString &applicationsDir, const QString &filePath)
{
    // The added slash keeps a folder such as "applications-old" from matching "applications".
    const QString dir = QDir::cleanPath(applicationsDir) + u'/';
    const QString file = QDir::cleanPath(filePath);
    if (!file.startsWith(dir) || !file.endsWith(QStringLiteral(".desktop")))
        return {};
    QString rel = file.mid(dir.size());
    rel.chop(int(qstrlen(".desktop")));
    if (rel.isEmpty())
        return {};
    // The subfolder becomes part of the ID: tools/edit.desktop gives "tools-edit", the same as a
    // file tools-edit.desktop directly in the folder.
    rel.replace(u'/', u'-');
    return rel;
}

QStringList systemLocaleNames()
{
    QStringList names;
    QString locale;
    // The first variable that is set decides alone, LC_ALL before the others.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(var);
        if (!locale.isEmpty())
            break;
    }
    // As gettext does: the priority list counts only when a real locale is set.
    const QString base = locale.section(u'.', 0, 0);
    // These go in ahead of the locale itself, so parse tries their translations first.
    if (!locale.isEmpty() && base != QStringLiteral("C") && base != QStringLiteral("POSIX"))
        names.append(qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts));
    if (!locale.isEmpty())
        names.append(locale);
    // Added in every case, so the list is not empty when the three variables are unset.
    names.append(QLocale::system().name());
    return names;
}

bool isShownIn(const DesktopEntry &entry, const QString &currentDesktop)
{
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    // Exclusion is tested first and wins when a desktop stands in both lists.
    for (const QString &d : desktops)
        if (entry.notShowIn.contains(d))
            return false;
    if (entry.onlyShowIn.isEmpty())
        return true;
    for (const QString &d : desktops)
        if (entry.onlyShowIn.contains(d))
            return true;
    // An entry limited to certain desktops is also left out when the current desktop is unknown.
    return false;
}

bool isLauncherProgram(const QString &path)
{
    static const QRegularExpression launcher(QStringLiteral(
        "^(env|sh|bash|dash|zsh|ksh|fish|python[0-9.]*|perl[0-9.]*|ruby[0-9.]*|java|node|gjs|flatpak|snap)$"));
    // Judges the file name alone and as a whole: /usr/bin/python3 matches, python3-config does
    // not. A match means that the path names an interpreter or wrapper, not the application it
    // starts.
    return launcher.match(QFileInfo(path).fileName()).hasMatch();
}

} // namespace desktopEntry
