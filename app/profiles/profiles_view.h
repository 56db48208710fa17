#pragma once

#include <QWidget>

class AppData;
class Page;

// The profiles tab's page.
class ProfilesView : public QWidget {
    Q_OBJECT
public:
    explicit ProfilesView(AppData &data, QWidget *parent = nullptr);

private:
    void refreshTexts();

    AppData &data_;
    Page *page_;
};
