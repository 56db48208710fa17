#pragma once

#include "core/random_source.h"

// Each word is 8 bytes from the operating system's random generator.
class SystemRandomSource final : public RandomSource {
public:
    quint64 nextWord() override;
};
