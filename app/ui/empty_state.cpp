/*
 * Builds a centred column of a badge and muted lines; the constructor's sentence and those from
 * addLine() share centredLine(), which appends in call order.
 */
#include "app/ui/empty_state.h"

#include "app/ui/icon_badge.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QVBoxLayout>

EmptyState::EmptyState(const QString &symbolName, int padding, double points, QWidget *parent) : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, padding, 0, padding);
    column_->setSpacing(12);
    auto *badge = new IconBadge(symbolName, 52, this);
    badge->setAccessibleName(QString());
    column_->addWidget(badge, 0, Qt::AlignHCenter);
    label_ = centredLine(points);
}

ThemedLabel *EmptyState::addLine(double points)
{
    return centredLine(points);
}

ThemedLabel *EmptyState::centredLine(double points)
{
    auto *line = new ThemedLabel(QString(), AppFontFace::regular, points, &ThemeColors::muted, this);
    line->setWordWrap(true);
    line->setLogicalAlignment(Qt::AlignCenter);
    // Added without a layout alignment, so the label gets the full width to wrap in and centres
    // its text itself.
    column_->addWidget(line);
    return line;
}
