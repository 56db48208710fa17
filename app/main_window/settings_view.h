#pragma once

#include <QWidget>

class AppData;
class Page;

// The settings tab's page.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppData &data, QWidget *parent = nullptr);

private:
    void refreshTexts();

    AppData &data_;
    Page *page_;
};
