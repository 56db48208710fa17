#pragma once

#include <QObject>
#include <QPointer>

class AppData;
class AppTextField;
#include <QWidget>

namespace platform {
class Workspace;
}

// The small panel that parks a thought from anywhere: type, Return, and it is gone.
class QuickThoughtPanel : public QObject {
    Q_OBJECT
public:
    explicit QuickThoughtPanel(AppData &data, platform::Workspace *workspace = nullptr, QObject *parent = nullptr);
    ~QuickThoughtPanel() override;

    // Shows the panel (built on first use) with the keyboard in its field.
    void show();
    void close();
    QWidget *window() const { return window_; }
    AppTextField *field() const { return field_; }

private:
    void build();

    AppData &data_;
    platform::Workspace *workspace_;
    QPointer<QWidget> window_;
    AppTextField *field_ = nullptr;
    qint32 returnToPid_ = 0;
};
