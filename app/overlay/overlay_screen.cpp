#include "app/overlay/overlay_screen.h"

#include "app/engine/session_controller.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/styled_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

OverlayScreen::OverlayScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                             double spacing, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), motion_(motion), column_(new QVBoxLayout(this)),
      spacing_(spacing)
{
    applyScale();
}

RotatingQuote *OverlayScreen::columnQuote() const
{
    return findChild<RotatingQuote *>();
}

int OverlayScreen::columnSpacing() const
{
    return px(spacing_ * scale());
}

void OverlayScreen::setColumnSpacing(int spacing)
{
    if (column_->spacing() == spacing)
        return;
    column_->setSpacing(spacing);
    // The column's height is asked for again at once, not once the layout's request is read.
    updateGeometry();
}

void OverlayScreen::enter(const OverlayState &state)
{
    setState(state);
    refresh();
}

void OverlayScreen::setState(const OverlayState &) {}

bool OverlayScreen::handleKey(QKeyEvent *)
{
    return false;
}

double OverlayScreen::scale() const
{
    return OverlayScale::of(this);
}

void OverlayScreen::applyScale()
{
    // Room above and below for the glow of a call to action at either end (28 of blur,
    // 8 lower), which would otherwise be cut off in a straight line; the same on both
    // sides, so the content stays centred.
    const int glow = px(36 * scale());
    column_->setContentsMargins(0, glow, 0, glow);
    setColumnSpacing(columnSpacing());
}

bool OverlayScreen::event(QEvent *event)
{
    if (OverlayScale::isChangeEvent(event))
        applyScale();
    return QWidget::event(event);
}

bool OverlayScreen::isReturnKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void OverlayScreen::setButtonLabel(StyledButton *button, const QString &label)
{
    if (button->label() != label)
        button->setLabel(label);
}

std::optional<QString> OverlayScreen::sessionIntent(const SessionController &controller)
{
    if (!controller.session())
        return std::nullopt;
    return controller.session()->intent;
}
