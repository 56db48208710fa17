/*
 * Puts a given field into a padded layout and paints a rounded box behind it in the current
 * theme's colours, repainting when the theme changes.
 */
#include "app/main_window/entry_box.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

EntryBox::EntryBox(QWidget *field, double minHeight, QWidget *parent) : QWidget(parent), field_(field)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->addWidget(field_, 1, Qt::AlignVCenter);
    setMinimumHeight(int(std::ceil(minHeight)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void EntryBox::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is centred on the path, so the half-pixel inset keeps the line inside the widget and
    // on whole pixels: a left edge at 0.5 covers 0 to 1.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, c.raised);
    p.strokePath(path, QPen(c.line, 1));
}
