#pragma once
// Small conveniences.

#include <vector>

namespace Pelmark::ExtensionMethods {

/// A sequence holding just `item`.
template <typename T>
std::vector<T> Yield(T item) {
    return std::vector<T>{std::move(item)};
}

}  // namespace Pelmark::ExtensionMethods
