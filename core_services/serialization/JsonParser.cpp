#include "core_services/serialization/JsonParser.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core_services/logging/Log.h"
#include "core_services/serialization/JsonProperty.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/serialization/JsonUtility.h"
#include "core_services/utility/Utf8.h"

namespace Pelmark::Serialization::Json {

/// The parser's direct access to a tree's member lists.
class TreeBuilder {
public:
    using Leaf = PropertyTree::Leaf;
    using Branch = PropertyTree::Branch;

    /// Members gathered for one open object or array. Small ones are collected
    /// here and moved into the tree once, at their final size, when the object
    /// closes; past kScanLimit members they move into the tree early and go on
    /// there, where the tree's key index finds repeated keys.
    struct Members {
        std::vector<Leaf> leaves;
        std::vector<Branch> branches;
        bool inTree = false;
    };

    /// Adds a member; true when its key was already taken (the new one replaces it).
    /// `key` is moved from unless it was taken.
    static bool AddLeaf(PropertyTree& tree, Members& m, bool checkKey, std::string& key, std::string value,
                        JsonObjectType type) {
        if (m.inTree) {
            if (checkKey && Taken(tree, key))
                return tree.SetProperty(key, std::move(value), type);
            tree.AppendLeaf(Leaf(std::move(key), std::move(value), type));
            return false;
        }
        if (checkKey) {
            for (Leaf& l : m.leaves)
                if (l.key_ == key) {
                    l.value_ = std::move(value);
                    l.type_ = type;
                    return true;
                }
            for (auto b = m.branches.begin(); b != m.branches.end(); ++b)
                if (b->key_ == key) {
                    m.branches.erase(b);
                    m.leaves.emplace_back(key, std::move(value), type);
                    return true;
                }
        }
        m.leaves.emplace_back(std::move(key), std::move(value), type);
        Spill(tree, m);
        return false;
    }

    static bool AddBranch(PropertyTree& tree, Members& m, bool checkKey, std::string& key,
                          std::shared_ptr<PropertyTree> child) {
        if (m.inTree) {
            if (checkKey && Taken(tree, key))
                return tree.SetPropertyTree(key, std::move(child));
            tree.AppendBranch(Branch(std::move(key), std::move(child)));
            return false;
        }
        if (checkKey) {
            for (Branch& b : m.branches)
                if (b.key_ == key) {
                    b.tree_ = std::move(child);
                    return true;
                }
            for (auto l = m.leaves.begin(); l != m.leaves.end(); ++l)
                if (l->key_ == key) {
                    m.leaves.erase(l);
                    m.branches.emplace_back(key, std::move(child));
                    return true;
                }
        }
        m.branches.emplace_back(std::move(key), std::move(child));
        Spill(tree, m);
        return false;
    }

    /// The object closed: its members go into the tree.
    static void Finish(PropertyTree& tree, Members& m) {
        if (!m.inTree) {
            Move(m.leaves, tree.leaves_, m.leaves.size());
            Move(m.branches, tree.branches_, m.branches.size());
        }
        m.inTree = false;
    }

private:
    static bool Taken(const PropertyTree& tree, const std::string& key) {
        const PropertyTree::Found found = tree.FindOwn(key);
        return found.leaf || found.branch;
    }

    static void Spill(PropertyTree& tree, Members& m) {
        const std::size_t count = m.leaves.size() + m.branches.size();
        if (count <= PropertyTree::kScanLimit) return;
        Move(m.leaves, tree.leaves_, 2 * m.leaves.size());
        Move(m.branches, tree.branches_, 2 * m.branches.size());
        m.inTree = true;
    }

