#pragma once

#include <QWidget>

class AppData;
class AppToggle;
class SettingRow;

// The display card's content: the quote-backdrop switch, a hairline, the floating-timer
// switch. The switches show the stored values and follow every change of them.
class DisplaySettingsRows : public QWidget {
    Q_OBJECT
public:
    explicit DisplaySettingsRows(AppData &data, QWidget *parent = nullptr);

    AppToggle *backdropToggle() const { return backdrop_; }
    AppToggle *floatingTimerToggle() const { return floatingTimer_; }
    SettingRow *backdropRow() const { return backdropRow_; }

private:
    void refreshTexts();
    void refreshValues();

    AppData &data_;
    AppToggle *backdrop_;
    AppToggle *floatingTimer_;
    SettingRow *backdropRow_;
    SettingRow *floatingTimerRow_;
};
