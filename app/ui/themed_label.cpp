#include "app/ui/themed_label.h"

#include "app/ui/appearance.h"

ThemedLabel::ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color,
                         QWidget *parent)
    : QLabel(parent), color_(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(AppFonts::font(face, points));
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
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
