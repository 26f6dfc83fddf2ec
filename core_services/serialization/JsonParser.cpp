#include "core_services/serialization/JsonParser.h"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
    using Slot = PropertyTree::Slot;

    /// Members gathered for one open object or array; they move into the tree
    /// once, at their final size, when it closes. Repeated keys are found by a
    /// scan while there are few members, then through a hashed index of the
    /// members' positions. The lists and the index are kept from object to
    /// object (one set per depth), so they stop growing after the first objects.
    struct Members {
        std::vector<Leaf> leaves;
        std::vector<Branch> branches;
        std::vector<Slot> index;  // empty until needed; same layout as the tree's own index
        std::size_t indexed = 0;  // members in the index
    };

    /// Adds a member; true when its key was already taken (the new one replaces it).
    /// `key` is moved from unless it was taken.
    static bool AddLeaf(Members& m, bool checkKey, std::string& key, std::string value, JsonObjectType type) {
        if (checkKey) {
            const Taken taken = Find(m, key);
            if (taken.leaf) {
                taken.leaf->value_ = std::move(value);
                taken.leaf->type_ = type;
                return true;
            }
            if (taken.branch) {
                m.branches.erase(m.branches.begin() + (taken.branch - m.branches.data()));
                DropIndex(m);
                m.leaves.emplace_back(key, std::move(value), type);
                return true;
            }
            m.leaves.emplace_back(std::move(key), std::move(value), type);
            Indexed(m, taken.hash, static_cast<std::uint32_t>(m.leaves.size()));
            return false;
        }
        m.leaves.emplace_back(std::move(key), std::move(value), type);
        return false;
    }

    static bool AddBranch(Members& m, bool checkKey, std::string& key, std::shared_ptr<PropertyTree> child) {
        if (checkKey) {
            const Taken taken = Find(m, key);
            if (taken.branch) {
                taken.branch->tree_ = std::move(child);
                return true;
            }
            if (taken.leaf) {
                m.leaves.erase(m.leaves.begin() + (taken.leaf - m.leaves.data()));
                DropIndex(m);
                m.branches.emplace_back(key, std::move(child));
                return true;
            }
            m.branches.emplace_back(std::move(key), std::move(child));
            Indexed(m, taken.hash, static_cast<std::uint32_t>(m.branches.size()) | PropertyTree::kBranchBit);
            return false;
        }
        m.branches.emplace_back(std::move(key), std::move(child));
        return false;
    }

    /// The object closed: its members go into the tree (whose own index is made
    /// on its first look-up by key).
    static void Finish(PropertyTree& tree, Members& m) {
        Move(m.leaves, tree.leaves_);
        Move(m.branches, tree.branches_);
        DropIndex(m);
    }

private:
    struct Taken {
        Leaf* leaf = nullptr;
        Branch* branch = nullptr;
        std::uint32_t hash = 0;  // of the key, when the index is in use
    };

    static Taken Find(Members& m, const std::string& key) {
        const std::size_t count = m.leaves.size() + m.branches.size();
        if (count < PropertyTree::kScanLimit && m.index.empty()) {
            for (Leaf& l : m.leaves)
                if (l.key_ == key) return {&l, nullptr, 0};
            for (Branch& b : m.branches)
                if (b.key_ == key) return {nullptr, &b, 0};
            return {};
        }
        if (m.indexed != count) BuildIndex(m);
        const std::uint32_t hash = PropertyTree::Hash(key);
        const std::size_t mask = m.index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m.index[i];
            if (slot.ref == 0) return {nullptr, nullptr, hash};
            if (slot.hash != hash) continue;
            const std::uint32_t at = (slot.ref & ~PropertyTree::kBranchBit) - 1;
            if (slot.ref & PropertyTree::kBranchBit) {
                if (m.branches[at].key_ == key) return {nullptr, &m.branches[at], hash};
            } else if (m.leaves[at].key_ == key) {
                return {&m.leaves[at], nullptr, hash};
            }
        }
    }

    /// Records the member just appended (when the index is in use).
    static void Indexed(Members& m, std::uint32_t hash, std::uint32_t ref) {
        if (m.index.empty()) return;
        ++m.indexed;
        if (m.indexed * 2 > m.index.size()) {
            BuildIndex(m);
            return;
        }
        Insert(m.index, hash, ref);
    }

    static void Insert(std::vector<Slot>& index, std::uint32_t hash, std::uint32_t ref) {
        const std::size_t mask = index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask)
            if (index[i].ref == 0) {
                index[i] = Slot{hash, ref};
                return;
            }
    }

    static void BuildIndex(Members& m) {
        const std::size_t count = m.leaves.size() + m.branches.size();
        std::size_t capacity = 64;
        while (capacity < count * 2 + 2) capacity *= 2;
        m.index.assign(capacity, Slot{});
        for (std::size_t i = 0; i < m.leaves.size(); ++i)
            Insert(m.index, PropertyTree::Hash(m.leaves[i].key_), static_cast<std::uint32_t>(i + 1));
        for (std::size_t i = 0; i < m.branches.size(); ++i)
            Insert(m.index, PropertyTree::Hash(m.branches[i].key_),
                   static_cast<std::uint32_t>(i + 1) | PropertyTree::kBranchBit);
        m.indexed = count;
    }

    /// Positions moved: the index is made again when next needed.
    static void DropIndex(Members& m) {
        if (!m.index.empty()) m.index.clear();
        m.indexed = 0;
    }

    template <typename T>
    static void Move(std::vector<T>& from, std::vector<T>& to) {
        if (from.empty()) return;
        to.reserve(to.size() + from.size());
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
        // A blank or two between tokens is the common case; indentation runs are
        // skipped sixteen bytes at a time with SSE2 (else eight spaces at a time).
        const char* p = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (p < end && !blank(*p)) return;
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), newline = _mm_set1_epi8('\n'),
                      ret = _mm_set1_epi8('\r');
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)),
                                                _mm_or_si128(_mm_cmpeq_epi8(chunk, newline), _mm_cmpeq_epi8(chunk, ret)));
            const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
            if (others) {
                pos_ = static_cast<std::size_t>(p - text_.data()) + static_cast<std::size_t>(__builtin_ctz(others));
                return;
            }
            p += 16;
        }
