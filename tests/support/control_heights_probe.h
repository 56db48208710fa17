#pragma once

#include "app/ui/chip_button.h"
#include "app/ui/control_heights.h"
#include "app/ui/field_box.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/soft_button_style.h"

#include <QStringList>
#include <QWidget>

namespace controlHeightsProbe {

// The shown fields and buttons under a main-window root that stand taller or lower than
// their kind's least height (a field: its box's own), each told by its kind, its text and
// its height; none when all keep them.
inline QStringList offHeight(const QWidget *root)
{
    QStringList out;
    const auto check = [&](const QWidget *w, const char *kind, const QString &text, double height) {
        if (w->isVisibleTo(root) && w->height() != qRound(height))
            out << QStringLiteral("%1 \"%2\" is %3 tall, not %4")
                       .arg(QLatin1String(kind), text)
                       .arg(w->height())
                       .arg(qRound(height));
    };
    const QList<FieldBox *> boxes = root->findChildren<FieldBox *>();
    for (qsizetype i = 0; i < boxes.size(); ++i)
        check(boxes[i], "field", QString::number(i + 1), boxes[i]->minHeight() * boxes[i]->scale());
    for (const StyledButton *b : root->findChildren<StyledButton *>()) {
        if (qobject_cast<const SoftButtonStyle *>(b))
            check(b, "button", b->label(), controlHeight::kSoftButton);
        else if (qobject_cast<const ChipButton *>(b))
            check(b, "chip", b->label(), controlHeight::kChip);
        else if (qobject_cast<const QuietLinkStyle *>(b))
            check(b, "link", b->label(), controlHeight::kQuietLink * OverlayScale::of(b));
    }
    return out;
}

} // namespace controlHeightsProbe
