/*
 * Installs nested layouts on `parent`, which must not have one yet.
 */
#include "app/ui/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *centredColumn(QWidget *parent, int maxWidth, int spacing)
{
    auto *rows = new QVBoxLayout(parent);
    auto *middle = new QHBoxLayout;
    auto *holder = new QWidget(parent);
    holder->setMaximumWidth(maxWidth);
    middle->addStretch();
    // Only the holder has a stretch factor: it grows to maxWidth first, then the side stretches
    // share the rest.
    middle->addWidget(holder, 1);
    middle->addStretch();
    rows->addStretch();
    rows->addLayout(middle);
    rows->addStretch();
    auto *column = new QVBoxLayout(holder);
    column->setSpacing(spacing);
    return column;
}
