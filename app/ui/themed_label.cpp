#include "app/ui/themed_label.h"

#include "app/ui/appearance.h"

#include <QEvent>

ThemedLabel::ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color,
                         QWidget *parent)
    : QLabel(parent), color_(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(AppFonts::font(face, points));
    applyAlignment();
    applyTheme();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &ThemedLabel::applyTheme);
}

void ThemedLabel::setFace(AppFontFace face, double points) { setFont(AppFonts::font(face, points)); }

void ThemedLabel::setColorRole(ColorRole color)
{
    if (color_ == color)
        return;
    color_ = color;
    applyTheme();
}

void ThemedLabel::applyTheme()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Theme::current().*color_);
    setPalette(p);
}

void ThemedLabel::setLogicalAlignment(Qt::Alignment alignment)
{
    logical_ = alignment;
    applyAlignment();
}

void ThemedLabel::applyAlignment()
{
    if (logical_ & Qt::AlignAbsolute) {
        setAlignment(logical_);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    Qt::Alignment a = logical_ & ~Qt::AlignHorizontal_Mask;
    const Qt::Alignment horizontal = logical_ & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignLeading)
        a |= (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    else if (horizontal == Qt::AlignTrailing)
        a |= (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    else
        a |= horizontal;
    setAlignment(a);
}

int ThemedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    HeightKey key{text(), font(), contentsMargins(), margin(), indent()};
    if (!(key == heightKey_)) {
        heightKey_ = std::move(key);
        heights_.clear();
    }
    if (const std::optional<int> kept = heights_.find(width))
        return *kept;
    const int height = QLabel::heightForWidth(width);
    heights_.keep(width, height);
    return height;
}

void ThemedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        applyAlignment();
    QLabel::changeEvent(event);
}
