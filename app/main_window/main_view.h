#pragma once

#include <QWidget>

class AppData;
class SessionController;
class Page;

enum class MainTab { start, profiles, thoughts, stats, settings };

// The main window's content.
class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(SessionController &controller, AppData &data, MainTab tab = MainTab::start, QWidget *parent = nullptr);

    MainTab tab() const { return tab_; }

private:
    void refreshTexts();

    SessionController &controller_;
    AppData &data_;
    MainTab tab_;
    Page *page_;
};
