#include "app/panels/backdrop_panel.h"

#include "app/panels/backdrop_view.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/theme_background.h"
#include "platform/panel_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace {

// The view's place in the panel's layout once the view is a window of its own, which a
// layout would otherwise pass over; the view keeps the room and the place it had.
class WindowItem : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    bool isEmpty() const override { return false; }
};

} // namespace

BackdropPanel::BackdropPanel(const QRect &frame)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("backdrop"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    layout_ = new QVBoxLayout(this);
    setGeometry(frame);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] {
        if (keptBy_)
            sendBackground();
        else
            update();
    });
}

void BackdropPanel::setView(BackdropView *view)
{
    view_ = view;
    // Centred both ways at the height its wrapped texts need at the width it gets.
    layout_->addWidget(view, 1, Qt::AlignCenter);
    fitMargins();
}

void BackdropPanel::fitMargins()
{
    if (!view_)
        return;
    const double scale = view_->scale();
    const int pad = int(std::round((BackdropView::isShortScreen(height(), scale) ? 24 : 40) * scale));
    layout_->setContentsMargins(pad, pad, pad, pad);
    view_->fitToScreenHeight(height());
}

bool BackdropPanel::sendBackground()
{
    return keptBy_->keepBackground(
        this, [this](QPainter &p) { ThemeBackground::paint(p, QRectF(rect()), Appearance::shared().theme()); });
}

void BackdropPanel::keepBackgroundIn(platform::PanelWindows &windows)
{
    if (keptBy_ || !view_)
        return;
    keptBy_ = &windows;
    if (!sendBackground()) {
        keptBy_ = nullptr;
        return;
    }
    const int index = layout_->indexOf(view_);
    delete layout_->takeAt(index);
    // A native child of the panel's own window: stacked and mapped with it, its picture
    // only as large as the column.
    view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    view_->winId();
    view_->windowHandle()->setParent(windowHandle());
    AppLayout::apply(view_);
    view_->installEventFilter(this);
    auto *item = new WindowItem(view_);
    item->setAlignment(Qt::AlignCenter);
    layout_->insertItem(index, item);
    layout_->setStretch(index, 1);
    // The panel paints nothing from now on, so it never makes a picture of its own (its
    // view, a window now, keeps painting).
    setUpdatesEnabled(false);
}

bool BackdropPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The view's texts changed their height: the panel centres it again.
    if (watched == view_ && event->type() == QEvent::LayoutRequest)
        layout_->invalidate();
    return QWidget::eventFilter(watched, event);
}

void BackdropPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window of its own is not shown with its parent widget.
    if (view_ && view_->isWindow())
        view_->show();
}

void BackdropPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window inside another one hears of the application's new palette or font from no
    // one: the panel passes it on.
    if (view_ && view_->isWindow() && (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        QEvent change(event->type() == QEvent::PaletteChange ? QEvent::ApplicationPaletteChange
                                                             : QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(view_, &change);
    }
}

void BackdropPanel::resizeEvent(QResizeEvent *event)
{
    fitMargins();
    QWidget::resizeEvent(event);
}

void BackdropPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ThemeBackground::paint(p, QRectF(rect()), Appearance::shared().theme());
}
