/*
 * Builds a prompt over a boxed text field with a button, and hands what was typed to AppData.
 * Return and the button both end in save(), which empties the field, raises justSaved_ and starts
 * a single-shot timer that lowers the flag again. applyTexts() turns the flag into the button's
 * title, so a change of justSaved_ takes effect only with a call to it. Sizes are kept apart from
 * this, in applyScale().
 */
#include "app/overlay/thought_field.h"

#include "app/app_data.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/field_box.h"
#include "app/ui/overlay_label.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

ThoughtField::ThoughtField(AppData &data, QWidget *parent, int savedForMs)
    : QWidget(parent), data_(data), column_(new QVBoxLayout(this)), resetTimer_(new QTimer(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    prompt_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    column_->addWidget(prompt_);
    box_ = new FieldBox(54, std::nullopt, this);
    column_->addWidget(box_);

    const double s = OverlayScale::of(this);
    field_ = new AppTextField(QString(), 18 * s, box_);
    field_->setLeftToRight(false);
    field_->setContextMenuPolicy(Qt::PreventContextMenu);
    field_->setOnSubmit([this] { save(); });
    box_->row()->addWidget(field_, 1, Qt::AlignVCenter);

    button_ = new ClearTextButtonStyle(QString(), box_);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::PointingHandCursor);
    box_->row()->addWidget(button_, 0, Qt::AlignVCenter);
    connect(button_, &QPushButton::clicked, this, &ThoughtField::save);

    resetTimer_->setSingleShot(true);
    resetTimer_->setInterval(savedForMs);
    connect(resetTimer_, &QTimer::timeout, this, [this] {
        justSaved_ = false;
        applyTexts();
    });

    applyScale();
    applyTexts();
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ThoughtField::applyTexts);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &ThoughtField::applyTexts);
}

void ThoughtField::save()
{
    // A thought of nothing but spaces and line breaks would not be stored, so it must not
    // be confirmed either.
    const QString text = field_->text();
    if (text.trimmed().isEmpty())
        return;
    // The text goes out as typed, outer spaces included; the trimmed copy serves only the test
    // above.
    data_.addThought(text);
    field_->setText(QString());
    // With the default 2000 ms, a second save 1.5 s after the first finds the timer running, so
    // the title goes back 0.5 s after that second save.
    justSaved_ = true;
    // The title goes back two seconds after the earliest save not yet undone.
    if (!resetTimer_->isActive())
        resetTimer_->start();
    applyTexts();
}

void ThoughtField::reset()
{
    // A timer left running would count for the next save too, since save() does not restart an
    // active one, and would cut its confirmation short.
    resetTimer_->stop();
    justSaved_ = false;
    field_->setText(QString());
    applyTexts();
    field_->setFocusOnAppear(true);
}

void ThoughtField::applyTexts()
{
    const AppStrings &s = AppStrings::current();
    prompt_->setTextIfChanged(s.thoughtFieldPrompt);
    field_->setPlaceholder(s.thoughtFieldExample);
    const QString title = justSaved_ ? s.saved : s.save;
    if (button_->label() != title)
        button_->setLabel(title);
    QPalette p = button_->palette();
    p.setColor(QPalette::WindowText, Theme::current().accent);
    button_->setPalette(p);
}

void ThoughtField::applyScale()
{
    const double s = OverlayScale::of(this);
    column_->setSpacing(int(std::lround(8 * s)));
    field_->setFontSize(18 * s);
    button_->setFont(AppFonts::font(AppFontFace::semiBold, 17 * s));
    button_->setMinimumHeight(int(std::lround(44 * s)));
}

bool ThoughtField::event(QEvent *event)
{
    // A new parent can bring another scale, so it is handled like an announced change.
    if (event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange)
        applyScale();
    return QWidget::event(event);
}

void ThoughtField::hideEvent(QHideEvent *event)
{
    // Unlike reset(), hiding leaves the typed text in the field; only the confirmation is dropped.
    resetTimer_->stop();
    justSaved_ = false;
    applyTexts();
    QWidget::hideEvent(event);
}
