#include "app/profiles/editor_list_row.h"

#include "app/profiles/remove_button.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>

EditorListRow::EditorListRow(bool leftToRight, std::function<void(const QString &)> remove, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::ink, this);
    label_->setWordWrap(true);
    if (leftToRight) {
        // The text runs left to right, but the row keeps the page's direction: the text
        // stays at the leading edge, a flexible space before the button.
        label_->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(label_);
        row->addStretch(1);
    } else {
        row->addWidget(label_, 1);
    }
    remove_ = new RemoveButton(this);
    connect(remove_, &QPushButton::clicked, this, [this, remove = std::move(remove)] {
        // The action may delete this row; copy what it needs first.
        const QString key = key_;
        remove(key);
    });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

void EditorListRow::set(const QString &key, const QString &text, const QString &removeLabel)
{
    key_ = key;
    if (label_->text() != text)
        label_->setText(text);
    if (remove_->accessibleName() != removeLabel)
        remove_->setAccessibleName(removeLabel);
}

QString EditorListRow::text() const
{
    return label_->text();
}

QPushButton *EditorListRow::removeButton() const
{
    return remove_;
}
