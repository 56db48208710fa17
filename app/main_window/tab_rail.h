#pragma once

#include "app/main_window/main_tab.h"
#include "app/ui/symbols.h"

#include <QHash>
#include <QWidget>

class PhoneLink;
class RailButton;
class ThemedLabel;

// The small phone symbol shown while a phone is paired.
class PhoneMark : public QWidget {
    Q_OBJECT
public:
    explicit PhoneMark(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

    // The symbol's side in device-independent pixels.
    static constexpr double kSymbolSide = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The column at the leading edge of the main window: the mark, the name, the buttons of
// the first four tabs, free space, the phone symbol while a phone is paired and the
// settings button at the bottom. Pressing a button asks for its tab; the rail shows the
// selection it is told.
class TabRail : public QWidget {
    Q_OBJECT
public:
    explicit TabRail(PhoneLink &phone, QWidget *parent = nullptr);

    void setSelected(MainTab tab);
    MainTab selected() const { return selected_; }
    RailButton *button(MainTab tab) const { return buttons_.value(tab); }
    PhoneMark *phoneMark() const { return phoneMark_; }
    QWidget *surface() const { return surface_; }

    static constexpr int kWidth = 124;

signals:
    void tabPressed(MainTab tab);

private:
    void refreshTexts();
    void refreshPhone();

    PhoneLink &phone_;
    // The buttons' symbols, drawn while the page is built.
    Symbols::RenderAhead symbolsAhead_;
    MainTab selected_ = MainTab::start;
    QWidget *surface_;
    QHash<MainTab, RailButton *> buttons_;
    PhoneMark *phoneMark_;
};
