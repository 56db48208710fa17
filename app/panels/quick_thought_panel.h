#pragma once

#include "app/panels/movable_panel.h"
#include "platform/panel_windows.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class AppData;
class AppTextField;
class PanelStack;
class QSettings;
class QWidget;

// The one-line panel inside the quick thought panel: the grip and the text field.
// Return with words parks them, Return on a blank line and Escape give up.
class QuickThoughtView : public QWidget {
    Q_OBJECT
public:
    QuickThoughtView(std::function<void(const QString &)> onSave, std::function<void()> onCancel,
                     QWidget *parent = nullptr);

    AppTextField *field() const { return field_; }

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 88;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void submit();

    std::function<void(const QString &)> onSave_;
    std::function<void()> onCancel_;
    AppTextField *field_ = nullptr;
};

// Parks a thought from anywhere: the panel opens in front of everything with the keyboard
// in its field, and on closing the keyboard goes back to the window the user was in.
class QuickThoughtPanel : public QObject {
    Q_OBJECT
public:
    // The real desktop: the user's settings file and the X display.
    QuickThoughtPanel(AppData &data, PanelStack &stack, QObject *parent = nullptr);
    QuickThoughtPanel(AppData &data, PanelStack &stack, QSettings &settings, platform::PanelWindows &windows,
                      QObject *parent = nullptr);
    ~QuickThoughtPanel() override;

    // Opens the panel, or brings the open one forward keeping its text. `userTime` is the
    // window system's time of the key press that asked for it (0 when none).
    void show(quint32 userTime = 0);
    // After a shield that covered everything has gone: the floating panels come forward
    // again, and an open thought panel takes the keyboard back with its text.
    void shieldGone();
    // Closes the panel (its text is dropped) and gives the keyboard back.
    void close();

    bool isOpen() const { return panel_ != nullptr; }
    QWidget *window() const;
    AppTextField *field() const;
    const std::optional<platform::ForeignWindow> &previousWindow() const { return previous_; }

    // Centred on the first screen's usable area, its bottom edge 120 above the middle.
    static QPointF firstPlace(const QRectF &usable, const QSizeF &size);

private:
    AppData &data_;
    PanelStack &stack_;
    std::unique_ptr<QSettings> ownSettings_;
    std::unique_ptr<platform::PanelWindows> ownWindows_;
    QSettings &settings_;
    platform::PanelWindows &windows_;
    QPointer<MovablePanel> panel_;
    QuickThoughtView *view_ = nullptr;
    std::optional<platform::ForeignWindow> previous_;
};
