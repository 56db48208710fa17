/*
 * Passes the first of a run of equal lines to log_ and counts the others in kinds_, keyed by the
 * line's text, until that text's timer fires and close() writes the count.
 */
#include "app/phone/repeated_lines.h"

#include <QTimer>

RepeatedLines::RepeatedLines(Log log, int windowMilliseconds, QObject *parent)
    : QObject(parent), log_(std::move(log)), window_(windowMilliseconds)
{}

void RepeatedLines::write(const QString &line, const QString &summary)
{
    Kind &kind = kinds_[line];
    if (kind.timer && kind.timer->isActive()) {
        ++kind.repeats;
        return;
    }
    if (!kind.timer) {
        kind.timer = new QTimer(this);
        kind.timer->setSingleShot(true);
        connect(kind.timer, &QTimer::timeout, this, [this, line] { close(line); });
    }
    kind.summary = summary;
    log_(line);
    kind.timer->start(window_);
}

void RepeatedLines::close(const QString &line)
{
    // Without repeats the timer stays stopped, so the next write() of this line logs at once.
    Kind &kind = kinds_[line];
    if (kind.repeats > 0) {
        log_(kind.summary.arg(kind.repeats));
        kind.repeats = 0;
        // Keep counting: a flood that goes on still gives one line per window.
        kind.timer->start(window_);
    }
    emit windowClosed();
}