#else
        constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w != kSpaces) break;
            p += 8;
        }
#endif
        while (p < end && blank(*p)) ++p;
        pos_ = static_cast<std::size_t>(p - text_.data());
    }

    std::string MemberKey(Frame& frame) {
        if (frame.tree->HasSequentialLayout()) return std::to_string(frame.index++);
        return std::move(frame.key);
    }

    void AddLeaf(Frame& frame, std::string value, JsonObjectType type) {
        const bool sequential = frame.tree->HasSequentialLayout();
        std::string key = MemberKey(frame);
        if (TreeBuilder::AddLeaf(MembersOf(), !sequential, key, std::move(value), type))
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
            if (TreeBuilder::AddBranch(MembersOf(), !sequential, key, std::move(child))) Duplicate(key);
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

    /// The first quote or backslash at or after `from`, or `end`: sixteen bytes at
    /// a time with SSE2, else eight at a time in a word.
    static const char* FindQuoteOrBackslash(const char* from, const char* end) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end - from >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const int hits = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
            if (hits) return from + __builtin_ctz(static_cast<unsigned>(hits));
            from += 16;
        }
#else
        static_assert(std::endian::native == std::endian::little, "the word scan reads bytes low first");
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        while (end - from >= 8) {
            std::uint64_t w;
            std::memcpy(&w, from, 8);
            const std::uint64_t q = w ^ ('"' * kOnes);
            const std::uint64_t b = w ^ ('\\' * kOnes);
            const std::uint64_t hit = ((q - kOnes) & ~q & kHigh) | ((b - kOnes) & ~b & kHigh);
            // The lowest flagged byte is exact (a borrow only flags bytes above a true hit).
            if (hit) return from + __builtin_ctzll(hit) / 8;
            from += 8;
        }
#endif
        while (from < end && *from != '"' && *from != '\\') ++from;
        return from;
    }

    /// The text of a quoted key or value; pos_ is just past the opening quote.
    std::string ReadQuoted() {
        const char* end = text_.data() + text_.size();
        const char* begin = text_.data() + pos_;
        const char* stop = FindQuoteOrBackslash(begin, end);
        if (stop < end && *stop == '"') {
            // No escapes: the text as it stands, in one allocation.
            pos_ = static_cast<std::size_t>(stop - text_.data()) + 1;
            return std::string(begin, static_cast<std::size_t>(stop - begin));
        }
        // Escapes: decoded into the reused scratch buffer, then copied out at its final size.
        scratch_.clear();
        for (bool first = true;; first = false) {
            if (!first) {
                begin = text_.data() + pos_;
                stop = FindQuoteOrBackslash(begin, end);
            }
            scratch_.append(begin, static_cast<std::size_t>(stop - begin));
            pos_ = static_cast<std::size_t>(stop - text_.data());
            if (pos_ >= text_.size()) UnexpectedEnd();
            if (text_[pos_] == '"') {
                ++pos_;
                return std::string(scratch_);
            }
            ++pos_;  // the backslash
            if (pos_ >= text_.size()) UnexpectedEnd();
            const char e = text_[pos_];
            switch (e) {
                case '"': scratch_.push_back('"'); break;
                case '\\': scratch_.push_back('\\'); break;
                case '/': scratch_.push_back('/'); break;
                case 'b': scratch_.push_back('\b'); break;
                case 'f': scratch_.push_back('\f'); break;
                case 'n': scratch_.push_back('\n'); break;
                case 'r': scratch_.push_back('\r'); break;
                case 't': scratch_.push_back('\t'); break;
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
                                Utility::Utf8::Append(scratch_, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                                continue;
                            }
                            pos_ = save;
                        }
                        unit = 0xFFFD;
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        unit = 0xFFFD;
                    }
                    Utility::Utf8::Append(scratch_, unit);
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
    std::string scratch_;                        // a quoted text with escapes while it is decoded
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
