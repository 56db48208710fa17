#pragma once

#include "app/ui/card_surface.h"

class ThemedLabel;

// A titled card around one chart, as wide as the page allows.
class ChartCard : public CardSurface {
    Q_OBJECT
public:
    ChartCard(const QString &title, QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    ThemedLabel *titleLabel() const { return title_; }
    QWidget *content() const { return content_; }

private:
    ThemedLabel *title_;
    QWidget *content_;
};
