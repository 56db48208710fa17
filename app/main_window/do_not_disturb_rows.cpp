#include "app/main_window/do_not_disturb_rows.h"

#include "app/app_data.h"
#include "app/main_window/edit_settings.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/control_heights.h"
#include "app/ui/field_box.h"
#include "app/ui/setting_row.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QVBoxLayout>

DoNotDisturbRows::DoNotDisturbRows(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    toggle_ = new AppToggle(QString(), data_.settings().useFocusShortcuts);
    toggleRow_ = new SettingRow(QStringLiteral("moon.fill"), QString(), std::nullopt, toggle_, this);
    column->addWidget(toggleRow_);
    connect(toggle_, &AppToggle::isOnChanged, this,
            [this](bool on) { editSettings(data_, [on](AppSettings &s) { s.useFocusShortcuts = on; }); });

    const AppSettings defaults;
    column->addWidget(nameRow(startLabel_, startField_, defaults.focusOnShortcut, &AppSettings::focusOnShortcut));
    column->addWidget(nameRow(endLabel_, endField_, defaults.focusOffShortcut, &AppSettings::focusOffShortcut));

    help_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, this);
    help_->setWordWrap(true);
    column->addWidget(help_);

    connect(&data_, &AppData::settingsChanged, this, &DoNotDisturbRows::refreshValues);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &DoNotDisturbRows::refreshTexts);
    refreshTexts();
    refreshValues();
}

QWidget *DoNotDisturbRows::nameRow(ThemedLabel *&label, AppTextField *&field, const QString &placeholder,
                                   QString AppSettings::*setting)
{
    auto *row = new QWidget(this);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::ink, row);
    label->setWordWrap(true);
    layout->addWidget(label);
    // A command is the same in every language, so it is typed and shown left to right, in
    // a field the card's width: a longer one wraps at its words and the field grows.
    field = new AppTextField(placeholder, 16);
    field->setLeftToRight(true);
    field->setSingleLine(true);
    layout->addWidget(FieldBox::around(field, controlHeight::kShortcutField, row));
    AppTextField *edited = field;
    connect(field, &QPlainTextEdit::textChanged, this, [this, edited, setting] {
        if (showing_)
            return;
        const QString text = edited->text();
        editSettings(data_, [&text, setting](AppSettings &s) { s.*setting = text; });
    });
    return row;
}

void DoNotDisturbRows::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    toggleRow_->setTitle(s.runShortcuts);
    toggle_->setLabel(s.runShortcuts);
    startLabel_->setText(s.shortcutStart);
    endLabel_->setText(s.shortcutEnd);
    // Each command stands on a line of its own and keeps its left-to-right order there, also
    // inside a right-to-left sentence.
    QStringList lines = s.shortcutHelp.split(QLatin1Char('\n'));
    const AppSettings defaults;
    for (QString &line : lines) {
        if (line == defaults.focusOnShortcut || line == defaults.focusOffShortcut)
            line = QChar(0x2066) + line + QChar(0x2069);
    }
    help_->setText(lines.join(QLatin1Char('\n')));
}

void DoNotDisturbRows::refreshValues()
{
    const AppSettings &settings = data_.settings();
    showSettingOn(toggle_, settings.useFocusShortcuts);
    showing_ = true;
    // setText leaves a field alone when it already shows the text, so typing keeps its
    // cursor and any input-method composition.
    startField_->setText(settings.focusOnShortcut);
    endField_->setText(settings.focusOffShortcut);
    showing_ = false;
}
