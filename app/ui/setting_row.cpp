/*
 * Lays out a settings row on one line: the badge, a column with the title over the detail, and the
 * caller's control if there is one. The constructor starts the detail label empty and lets
 * setDetail() fill it and show or hide it, so the first state and later changes follow one rule.
 */
#include "app/ui/setting_row.h"

#include "app/ui/icon_badge.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SettingRow::SettingRow(const QString &icon, const QString &title, const std::optional<QString> &detail,
                       QWidget *trailing, QWidget *parent)
    : QWidget(parent), trailing_(trailing)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    badge_ = new IconBadge(icon, 34, this);
    row->addWidget(badge_, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ThemedLabel(title, AppFontFace::medium, 16, &ThemeColors::ink, this);
    title_->setWordWrap(true);
    detail_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, this);
    detail_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);

    // The texts take the spare width (so long details wrap); this keeps the gap.
    row->addSpacing(8);
    if (trailing_)
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    setDetail(detail);
}

void SettingRow::setTitle(const QString &title)
{
    title_->setText(title);
}

// An empty string that is present still keeps its label shown; only nullopt hides it, and the
// column then closes up because layouts skip hidden widgets.
void SettingRow::setDetail(const std::optional<QString> &detail)
{
    detail_->setText(detail.value_or(QString()));
    detail_->setVisible(detail.has_value());
}
