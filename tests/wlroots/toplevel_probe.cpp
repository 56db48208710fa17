/*
 * Runs a helper process and folds the lines it prints into a map of windows by number, plus a full
 * transcript. Queries first parse whatever output has arrived, so a caller awaiting a change polls
 * them while events are processed. Orders travel the other way, as lines on the helper's input.
 */
#include "tests/wlroots/toplevel_probe.h"

#include <QTest>

namespace wltest {

ToplevelProbe::ToplevelProbe(const HeadlessCompositor &compositor)
{
    const QString program = compositor.copyIn(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wlr_toplevel_probe"));
    process_.reset(compositor.run(program, {}));
    process_->start();
    (void)QTest::qWaitFor(
        [&] {
            read();
            // A helper that fails to start or exits before listing ends the wait early, and ok()
            // stays false.
            return listed_ || process_->state() == QProcess::NotRunning;
        },
        10000);
}

ToplevelProbe::~ToplevelProbe()
{
    process_->closeWriteChannel();
    if (!process_->waitForFinished(3000))
        process_->kill();
    process_->waitForFinished(3000);
}

void ToplevelProbe::read()
{
    while (process_->canReadLine()) {
        const QString line = QString::fromUtf8(process_->readLine()).trimmed();
        story_ += line + QLatin1Char('\n');
        const QStringList words = line.split(QLatin1Char(' '));
        if (line == QLatin1String("listed")) {
            listed_ = true;
        } else if (words.size() >= 4 && words.first() == QLatin1String("window")) {
            // "window 3 activated,fullscreen app My Chat" gives key 3, two states and the title
            // "My Chat"; four words suffice, since trimming leaves no fifth for an empty title.
            Window &w = windows_[words.at(1).toUInt()];
            w.states = words.at(2) == QLatin1String("-") ? QStringList() : words.at(2).split(QLatin1Char(','));
            w.title = words.mid(4).join(QLatin1Char(' '));
        } else if (words.size() == 2 && words.first() == QLatin1String("closed")) {
            windows_.remove(words.at(1).toUInt());
        }
    }
}

std::optional<QStringList> ToplevelProbe::states(const QString &title)
{
    read();
    std::optional<QStringList> found;
    // Keys ascend, so among equal titles the highest window number wins.
    for (const Window &w : std::as_const(windows_))
        if (w.title == title)
            found = w.states;
    return found;
}

QString ToplevelProbe::activeTitle()
{
    read();
    for (const Window &w : std::as_const(windows_))
        if (w.states.contains(QLatin1String("activated")))
            return w.title;
    return {};
}

void ToplevelProbe::order(const QString &verb, const QString &title)
{
    process_->write((verb + QLatin1Char(' ') + title + QLatin1Char('\n')).toUtf8());
}

} // namespace wltest
