#pragma once

#include "app/ui/app_fonts.h"
#include "app/ui/heights_by_width.h"
#include "app/ui/theme_colors.h"

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QRectF>

// A label of outside or localized text in one of the program's faces, coloured by a
// palette entry of the current theme; it recolours itself when the theme changes.
// Text is always shown as plain text.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorRole = QColor ThemeColors::*;

    ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color, QWidget *parent = nullptr);

    void setFace(AppFontFace face, double points);
    void setColorRole(ColorRole color);
    ColorRole colorRole() const { return color_; }

    // Leading and trailing follow the layout direction, not the text: a Persian name
    // in an English window still starts at the left. Default: leading, centred
    // vertically.
    void setLogicalAlignment(Qt::Alignment alignment);

    // A wrapped label lays out its whole text for every width it is asked about, and
    // layouts ask about the same few widths again and again; the answers, and the width of
    // the widest line, are kept until anything that shapes the text changes.
    int heightForWidth(int width) const override;

    // Flowing text wraps as running text should: a word wider than the line breaks inside
    // itself, lines are balanced so the last is not left with one short word, a line's
    // trailing space takes no part in its alignment, and text without right-to-left
    // script gets the tighter line height Latin letters want (the face's own spacing is
    // made for Persian). Sets word wrap.
    void setFlowing(bool flowing);
    bool isFlowing() const { return flowing_; }

    // One laid-out line of flowing text: its text without trailing spaces, where it
    // starts and how wide its letters run, in contents coordinates.
    struct FlowLine {
        QString text;
        QRectF rect;
    };
    QList<FlowLine> flowLines(int width) const;

    // A one-line label that may be narrower than its text and then ends it with "…" at
    // the end of the text's own reading direction.
    void setElided(bool elided);
    // The text as drawn at the label's current width.
    QString shownText() const;
    // The height of one line of flowing text in this label's font.
    double flowLineHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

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
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const HeightKey &) const = default;
    };
    // Forgets the kept measures when what they depend on changed.
    void checkMeasures() const;
    mutable HeightKey heightKey_;
    mutable HeightsByWidth heights_;
    mutable std::optional<double> widest_;

    bool flowing_ = false;
    bool elided_ = false;
    ColorRole color_;
    Qt::Alignment logical_ = Qt::AlignLeading | Qt::AlignVCenter;
};
