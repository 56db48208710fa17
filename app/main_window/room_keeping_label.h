#pragma once

#include "app/ui/themed_label.h"

#include <QStringList>
#include <memory>
#include <vector>

// A label that takes the height of the tallest of the texts it may come to show (its text in
// each language, for each profile), so that a change among them moves nothing that stands
// under it: a control never arrives under a pointer that was aimed at another.
class RoomKeepingLabel : public ThemedLabel {
    Q_OBJECT
public:
    using ThemedLabel::ThemedLabel;
    ~RoomKeepingLabel() override;

    // The texts whose room the label keeps besides its own.
    void setRoomFor(const QStringList &texts);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // Each kept text, laid out as this label lays out its own.
    ThemedLabel &probe(qsizetype i) const;

    QStringList room_;
    mutable std::vector<std::unique_ptr<ThemedLabel>> probes_;
};