    template <typename T>
    static void Move(std::vector<T>& from, std::vector<T>& to, std::size_t reserve) {
        if (from.empty()) return;
        to.reserve(reserve);
        for (T& item : from) to.push_back(std::move(item));
        from.clear();
    }
};

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::shared_ptr<PropertyTree> Run() {
        SkipBlanks();
        if (pos_ >= text_.size()) return std::make_shared<PropertyTree>();
        const char first = text_[pos_];
        if (first != '{' && first != '[') NotAllowed(first);
        auto root = std::make_shared<PropertyTree>();
        root->SetSequentialLayout(first == '[');
        Push(root.get());
        ++pos_;
        ParseFrames();
        SkipBlanks();
        if (pos_ < text_.size()) NotAllowed(text_[pos_]);
        return root;
    }

private:
    enum class State { Open, AfterComma, AfterKey, ExpectValue, AfterValue };
    struct Frame {
        PropertyTree* tree;
        State state = State::Open;
        std::size_t index = 0;
        std::string key;
    };

    void Push(PropertyTree* tree) {
        stack_.push_back(Frame{tree, State::Open, 0, {}});
        if (members_.size() < stack_.size()) members_.resize(stack_.size());
    }
    TreeBuilder::Members& MembersOf() { return members_[stack_.size() - 1]; }

    [[noreturn]] void Fail(const std::string& message) const { throw InvalidJsonFormatException(message); }

    std::string Excerpt(std::size_t at) const {
        std::size_t begin = at > 10 ? at - 10 : 0;
        if (begin > text_.size()) begin = text_.size();
        std::size_t end = std::min(text_.size(), begin + 30);
        // Keep whole UTF-8 sequences.
        while (begin > 0 && begin < text_.size() && (static_cast<unsigned char>(text_[begin]) & 0xC0) == 0x80) --begin;
        while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
        return std::string(text_.substr(begin, end - begin));
    }
    std::string At() const { return "JSON error at '" + std::to_string(pos_) + "' '" + Excerpt(pos_) + "': "; }

    [[noreturn]] void NotAllowed(char c) const {
        Fail(At() + "Read a '" + std::string(1, c) +
             "' character, but because currently not parsing neither key, nor value, this is not allowed.");
    }
    [[noreturn]] void NoKey() const { Fail(At() + "Read a ':' character, but there is no key before it."); }
    [[noreturn]] void UnexpectedEnd() const { Fail(At() + "Unexpected end of the text."); }

    void SkipBlanks() {
        // Indentation: eight spaces at a time.
        constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
        while (text_.size() - pos_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, text_.data() + pos_, 8);
            if (w != kSpaces) break;
            pos_ += 8;
        }
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    std::string MemberKey(Frame& frame) {
        if (frame.tree->HasSequentialLayout()) return std::to_string(frame.index++);
        return std::move(frame.key);
    }

    void AddLeaf(Frame& frame, std::string value, JsonObjectType type) {
        const bool sequential = frame.tree->HasSequentialLayout();
        std::string key = MemberKey(frame);
        if (TreeBuilder::AddLeaf(*frame.tree, MembersOf(), !sequential, key, std::move(value), type))
            Duplicate(key);
        frame.state = State::AfterValue;
    }
    static void Duplicate(const std::string& key) {
        Log::Warning("Duplicate key '" + key + "' in JSON; the last value is used.");
    }

    void ParseFrames() {
        while (!stack_.empty()) {
            SkipBlanks();
            if (pos_ >= text_.size()) UnexpectedEnd();
            Frame& frame = stack_.back();
            const bool sequential = frame.tree->HasSequentialLayout();
            const char c = text_[pos_];
            const char closer = sequential ? ']' : '}';

            if (c == ':') {
                if (frame.state != State::AfterKey) NoKey();
                frame.state = State::ExpectValue;
                ++pos_;
                continue;
            }
            switch (frame.state) {
                case State::Open:
                case State::AfterComma:
                    // "," ends a member and the closer ends the tree, so a trailing comma is harmless.
                    if (c == closer) {
                        Close();
                        continue;
                    }
                    if (!sequential) {
                        if (c != '"') NotAllowed(c);
                        ++pos_;
                        frame.key = ReadQuoted();
                        frame.state = State::AfterKey;
                        continue;
                    }
                    frame.state = State::ExpectValue;
                    [[fallthrough]];
                case State::ExpectValue:
                    ParseValue(frame, c);
                    continue;
                case State::AfterKey:
                    NotAllowed(c);
                case State::AfterValue:
                    if (c == ',') {
                        frame.state = State::AfterComma;
                        ++pos_;
                        continue;
                    }
                    if (c == closer) {
                        Close();
                        continue;
                    }
                    NotAllowed(c);
            }
        }
    }

