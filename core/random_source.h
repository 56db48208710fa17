#pragma once

#include <QtGlobal>

// A source of uniformly distributed unsigned 64-bit words. Tests pass a fixed sequence
// so that shuffles are reproducible.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual quint64 nextWord() = 0;
};

namespace randomPick {

// A uniform pick in [0, bound) by multiply-and-reject on 64-bit words; bound > 0.
quint64 below(quint64 bound, RandomSource &source);

} // namespace randomPick
