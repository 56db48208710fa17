#pragma once

#include <functional>

// A two-way handle on one value that lives elsewhere (usually in AppData): the view reads
// it at each use and writes it through `set`, so it never holds a stale copy.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T &)> set;
};
