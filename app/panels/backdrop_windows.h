#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class AppData;
class SessionController;
#include <QWidget>

// Panels below every window that stand in for the desktop during locked segments: the
// goal and a quote instead of icons and wallpaper.
class BackdropWindows : public QObject {
    Q_OBJECT
public:
    BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                    QObject *parent = nullptr);
    ~BackdropWindows() override;

    bool isVisible() const { return isVisible_; }
    // Acts only on a change; hiding is logged.
    void setVisible(bool visible);
    const QList<QPointer<QWidget>> &windows() const { return windows_; }

private:
    void build();
    void clear();

    SessionController &controller_;
    AppData &data_;
    std::function<void()> onWriteThought_;
    bool isVisible_ = false;
    QList<QPointer<QWidget>> windows_;
};
