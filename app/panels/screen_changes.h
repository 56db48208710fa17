#pragma once

#include <QObject>
#include <QTimer>

class QScreen;

// One notice for any change of the screens (added, removed, a new primary, a new
// geometry or usable area), however many signals the change came as: the notice is sent
// once the event loop has delivered them all.
class ScreenChanges : public QObject {
    Q_OBJECT
public:
    explicit ScreenChanges(QObject *parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen *screen);
    void note();

    QTimer pending_;
};
