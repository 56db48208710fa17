#pragma once

#include <QVarLengthArray>
#include <optional>
#include <utility>

// The last few heights a widget with wrapped text worked out, by width: layouts ask for the
// same widths again and again, and each answer shapes the whole text. The owner clears it
// when anything that shapes the text changes.
class HeightsByWidth {
public:
    std::optional<int> find(int width) const
    {
        for (const auto &[w, h] : heights_)
            if (w == width)
                return h;
        return std::nullopt;
    }

    // Keeps the newest few; the oldest goes first.
    void keep(int width, int height)
    {
        if (heights_.size() == kKept)
            heights_.remove(0);
        heights_.append({width, height});
    }

    void clear() { heights_.clear(); }

private:
    static constexpr qsizetype kKept = 8;
    QVarLengthArray<std::pair<int, int>, kKept> heights_;
};
