#pragma once

#include <QRect>
#include <QWidget>

class BackdropView;
class QVBoxLayout;

namespace platform {
class PanelWindows;
}

// A window that stands in for the desktop of one screen: below every normal window, on
// every desktop, never taking the keyboard; its buttons answer the first click. The theme's
// background fills it, its view stands in the middle.
class BackdropPanel : public QWidget {
    Q_OBJECT
public:
    explicit BackdropPanel(const QRect &frame);
    BackdropView *view() const { return view_; }
    // Takes the view (a child of this panel) into the middle of the screen.
    void setView(BackdropView *view);
    // Where the window system can hold the background, it does, again after each theme
    // change, and the view becomes a window of its own inside the panel: the program then
    // holds a picture only as large as the column, not one as large as the screen. Before
    // the panel is shown.
    void keepBackgroundIn(platform::PanelWindows &windows);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitMargins();
    bool sendBackground();

    QVBoxLayout *layout_ = nullptr;
    BackdropView *view_ = nullptr;
    platform::PanelWindows *keptBy_ = nullptr;
};
