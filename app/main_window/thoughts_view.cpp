/*
 * Builds the thoughts page and keeps it in step with AppData and the language. Typed text goes to
 * AppData through save(), which does not touch the list; thoughtsChanged() syncs the list and
 * picks between it and the empty state. Labels start out empty and get their words in
 * refreshTexts().
 */
#include "app/main_window/thoughts_view.h"

#include "app/app_data.h"
#include "app/main_window/thought_list.h"
#include "app/thought_hot_key.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/control_heights.h"
#include "app/ui/empty_state.h"
#include "app/ui/field_box.h"
#include "app/ui/page.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ThoughtsView::ThoughtsView(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto *entryRow = new QHBoxLayout;
    entryRow->setSpacing(10);
    field_ = new AppTextField(QString(), 18);
    field_->setOnSubmit([this] { save(); });
    entryRow->addWidget(FieldBox::around(field_, controlHeight::kNewThoughtField, content), 1);
    saveButton_ = new SoftButtonStyle(QString(), content);
    connect(saveButton_, &QPushButton::clicked, this, &ThoughtsView::save);
    entryRow->addWidget(saveButton_, 0, Qt::AlignVCenter);
    column->addLayout(entryRow);

    hint_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, content);
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    auto *empty = new EmptyState(QStringLiteral("lightbulb.fill"), 50, 16, content);
    empty_ = empty;
    emptyLabel_ = empty->label();
    column->addWidget(empty_);

    page_ = new Page(QString(), QString(), content, nullptr, this);
    // The list needs the page's scroll area, so it is created after the page and joins the column
    // last, although `content` is already inside the page.
    list_ = new ThoughtList(data_, page_->scrollArea(), content);
    column->addWidget(list_);
    layout->addWidget(page_);

    connect(&data_, &AppData::thoughtsChanged, this, &ThoughtsView::thoughtsChanged);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ThoughtsView::refreshTexts);
    AppLayout::apply(this);
    // Both signals report later changes only, so the first texts and the first list are filled in
    // by hand.
    refreshTexts();
    thoughtsChanged();
}

QString ThoughtsView::draft() const
{
    return field_->text();
}

void ThoughtsView::save()
{
    // The text is read before the field is emptied.
    data_.addThought(field_->text());
    field_->setText(QString());
}

void ThoughtsView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabThoughts);
    page_->setSubtitle(s.thoughtsSubtitle);
    field_->setPlaceholder(s.newThoughtPlaceholder);
    if (saveButton_->label() != s.save)
        saveButton_->setLabel(s.save);
    hint_->setText(ThoughtHotKey::desktopHoldsKey() ? s.thoughtsHintKeyTaken : s.thoughtsHint);
    emptyLabel_->setText(s.thoughtsEmpty);
}

void ThoughtsView::thoughtsChanged()
{
    list_->sync();
    const bool empty = data_.thoughts().isEmpty();
    // isHidden() tells the widget's own state even while the page itself is not on screen, where
    // isVisible() would be false. When a first thought arrives, `empty` is false and the empty
    // state is not hidden, so it gets hidden and the list shown.
    if (empty_->isHidden() == empty)
        empty_->setVisible(empty);
    if (list_->isHidden() != empty)
        list_->setVisible(!empty);
}
