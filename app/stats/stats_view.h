#pragma once

#include <QWidget>

class AppData;
class Page;

// The statistics tab's page.
class StatsView : public QWidget {
    Q_OBJECT
public:
    explicit StatsView(AppData &data, QWidget *parent = nullptr);

private:
    void refreshTexts();

    AppData &data_;
    Page *page_;
};
