#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

// Log lines that someone outside (a relay, a phone, anyone who posts to a topic) can set
// off over and over. The first of a kind is written at once; the repeats within the
// window after it are only counted, and written as one summary line when it closes. A
// steady stream thus costs one line per window, whatever its rate.
class RepeatedLines : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    RepeatedLines(Log log, int windowMilliseconds, QObject *parent = nullptr);

    // `summary` holds "%1" for the number of repeats.
    void write(const QString &line, const QString &summary);

signals:
    // A window closed (with or without a summary).
    void windowClosed();

private:
    struct Kind {
        QTimer *timer = nullptr;
        QString summary;
        int repeats = 0;
    };
    void close(const QString &line);

    Log log_;
    int window_;
    QHash<QString, Kind> kinds_;
};
