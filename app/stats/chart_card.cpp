/*
 * Stacks a muted title above a chart widget made by the caller, inside an evenly padded card.
 */
#include "app/stats/chart_card.h"

#include "app/stats/stats_paint.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QVBoxLayout>

ChartCard::ChartCard(const QString &title, QWidget *content, QWidget *parent)
    : CardSurface(22, parent), content_(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    title_ = new ThemedLabel(title, AppFontFace::semiBold, 15, &ThemeColors::muted, this);
    column->addWidget(title_);
    // Adding the widget to the layout makes the card its parent, so the card deletes it.
    column->addWidget(content_);
}

void ChartCard::setTitle(const QString &title)
{
    statsPaint::setText(title_, title);
}
