#pragma once

#include "app/ui/binding.h"
#include "app/ui/clear_text_button_style.h"
#include "core/color_theme.h"

#include <QWidget>

// One theme's tile: a miniature of its window background with a ring in its accent
// gradient, and its name below. The chosen tile has a heavier ink border, a check mark
// and a semibold name; borders and names are drawn in the current theme's colours.
class ThemeTile : public ClearTextButtonStyle {
    Q_OBJECT
public:
    explicit ThemeTile(ColorTheme theme, QWidget *parent = nullptr);

    ColorTheme theme() const { return theme_; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    QString name() const { return name_; }
    void setName(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The tile's height is fixed; it never depends on the label's wrapping.
    bool hasHeightForWidth() const override { return false; }
    QPainterPath shape() const override;

    static constexpr double kPreviewHeight = 84;

protected:
    void paintLabel(QPainter &p) override;

private:
    QFont nameFont() const;

    ColorTheme theme_;
    QString name_;
};

// The row of three theme tiles of the settings page. A click writes the tile's theme
// through the binding, also when it is the chosen one already.
class ThemePicker : public QWidget {
    Q_OBJECT
public:
    explicit ThemePicker(Binding<ColorTheme> selection, QWidget *parent = nullptr);

    // Marks the tile of the binding's value and names the tiles in the current language.
    void refresh();

    ThemeTile *tile(ColorTheme theme) const;

private:
    Binding<ColorTheme> selection_;
    QList<ThemeTile *> tiles_;
};
