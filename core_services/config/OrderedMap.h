#pragma once
// A string-keyed map that keeps insertion order and looks keys up by hash. Used by
// PropertyTree, whose JSON text lists members in the order they were added.
// Not thread-safe; a plain value type.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Pelmark {

template <typename V>
class OrderedMap {
public:
    using Item = std::pair<std::string, V>;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    const V* Find(std::string_view key) const {
        auto it = index_.find(std::string(key));
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool Contains(std::string_view key) const { return index_.count(std::string(key)) != 0; }

    /// Replaces the value of an existing key in place (returns true), or appends a new entry.
    bool Set(const std::string& key, V value) {
        auto [it, added] = index_.try_emplace(key, items_.size());
        if (!added) {
            items_[it->second].second = std::move(value);
            return true;
        }
        items_.emplace_back(key, std::move(value));
        return false;
    }
    bool Erase(std::string_view key) {
        auto it = index_.find(std::string(key));
        if (it == index_.end()) return false;
        const std::size_t at = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < items_.size(); ++i) index_[items_[i].first] = i;
        return true;
    }
    void Clear() {
        items_.clear();
        index_.clear();
    }
    void Reserve(std::size_t n) {
        items_.reserve(n);
        index_.reserve(n);
    }

private:
    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace Pelmark
