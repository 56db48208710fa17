#pragma once

#include "app/ui/app_fonts.h"
#include "app/ui/heights_by_width.h"
#include "app/ui/theme.h"

#include <QFont>
#include <QLabel>
#include <QMargins>

// A label of outside or localized text in one of the program's faces, coloured by a
// palette entry of the current theme; it recolours itself when the theme changes.
// Text is always shown as plain text.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorRole = QColor ThemeColors::*;

    ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color,
                QWidget *parent = nullptr);

    void setFace(AppFontFace face, double points);
    void setColorRole(ColorRole color);
    ColorRole colorRole() const { return color_; }

    // Leading and trailing follow the layout direction, not the text: a Persian name
    // in an English window still starts at the left. Default: leading, centred
    // vertically.
    void setLogicalAlignment(Qt::Alignment alignment);
    Qt::Alignment logicalAlignment() const { return logical_; }

    // A wrapped label lays out its whole text for every width it is asked about, and
    // layouts ask about the same few widths again and again; the answers are kept until
    // anything that shapes the text changes.
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    void applyAlignment();

    // What the height of wrapped text depends on.
    struct HeightKey {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        bool operator==(const HeightKey &) const = default;
    };
    mutable HeightKey heightKey_;
    mutable HeightsByWidth heights_;

    ColorRole color_;
    Qt::Alignment logical_ = Qt::AlignLeading | Qt::AlignVCenter;
};
