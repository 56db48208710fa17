/*
 * Reads a tab listing in one pass, cutting it at line breaks, Unicode ones included, and each line
 * at its first separator. An address may itself hold "|||": "12|||a|||b" gives window "12" with
 * address "a|||b". The line form has no front mark, so `front` is false in each tab.
 */
#include "core/browser_scripts.h"

#include "core/browser_tab.h"

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

} // namespace

QList<BrowserTab> BrowserScripts::parseTabs(const QString &output)
{
    static const QString separator = QStringLiteral("|||");
    QList<BrowserTab> tabs;
    qsizetype start = 0;
    const qsizetype n = output.size();
    // Runs one step past the last character, so a final line without a line break is still read.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isLineBreak(output.at(i)))
            continue;
        const QStringView line = QStringView(output).mid(start, i - start);
        start = i + 1;
        // A CR LF pair counts as two breaks and leaves an empty line between them.
        if (line.isEmpty())
            continue;
        const qsizetype at = line.indexOf(separator);
        if (at < 0)
            continue;
        tabs.append({line.left(at).toString(), line.mid(at + separator.size()).toString(), false});
    }
    return tabs;
}
