#pragma once
// The framework's JSON parser and tree writer.
//
// Parsing reads UTF-8 text into a PropertyTree: objects become branches, arrays
// branches of sequential layout (keys "0", "1", ...), quoted values String
// leaves, true/false Boolean, null Null, valid numbers Number leaves (the text is
// kept as written). Any other bare value becomes a String leaf with a warning.
// \u escapes are decoded to UTF-8 (a surrogate pair to one code point, a lone
// surrogate to U+FFFD). A repeated key keeps the last value, with a warning.
//
// Malformed, truncated or too deeply nested text (more than kMaxDepth levels)
// raises InvalidJsonFormatException; positions in messages are byte offsets.
// The parser never reads past the end of its input and does not recurse.
//
// Threading: pure; each call works on its own tree.

#include <memory>
#include <string>
#include <string_view>

#include "core_services/config/PropertyTree.h"

namespace Pelmark::Serialization::Json {

class JsonParser {
public:
    static constexpr int kMaxDepth = 256;

    /// The tree of `text`; empty (or blank) text gives an empty tree.
    static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view text);
    /// Compact JSON of a tree: leaves first, then branches, each in the tree's order.
    static std::string GetJsonFromPropertyTree(const PropertyTree& tree);
    static void AppendJson(std::string& out, const PropertyTree& tree);
};

}  // namespace Pelmark::Serialization::Json
