/*
 * Builds settings rows whose controls edit AppData and follow it. A user's change goes through
 * editSettings(), which writes the settings back as a whole; settingsChanged leads to
 * refreshValues(), which puts the stored values into the controls. That second path must not write
 * again, so toggles are set with their signals blocked and the command fields are guarded by
 * showing_. Texts take a separate path, refreshTexts(), run at construction and on a language
 * change.
 */
#include "app/main_window/settings_cards.h"

#include "app/app_data.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/control_heights.h"
#include "app/ui/field_box.h"
#include "app/ui/setting_row.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A one-pixel rule across the card in the theme's line colour.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The colour is read at paint time, so a repaint is enough to take on a new theme.
        connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::current().line); }
};

// Shows a stored value without reporting it as a user's change: with the signals blocked,
// isOnChanged does not reach the handlers that write settings.
void showOn(AppToggle *toggle, bool on)
{
    const QSignalBlocker block(toggle);
    toggle->setOn(on);
}

} // namespace

// Starts from the current settings and lets `change` alter its part, so the other fields keep
// their stored values. `change` runs before this returns, which lets callers capture locals by
// reference.
void editSettings(AppData &data, const std::function<void(AppSettings &)> &change)
{
    AppSettings settings = data.settings();
    change(settings);
    data.setSettings(settings);
}

// ---------------------------------------------------------------- display

DisplaySettingsRows::DisplaySettingsRows(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The toggle gets its stored value before isOnChanged is connected, so building the row writes
    // nothing. Its label stays empty until refreshTexts() at the end of the constructor.
    backdrop_ = new AppToggle(QString(), data_.settings().showQuoteBackdrop);
    backdropRow_ = new SettingRow(QStringLiteral("text.quote"), QString(), std::nullopt, backdrop_, this);
    column->addWidget(backdropRow_);
    column->addWidget(new Hairline(this));
    floatingTimer_ = new AppToggle(QString(), data_.settings().showFloatingTimer);
    floatingTimerRow_ = new SettingRow(QStringLiteral("clock.fill"), QString(), std::nullopt, floatingTimer_, this);
    column->addWidget(floatingTimerRow_);

    connect(backdrop_, &AppToggle::isOnChanged, this,
            [this](bool on) { editSettings(data_, [on](AppSettings &s) { s.showQuoteBackdrop = on; }); });
    connect(floatingTimer_, &AppToggle::isOnChanged, this,
            [this](bool on) { editSettings(data_, [on](AppSettings &s) { s.showFloatingTimer = on; }); });
    connect(&data_, &AppData::settingsChanged, this, &DisplaySettingsRows::refreshValues);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &DisplaySettingsRows::refreshTexts);
    refreshTexts();
}

void DisplaySettingsRows::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    backdropRow_->setTitle(s.showBackdrop);
    backdrop_->setLabel(s.showBackdrop);
    floatingTimerRow_->setTitle(s.showFloatingTimer);
    floatingTimer_->setLabel(s.showFloatingTimer);
}

void DisplaySettingsRows::refreshValues()
{
    showOn(backdrop_, data_.settings().showQuoteBackdrop);
    showOn(floatingTimer_, data_.settings().showFloatingTimer);
}

// ---------------------------------------------------------------- Do Not Disturb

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

    // A default-constructed AppSettings supplies the placeholders, so they follow the defaults and
    // not what the user has stored.
    const AppSettings defaults;
    column->addWidget(nameRow(startLabel_, startField_, defaults.focusOnShortcut, &AppSettings::focusOnShortcut));
    column->addWidget(nameRow(endLabel_, endField_, defaults.focusOffShortcut, &AppSettings::focusOffShortcut));

    help_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, this);
    help_->setWordWrap(true);
    column->addWidget(help_);

    connect(&data_, &AppData::settingsChanged, this, &DoNotDisturbRows::refreshValues);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &DoNotDisturbRows::refreshTexts);
    refreshTexts();
    // The command fields are created with a placeholder but no text, so the stored commands have
    // to be filled in here. nameRow() has connected them by now; showing_ keeps this from being
    // saved as an edit.
    refreshValues();
}

// Builds one labelled command field and hands the label and field back through the two reference
// parameters, which are the caller's members. `setting` names the AppSettings string to edit, so
// the same code serves the start and the end command.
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
    // A copy of the pointer for the handler to hold, since `field` is itself a reference to the
    // caller's pointer.
    AppTextField *edited = field;
    connect(field, &QPlainTextEdit::textChanged, this, [this, edited, setting] {
        // textChanged also fires when refreshValues() fills the field; only edits made outside it
        // are saved. Each such edit is written at once, an emptied field as an empty string.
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
    // Only a line that equals a default command exactly is wrapped, in U+2066 (left-to-right
    // isolate) and U+2069 (end of isolate). In a help text of a sentence, a command and another
    // sentence, the middle line gets the marks and the sentences keep their own direction.
    for (QString &line : lines) {
        if (line == defaults.focusOnShortcut || line == defaults.focusOffShortcut)
            line = QChar(0x2066) + line + QChar(0x2069);
    }
    help_->setText(lines.join(QLatin1Char('\n')));
}

void DoNotDisturbRows::refreshValues()
{
    const AppSettings &settings = data_.settings();
    showOn(toggle_, settings.useFocusShortcuts);
    // Raised around both setText calls, so that filling one field cannot write settings while the
    // other still shows its old text. Unlike blocked signals, the flag silences just the saving
    // handler; others connected to textChanged still hear it.
    showing_ = true;
    // setText leaves a field alone when it already shows the text, so typing keeps its
    // cursor and any input-method composition.
    startField_->setText(settings.focusOnShortcut);
    endField_->setText(settings.focusOffShortcut);
    showing_ = false;
}
