#include "core/browser_scripts.h"

namespace {

QString tabWord(BrowserKind kind)
{
    return kind == BrowserKind::safari ? QStringLiteral("current tab") : QStringLiteral("active tab");
}

QString tellLine(BrowserKind kind)
{
    return QStringLiteral("tell application id \"") + browserKind::bundleID(kind) + QStringLiteral("\"");
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString BrowserScripts::listTabs(BrowserKind kind)
{
    const QStringList lines{
        QStringLiteral("set sep to \"|||\""),
        QStringLiteral("set nl to linefeed"),
        tellLine(kind),
        QStringLiteral("    set out to \"\""),
        QStringLiteral("    repeat with w in windows"),
        QStringLiteral("        try"),
        QStringLiteral("            set out to out & (id of w as text) & sep & (URL of ") + tabWord(kind)
            + QStringLiteral(" of w) & nl"),
        QStringLiteral("        end try"),
        QStringLiteral("    end repeat"),
        QStringLiteral("    return out"),
        QStringLiteral("end tell"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString BrowserScripts::blankTab(BrowserKind kind, const QString &windowID)
{
    QString digits;
    for (QChar c : windowID)
        if (c.isNumber())
            digits.append(c);
    const QStringList lines{
        tellLine(kind),
        QStringLiteral("    repeat with w in windows"),
        QStringLiteral("        if (id of w as text) is \"") + digits + QStringLiteral("\" then"),
        QStringLiteral("            set URL of ") + tabWord(kind) + QStringLiteral(" of w to \"about:blank\""),
        QStringLiteral("        end if"),
        QStringLiteral("    end repeat"),
        QStringLiteral("end tell"),
    };
    return lines.join(QLatin1Char('\n'));
}

QList<BrowserTab> BrowserScripts::parseTabs(const QString &output)
{
    static const QString separator = QStringLiteral("|||");
    QList<BrowserTab> tabs;
    qsizetype start = 0;
    const qsizetype n = output.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isLineBreak(output.at(i)))
            continue;
        const QStringView line = QStringView(output).mid(start, i - start);
        start = i + 1;
        if (line.isEmpty())
            continue;
        const qsizetype at = line.indexOf(separator);
        if (at < 0)
            continue;
        tabs.append({line.left(at).toString(), line.mid(at + separator.size()).toString(), false});
    }
    return tabs;
}

bool BrowserScripts::isPermissionDenied(const QString &errorOutput)
{
    return errorOutput.contains(QLatin1String("-1743"));
}
