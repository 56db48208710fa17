#include "core/random_source.h"

namespace randomPick {

quint64 below(quint64 bound, RandomSource &source)
{
    __extension__ typedef unsigned __int128 Wide;
    Wide m = Wide(source.nextWord()) * bound;
    quint64 low = quint64(m);
    if (low < bound) {
        // Words whose product falls into the uneven remainder are rejected, so every
        // result is equally likely.
        const quint64 threshold = (0 - bound) % bound;
        while (low < threshold) {
            m = Wide(source.nextWord()) * bound;
            low = quint64(m);
        }
    }
    return quint64(m >> 64);
}

} // namespace randomPick
