#pragma once

#include <QWidget>

class AppData;
class Card;
class DisplaySettingsRows;
class DoNotDisturbRows;
class SegmentedBar;
class Page;
class PhoneSection;
class ThemePicker;

// The settings tab's page: colour theme, language, the phone, the display switches and
// the Do Not Disturb shortcuts, on one scrolling page. Every control writes the stored
// settings at once; there is no save or cancel step. The page keeps nothing of its own
// and shows every change of the settings in place, wherever it was made.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppData &data, QWidget *parent = nullptr);

    Page *page() const { return page_; }
    Card *themeCard() const { return themeCard_; }
    Card *languageCard() const { return languageCard_; }
    Card *displayCard() const { return displayCard_; }
    Card *doNotDisturbCard() const { return doNotDisturbCard_; }
    ThemePicker *themePicker() const { return themePicker_; }
    SegmentedBar *languageBar() const { return languageBar_; }
    PhoneSection *phoneSection() const { return phoneSection_; }
    DisplaySettingsRows *displayRows() const { return displayRows_; }
    DoNotDisturbRows *doNotDisturbRows() const { return doNotDisturbRows_; }

private:
    void refreshTexts();

    AppData &data_;
    Page *page_;
    Card *themeCard_;
    Card *languageCard_;
    Card *displayCard_;
    Card *doNotDisturbCard_;
    ThemePicker *themePicker_;
    SegmentedBar *languageBar_;
    PhoneSection *phoneSection_;
    DisplaySettingsRows *displayRows_;
    DoNotDisturbRows *doNotDisturbRows_;
};
