/*
 * Reports a height that holds the label's own text and the tallest of a list of other texts.
 * setRoomFor() stores the list; the height queries go through probe(), which builds one hidden
 * label for each text when first needed and brings its style in line with this label before it is
 * measured.
 */
#include "app/main_window/room_keeping_label.h"

RoomKeepingLabel::~RoomKeepingLabel() = default;

void RoomKeepingLabel::setRoomFor(const QStringList &texts)
{
    if (texts == room_)
        return;
    room_ = texts;
    // probe() compares only the counts, so a new list of the same length would otherwise go on
    // being measured with the old texts.
    probes_.clear();
    updateGeometry();
}

ThemedLabel &RoomKeepingLabel::probe(qsizetype i) const
{
    if (probes_.size() != size_t(room_.size())) {
        probes_.clear();
        for (const QString &text : room_) {
            // Without a parent: probes_ owns these labels. The face and size given here give way
            // to font() below.
            auto label = std::make_unique<ThemedLabel>(text, AppFontFace::regular, 14, colorRole());
            label->setAttribute(Qt::WA_DontShowOnScreen);
            probes_.push_back(std::move(label));
        }
    }
    // Shaped as this label is now: face, wrapping, margins and direction.
    ThemedLabel &label = *probes_[size_t(i)];
    if (label.font() != font())
        label.setFont(font());
    if (label.isFlowing() != isFlowing())
        label.setFlowing(isFlowing());
    if (label.wordWrap() != wordWrap())
        label.setWordWrap(wordWrap());
    if (label.contentsMargins() != contentsMargins())
        label.setContentsMargins(contentsMargins());
    if (label.layoutDirection() != layoutDirection())
        label.setLayoutDirection(layoutDirection());
    return label;
}

int RoomKeepingLabel::heightForWidth(int width) const
{
    // Starts from the label's own text, so an empty list changes nothing. With 20 for its own text
    // and 40 and 60 for the kept ones, the result is 60.
    int height = ThemedLabel::heightForWidth(width);
    for (qsizetype i = 0; i < room_.size(); ++i)
        height = std::max(height, probe(i).heightForWidth(width));
    return height;
}

QSize RoomKeepingLabel::sizeHint() const
{
    QSize size = ThemedLabel::sizeHint();
    // The height belongs to the hinted width, so it is worked out again for that width; without
    // wrapping the base class's hint stands.
    if (wordWrap())
        size.setHeight(heightForWidth(size.width()));
    return size;
}

QSize RoomKeepingLabel::minimumSizeHint() const
{
    QSize size = ThemedLabel::minimumSizeHint();
    if (wordWrap())
        size.setHeight(heightForWidth(size.width()));
    return size;
}
