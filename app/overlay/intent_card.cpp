/*
 * Stacks three centred labels on a raised background. set() fills them and hides the lines that
 * have nothing to say, which closes the gap they would leave in the column. Spacing, margins and
 * corner radius are worked out from the overlay scale, again at each scale change; the labels are
 * separate widgets placed inside those margins.
 */
#include "app/overlay/intent_card.h"

#include "app/overlay/paint_raised.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_label.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/theme_colors.h"

#include <QEvent>
#include <QVBoxLayout>
#include <cmath>

IntentCard::IntentCard(QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    label_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    intent_ = new OverlayLabel(AppFontFace::semiBold, 23, &ThemeColors::ink, this);
    detail_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    for (OverlayLabel *l : {label_, intent_, detail_}) {
        l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        column_->addWidget(l);
    }
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void IntentCard::set(const QString &label, const QString &intent, const std::optional<QString> &detail)
{
    label_->setTextIfChanged(label);
    intent_->setTextIfChanged(intent);
    // A hidden label takes no room in the layout, so an empty goal leaves no blank line.
    intent_->setVisible(!intent.isEmpty());
    detail_->setTextIfChanged(detail.value_or(QString()));
    // Here presence decides, not content: a detail that is given but empty keeps its line, and
    // only a missing one hides it.
    detail_->setVisible(detail.has_value());
}

void IntentCard::applyScale()
{
    const double s = OverlayScale::of(this);
    column_->setSpacing(px(6 * s));
    column_->setContentsMargins(px(24 * s), px(18 * s), px(24 * s), px(18 * s));
    update();
}

bool IntentCard::event(QEvent *event)
{
    if (OverlayScale::isChangeEvent(event))
        applyScale();
    return QWidget::event(event);
}

void IntentCard::paintEvent(QPaintEvent *)
{
    paintRaised(this, 18 * OverlayScale::of(this));
}
