#pragma once

#include <QWidget>
#include <optional>

class CardSurface;
class QVBoxLayout;
class ThemedLabel;

// A titled group of controls on a card surface. The title is optional; the body holds
// the content with `spacing` between its items and 18 of padding.
class Card : public QWidget {
    Q_OBJECT
public:
    Card(const std::optional<QString> &title, double spacing, QWidget *content = nullptr, QWidget *parent = nullptr);

    std::optional<QString> title() const { return title_; }
    void setTitle(const std::optional<QString> &title);

    // Where the content goes; further items may be added by the caller.
    QVBoxLayout *bodyLayout() const { return bodyLayout_; }
    CardSurface *surface() const { return surface_; }
    // Null when the card has no title.
    ThemedLabel *titleLabel() const { return titleLabel_; }

private:
    std::optional<QString> title_;
    QWidget *titleRow_ = nullptr;
    ThemedLabel *titleLabel_ = nullptr;
    CardSurface *surface_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
};
