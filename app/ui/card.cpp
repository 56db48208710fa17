/*
 * Stacks an optional title row above a rounded surface and exposes a layout inside that surface
 * for content. The constructor builds both parts with an empty title and then calls setTitle(),
 * the one place that decides the title's text and visibility.
 */
#include "app/ui/card.h"

#include "app/ui/card_surface.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QVBoxLayout>

Card::Card(const std::optional<QString> &title, double spacing, QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    titleRow_ = new QWidget(this);
    auto *titleLayout = new QVBoxLayout(titleRow_);
    titleLayout->setContentsMargins(4, 0, 4, 0);
    titleLabel_ = new ThemedLabel(QString(), AppFontFace::semiBold, 15, &ThemeColors::muted, titleRow_);
    titleLabel_->setWordWrap(true);
    titleLayout->addWidget(titleLabel_);
    column->addWidget(titleRow_);

    surface_ = new CardSurface(22, this);
    bodyLayout_ = new QVBoxLayout(surface_);
    bodyLayout_->setContentsMargins(18, 18, 18, 18);
    bodyLayout_->setSpacing(int(std::lround(spacing)));
    if (content)
        bodyLayout_->addWidget(content);
    column->addWidget(surface_);

    // Comes last because setTitle() uses the row and label built above.
    setTitle(title);
}

void Card::setTitle(const std::optional<QString> &title)
{
    // Only an absent title hides the row; an empty string still shows it.
    title_ = title;
    titleLabel_->setText(title.value_or(QString()));
    // Without a title the card starts directly with its surface.
    titleRow_->setVisible(title.has_value());
}