    void Close() {
        ++pos_;
        TreeBuilder::Finish(*stack_.back().tree, MembersOf());
        stack_.pop_back();
        if (!stack_.empty()) stack_.back().state = State::AfterValue;
    }

    void ParseValue(Frame& frame, char c) {
        if (c == '"') {
            ++pos_;
            AddLeaf(frame, ReadQuoted(), JsonObjectType::String);
            return;
        }
        if (c == '{' || c == '[') {
            if (static_cast<int>(stack_.size()) >= JsonParser::kMaxDepth)
                Fail(At() + "Nesting deeper than " + std::to_string(JsonParser::kMaxDepth) + " levels is not allowed.");
            auto child = std::make_shared<PropertyTree>();
            child->SetSequentialLayout(c == '[');
            const bool sequential = frame.tree->HasSequentialLayout();
            std::string key = MemberKey(frame);
            PropertyTree* raw = child.get();
            if (TreeBuilder::AddBranch(*frame.tree, MembersOf(), !sequential, key, std::move(child))) Duplicate(key);
            frame.state = State::AfterValue;  // once the child closes
            ++pos_;
            Push(raw);
            return;
        }
        if (c == ',' || c == '}' || c == ']') NotAllowed(c);
        ReadBare(frame);
    }

    void ReadBare(Frame& frame) {
        const std::size_t start = pos_;
        while (true) {
            if (pos_ >= text_.size()) UnexpectedEnd();
            const char c = text_[pos_];
            if (c == ',' || c == '}' || c == ']') break;
            if (c == '"')
                Fail(At() + "Read a '\"' character, but currently parsing unenquoted value, this is not allowed!");
            if (c == '{' || c == '[') NotAllowed(c);
            if (c == ':') NoKey();
            ++pos_;
        }
        std::size_t end = pos_;
        while (end > start && (text_[end - 1] == ' ' || text_[end - 1] == '\t' || text_[end - 1] == '\n' ||
                               text_[end - 1] == '\r'))
            --end;
        std::string value(text_.substr(start, end - start));
        JsonObjectType type;
        if (value == "true" || value == "false") type = JsonObjectType::Boolean;
        else if (value == "null") type = JsonObjectType::Null;
        else if (JsonUtility::IsValidJsonNumber(value)) type = JsonObjectType::Number;
        else {
            Log::Warning("The value " + value +
                         " is not a proper unescaped value in JSON. This will throw exceptions in future updates");
            type = JsonObjectType::String;
        }
        AddLeaf(frame, std::move(value), type);
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    /// Four hex digits at pos_ (pos_ then moves past them).
    char32_t ReadHex4() {
        if (text_.size() - pos_ < 4) {
            pos_ = text_.size();
            UnexpectedEnd();
        }
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = HexValue(text_[pos_ + static_cast<std::size_t>(i)]);
            if (v < 0)
                Fail("The incoming unicode sequence '0x" + std::string(text_.substr(pos_, 4)) +
                     "' can not be parsed to an integer!");
            unit = unit * 16 + static_cast<char32_t>(v);
        }
        pos_ += 4;
        return unit;
    }

