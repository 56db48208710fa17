#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class SessionController;
#include <QWidget>
class ThemedLabel;
class StyledButton;

// The small countdown panel that accompanies a session; it never takes the keyboard.
class FloatingTimer : public QObject {
    Q_OBJECT
public:
    FloatingTimer(SessionController &controller, std::function<void()> onPark, QObject *parent = nullptr);
    ~FloatingTimer() override;

    void setVisible(bool visible);
    bool isVisible() const;
    QWidget *window() const { return window_; }
    QString text() const;

private:
    void place();
    void refresh();

    SessionController &controller_;
    std::function<void()> onPark_;
    QPointer<QWidget> window_;
    ThemedLabel *remaining_ = nullptr;
    StyledButton *park_ = nullptr;
};
