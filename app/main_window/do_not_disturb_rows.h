#pragma once

#include "core/app_settings.h"

#include <QWidget>

class AppData;
class AppTextField;
class AppToggle;
class SettingRow;
class ThemedLabel;

// The Do Not Disturb card's content: the switch that runs the user's commands when a
// session starts and ends, the two command lines and a help line. Nothing is disabled
// while the switch is off. Each keystroke in a command field is stored as typed.
class DoNotDisturbRows : public QWidget {
    Q_OBJECT
public:
    explicit DoNotDisturbRows(AppData &data, QWidget *parent = nullptr);

    AppToggle *shortcutsToggle() const { return toggle_; }
    AppTextField *startField() const { return startField_; }
    AppTextField *endField() const { return endField_; }
    ThemedLabel *startLabel() const { return startLabel_; }
    ThemedLabel *helpLabel() const { return help_; }

private:
    QWidget *nameRow(ThemedLabel *&label, AppTextField *&field, const QString &placeholder,
                     QString AppSettings::*setting);
    void refreshTexts();
    void refreshValues();

    AppData &data_;
    AppToggle *toggle_;
    SettingRow *toggleRow_;
    ThemedLabel *startLabel_ = nullptr;
    ThemedLabel *endLabel_ = nullptr;
    AppTextField *startField_ = nullptr;
    AppTextField *endField_ = nullptr;
    ThemedLabel *help_;
    // Set while stored values are shown, so showing them writes nothing back.
    bool showing_ = false;
};