    /// The text of a quoted key or value; pos_ is just past the opening quote.
    std::string ReadQuoted() {
        std::string out;
        const char* end = text_.data() + text_.size();
        while (true) {
            // The run up to the next quote or backslash, eight bytes at a time.
            static_assert(std::endian::native == std::endian::little, "the word scan reads bytes low first");
            const char* begin = text_.data() + pos_;
            const char* stop = begin;
            constexpr std::uint64_t kOnes = 0x0101010101010101ull;
            constexpr std::uint64_t kHigh = 0x8080808080808080ull;
            while (end - stop >= 8) {
                std::uint64_t w;
                std::memcpy(&w, stop, 8);
                const std::uint64_t q = w ^ ('"' * kOnes);
                const std::uint64_t b = w ^ ('\\' * kOnes);
                const std::uint64_t hit = ((q - kOnes) & ~q & kHigh) | ((b - kOnes) & ~b & kHigh);
                if (hit) {
                    // The lowest flagged byte is exact (a borrow only flags bytes above a true hit).
                    stop += __builtin_ctzll(hit) / 8;
                    break;
                }
                stop += 8;
            }
            while (stop < end && *stop != '"' && *stop != '\\') ++stop;
            out.append(begin, static_cast<std::size_t>(stop - begin));
            pos_ = static_cast<std::size_t>(stop - text_.data());
            if (pos_ >= text_.size()) UnexpectedEnd();
            if (text_[pos_] == '"') {
                ++pos_;
                return out;
            }
            ++pos_;  // the backslash
            if (pos_ >= text_.size()) UnexpectedEnd();
            const char e = text_[pos_];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    ++pos_;
                    char32_t unit = ReadHex4();
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // A high surrogate pairs with an immediately following \u low surrogate.
                        if (text_.size() - pos_ >= 6 && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
                            const std::size_t save = pos_;
                            pos_ += 2;
                            const char32_t low = ReadHex4();
                            if (low >= 0xDC00 && low <= 0xDFFF) {
                                Utility::Utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                                continue;
                            }
                            pos_ = save;
                        }
                        unit = 0xFFFD;
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        unit = 0xFFFD;
                    }
                    Utility::Utf8::Append(out, unit);
                    continue;
                }
                default: {
                    const auto d = Utility::Utf8::DecodeAt(text_, pos_);
                    std::string character(text_.substr(pos_, d.length));
                    Fail("The incoming character '" + character + "' (" +
                         std::to_string(d.valid ? d.codePoint : static_cast<unsigned char>(e)) +
                         ") is not a valid escaped character!");
                }
            }
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Frame> stack_;
    std::vector<TreeBuilder::Members> members_;  // by depth, reused from object to object
};

/// The length of the tree's text when nothing needs escaping: the writer's first guess.
std::size_t UnescapedSize(const PropertyTree& tree) {
    std::size_t size = 2;
    for (const PropertyTree::Leaf& leaf : tree.Leaves()) size += leaf.Key().size() + leaf.Value().size() + 6;
    for (const PropertyTree::Branch& branch : tree.Branches())
        size += branch.Key().size() + 4 + (branch.Tree() ? UnescapedSize(*branch.Tree()) : 4);
    return size;
}

void AppendTree(std::string& out, const PropertyTree& tree) {
    const bool sequential = tree.HasSequentialLayout();
    out.push_back(sequential ? '[' : '{');
    bool first = true;
    const auto member = [&](const std::string& key) {
        if (!first) out.push_back(',');
        first = false;
        if (!sequential) {
            out.push_back('"');
            JsonUtility::AppendEscaped(out, key);
            out += "\":";
        }
    };
    for (const PropertyTree::Leaf& leaf : tree.Leaves()) {
        member(leaf.Key());
        if (!leaf.EnquoteValue()) {
            out += leaf.Value();
        } else {
            out.push_back('"');
            JsonUtility::AppendEscaped(out, leaf.Value());
            out.push_back('"');
        }
    }
    for (const PropertyTree::Branch& branch : tree.Branches()) {
        member(branch.Key());
        if (branch.Tree()) AppendTree(out, *branch.Tree());
        else out += "null";
    }
    out.push_back(sequential ? ']' : '}');
}

}  // namespace

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view text) { return Parser(text).Run(); }

std::string JsonParser::GetJsonFromPropertyTree(const PropertyTree& tree) {
    std::string out;
    out.reserve(UnescapedSize(tree));
    AppendTree(out, tree);
    return out;
}

void JsonParser::AppendJson(std::string& out, const PropertyTree& tree) { AppendTree(out, tree); }

}  // namespace Pelmark::Serialization::Json
