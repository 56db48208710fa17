#pragma once

#include <QWidget>

class AppData;
class Page;

// The thoughts tab's page.
class ThoughtsView : public QWidget {
    Q_OBJECT
public:
    explicit ThoughtsView(AppData &data, QWidget *parent = nullptr);

private:
    void refreshTexts();

    AppData &data_;
    Page *page_;
};
