#pragma once

#include <cmath>

// A length rounded to the whole pixels a widget's geometry takes.
inline int px(double v)
{
    return int(std::lround(v));
}
