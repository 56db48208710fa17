#pragma once

#include <QWidget>

class AppData;
class SessionController;
class Page;

// The start tab's page while a session runs.
class ActiveSessionView : public QWidget {
    Q_OBJECT
public:
    explicit ActiveSessionView(SessionController &controller, AppData &data, QWidget *parent = nullptr);

private:
    void refreshTexts();

    SessionController &controller_;
    AppData &data_;
    Page *page_;
};
