#include "core_services/serialization/JsonParser.h"

#include <array>
#include <bit>
#include <charconv>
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

/// A growable byte buffer: room is asked for once, then bytes are written
/// without the per-byte checks of std::string.
class DecodeBuffer {
public:
    const char* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    void Truncate(std::size_t size) { size_ = size; }
    /// Room for `n` more bytes, at the returned position; Commit says how many were written.
    char* Room(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void Append(const char* from, std::size_t n) {
        if (n == 0) return;
        std::memcpy(Room(n), from, n);
        size_ += n;
    }

private:
    void Grow(std::size_t n) {
        std::size_t capacity = capacity_ ? capacity_ * 2 : 256;
        while (capacity - size_ < n) capacity *= 2;
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// The parser. It reads the text once, front to back, with a stack of open
/// objects and arrays instead of recursion.
///
/// Members of an open object or array are gathered as small records that point
/// into the text (or, for quoted texts with escapes, into a decoding buffer); the
/// tree's leaves and branches are made once, at their final size, when it closes,
/// so no key or value is moved or copied twice. Repeated keys are found through
/// a 64-bit fingerprint of each key (its length and first and last bytes),
/// scanned while the object has few members and then through a hashed index.
/// The records, the index and the buffer are kept from object to object (one set
/// per depth), so they stop growing after the first objects.
class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view text) : text_(text) {}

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
    using Slot = PropertyTree::Slot;

    /// A piece of text: in the parsed text, or in the decoding buffer.
    struct Text {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool decoded = false;
    };
    struct StagedLeaf {
        Text key;    // objects
        Text value;
        std::size_t position;  // arrays: the member's position
        std::uint64_t print;   // objects: the key's fingerprint
        JsonObjectType type;
    };
    struct StagedBranch {
        Text key;
        std::size_t position;
        std::uint64_t print;
        std::shared_ptr<PropertyTree> tree;
    };
    /// Members gathered for one open object or array.
    struct Members {
        std::vector<StagedLeaf> leaves;
        std::vector<StagedBranch> branches;
        std::vector<Slot> index;  // empty until needed
        std::size_t indexed = 0;  // members in the index
        std::uint64_t seen = 0;   // a bit per key seen, chosen by its fingerprint: most new keys skip the scan
    };
    static std::uint64_t SeenBit(std::uint64_t print) { return 1ull << (print >> 58); }

    enum class State { Open, AfterComma, AfterKey, ExpectValue, AfterValue };
    struct Frame {
        PropertyTree* tree;
        bool sequential;
        State state = State::Open;
        std::size_t count = 0;     // members so far (arrays: the next position)
        std::size_t decodedMark;   // the decoding buffer's size when the frame opened
        Text key;                  // the member key just read
    };

    std::string_view View(const Text& t) const {
        return {(t.decoded ? decoded_.Data() : text_.data()) + t.offset, t.size};
    }

    static std::uint64_t Load8(const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static std::uint64_t Fingerprint(std::string_view key) {
        const char* p = key.data();
        const std::size_t n = key.size();
        std::uint64_t a = 0, b = 0;
        if (n >= 8) {
            a = Load8(p);
            b = Load8(p + n - 8);
        } else if (n >= 4) {
            std::uint32_t x, y;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            a = x;
            b = y;
        } else if (n > 0) {
            a = static_cast<unsigned char>(p[0]) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        return (a ^ (b * 0x9E3779B97F4A7C15ull) ^ (n * 0xC2B2AE3D27D4EB4Full)) * 0x165667B19E3779F9ull;
    }
    /// The index's hash of a fingerprint: its bits mixed again, as keys often differ
    /// only in a digit or two and the index starts at the low bits.
    static std::uint32_t HashOf(std::uint64_t print) {
        print ^= print >> 33;
        print *= 0xFF51AFD7ED558CCDull;
        print ^= print >> 33;
        return static_cast<std::uint32_t>(print);
    }

    // ---- the open objects ----------------------------------------------------------------

    void Push(PropertyTree* tree) {
        stack_.push_back(Frame{tree, tree->HasSequentialLayout(), State::Open, 0, decoded_.Size(), {}});
        if (members_.size() < stack_.size()) members_.resize(stack_.size());
    }
    Members& MembersOf() { return members_[stack_.size() - 1]; }

    void Close() {
        ++pos_;
        Frame& frame = stack_.back();
        Finish(frame, MembersOf());
        decoded_.Truncate(frame.decodedMark);
        stack_.pop_back();
        if (!stack_.empty()) stack_.back().state = State::AfterValue;
    }

    /// The closed object's members go into its tree (whose own key index is made on
    /// its first look-up by key).
    void Finish(const Frame& frame, Members& m) {
        PropertyTree& tree = *frame.tree;
        if (!m.leaves.empty()) {
            tree.leaves_.reserve(tree.leaves_.size() + m.leaves.size());
            if (frame.sequential) {
                char digits[24];
                for (const StagedLeaf& l : m.leaves)
                    tree.leaves_.emplace_back(PositionKey(digits, l.position), View(l.value), l.type, std::in_place);
            } else {
                for (const StagedLeaf& l : m.leaves)
                    tree.leaves_.emplace_back(View(l.key), View(l.value), l.type, std::in_place);
            }
            m.leaves.clear();
        }
        if (!m.branches.empty()) {
            tree.branches_.reserve(tree.branches_.size() + m.branches.size());
            char digits[24];
            for (StagedBranch& b : m.branches)
                tree.branches_.emplace_back(frame.sequential ? PositionKey(digits, b.position) : View(b.key),
                                            std::move(b.tree), std::in_place);
            m.branches.clear();
        }
        m.seen = 0;
        DropIndex(m);
    }

    /// An array member's key, its position in decimal, written into `digits`.
    static std::string_view PositionKey(char (&digits)[24], std::size_t position) {
        const auto written = std::to_chars(digits, digits + sizeof digits, position);
        return {digits, static_cast<std::size_t>(written.ptr - digits)};
    }

    // ---- repeated keys -------------------------------------------------------------------

    struct Taken {
        StagedLeaf* leaf = nullptr;
        StagedBranch* branch = nullptr;
    };

    Taken Find(Members& m, std::string_view key, std::uint64_t print) {
        const std::size_t count = m.leaves.size() + m.branches.size();
        if (count < PropertyTree::kScanLimit && m.index.empty()) {
            if (!(m.seen & SeenBit(print))) return {};
            for (StagedLeaf& l : m.leaves)
                if (l.print == print && View(l.key) == key) return {&l, nullptr};
            for (StagedBranch& b : m.branches)
                if (b.print == print && View(b.key) == key) return {nullptr, &b};
            return {};
        }
        if (m.indexed != count) BuildIndex(m);
        const std::uint32_t hash = HashOf(print);
        const std::size_t mask = m.index.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m.index[i];
            if (slot.ref == 0) return {};
            if (slot.hash != hash) continue;
            const std::uint32_t at = (slot.ref & ~PropertyTree::kBranchBit) - 1;
            if (slot.ref & PropertyTree::kBranchBit) {
                StagedBranch& b = m.branches[at];
                if (b.print == print && View(b.key) == key) return {nullptr, &b};
            } else {
                StagedLeaf& l = m.leaves[at];
                if (l.print == print && View(l.key) == key) return {&l, nullptr};
            }
        }
    }

    /// Records the member just appended (when the index is in use).
    static void Indexed(Members& m, std::uint64_t print, std::uint32_t ref) {
        if (m.index.empty()) return;
        ++m.indexed;
        if (m.indexed * 2 > m.index.size()) {
            BuildIndex(m);
            return;
        }
        Insert(m.index, HashOf(print), ref);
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
            Insert(m.index, HashOf(m.leaves[i].print), static_cast<std::uint32_t>(i + 1));
        for (std::size_t i = 0; i < m.branches.size(); ++i)
            Insert(m.index, HashOf(m.branches[i].print), static_cast<std::uint32_t>(i + 1) | PropertyTree::kBranchBit);
        m.indexed = count;
    }

    /// Positions moved: the index is made again when next needed.
    static void DropIndex(Members& m) {
        if (!m.index.empty()) m.index.clear();
        m.indexed = 0;
    }

    // ---- members -------------------------------------------------------------------------

    void AddLeaf(Frame& frame, Text value, JsonObjectType type) {
        Members& m = MembersOf();
        frame.state = State::AfterValue;
        if (frame.sequential) {
            m.leaves.push_back(StagedLeaf{{}, value, frame.count++, 0, type});
            return;
        }
        ++frame.count;
        const std::string_view key = View(frame.key);
        const std::uint64_t print = Fingerprint(key);
        const Taken taken = Find(m, key, print);
        if (taken.leaf) {
            // The last value wins, in the first one's place.
            taken.leaf->value = value;
            taken.leaf->type = type;
            Duplicate(key);
            return;
        }
        if (taken.branch) {
            m.branches.erase(m.branches.begin() + (taken.branch - m.branches.data()));
            DropIndex(m);
            m.leaves.push_back(StagedLeaf{frame.key, value, 0, print, type});
            Duplicate(key);
            return;
        }
        m.leaves.push_back(StagedLeaf{frame.key, value, 0, print, type});
        m.seen |= SeenBit(print);
        Indexed(m, print, static_cast<std::uint32_t>(m.leaves.size()));
    }

    void AddBranch(Frame& frame, std::shared_ptr<PropertyTree> child) {
        Members& m = MembersOf();
        if (frame.sequential) {
            m.branches.push_back(StagedBranch{{}, frame.count++, 0, std::move(child)});
            return;
        }
        ++frame.count;
        const std::string_view key = View(frame.key);
        const std::uint64_t print = Fingerprint(key);
        const Taken taken = Find(m, key, print);
        if (taken.branch) {
            taken.branch->tree = std::move(child);
            Duplicate(key);
            return;
        }
        if (taken.leaf) {
            m.leaves.erase(m.leaves.begin() + (taken.leaf - m.leaves.data()));
            DropIndex(m);
            m.branches.push_back(StagedBranch{frame.key, 0, print, std::move(child)});
            Duplicate(key);
            return;
        }
        m.branches.push_back(StagedBranch{frame.key, 0, print, std::move(child)});
        m.seen |= SeenBit(print);
        Indexed(m, print, static_cast<std::uint32_t>(m.branches.size()) | PropertyTree::kBranchBit);
    }

    static void Duplicate(std::string_view key) {
        Log::Warning("Duplicate key '" + std::string(key) + "' in JSON; the last value is used.");
    }

    // ---- errors --------------------------------------------------------------------------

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

    // ---- tokens --------------------------------------------------------------------------

    void SkipBlanks() {
        // A blank or two between tokens is the common case; indentation runs are
        // skipped sixteen bytes at a time with SSE2 (else eight spaces at a time).
        const char* p = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (p < end && !blank(*p)) return;
        if (end - p >= 2 && !blank(p[1])) {
            ++pos_;
            return;
        }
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

    void ParseFrames() {
        while (!stack_.empty()) {
            SkipBlanks();
            if (pos_ >= text_.size()) UnexpectedEnd();
            Frame& frame = stack_.back();
            const bool sequential = frame.sequential;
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
                        // The colon and the value follow, usually with a blank or none between.
                        SkipBlanks();
                        if (pos_ >= text_.size()) UnexpectedEnd();
                        if (text_[pos_] != ':') NotAllowed(text_[pos_]);
                        frame.state = State::ExpectValue;
                        ++pos_;
                        SkipBlanks();
                        if (pos_ >= text_.size()) UnexpectedEnd();
                        if (text_[pos_] == ':') NoKey();
                        ParseValue(frame, text_[pos_]);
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
            PropertyTree* raw = child.get();
            AddBranch(frame, std::move(child));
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
        const std::string_view value = text_.substr(start, end - start);
        JsonObjectType type;
        if (value == "true" || value == "false") type = JsonObjectType::Boolean;
        else if (value == "null") type = JsonObjectType::Null;
        else if (JsonUtility::IsValidJsonNumber(value)) type = JsonObjectType::Number;
        else {
            Log::Warning("The value " + std::string(value) +
                         " is not a proper unescaped value in JSON. This will throw exceptions in future updates");
            type = JsonObjectType::String;
        }
        AddLeaf(frame, Text{start, end - start, false}, type);
    }

    /// The value of each hex digit; -1 for any other byte.
    static constexpr std::array<std::int8_t, 256> kHex = [] {
        std::array<std::int8_t, 256> table{};
        for (auto& v : table) v = -1;
        for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
        return table;
    }();
    static int HexValue(char c) { return kHex[static_cast<unsigned char>(c)]; }

    /// Four hex digits at pos_ (pos_ then moves past them).
    char32_t ReadHex4() {
        if (text_.size() - pos_ < 4) {
            pos_ = text_.size();
            UnexpectedEnd();
        }
        const char* p = text_.data() + pos_;
        const int a = HexValue(p[0]), b = HexValue(p[1]), c = HexValue(p[2]), d = HexValue(p[3]);
        if ((a | b | c | d) < 0)
            Fail("The incoming unicode sequence '0x" + std::string(text_.substr(pos_, 4)) +
                 "' can not be parsed to an integer!");
        pos_ += 4;
        return static_cast<char32_t>(a << 12 | b << 8 | c << 4 | d);
    }

    /// Writes the UTF-8 form of a code point that is no surrogate and at most U+10FFFF;
    /// returns its length.
    static std::size_t EncodeUtf8(char* bytes, char32_t cp) {
        std::size_t n;
        if (cp < 0x80) {
            bytes[0] = static_cast<char>(cp);
            n = 1;
        } else if (cp < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 4;
        }
        return n;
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

    /// A quoted key or value; pos_ is just past the opening quote. Text without
    /// escapes stays where it is; text with escapes is decoded into the buffer.
    Text ReadQuoted() {
        const char* end = text_.data() + text_.size();
        const char* begin = text_.data() + pos_;
        const char* stop = FindQuoteOrBackslash(begin, end);
        if (stop < end && *stop == '"') {
            const Text plain{pos_, static_cast<std::size_t>(stop - begin), false};
            pos_ = static_cast<std::size_t>(stop - text_.data()) + 1;
            return plain;
        }
        const std::size_t from = decoded_.Size();
        for (bool first = true;; first = false) {
            if (!first) {
                begin = text_.data() + pos_;
                stop = FindQuoteOrBackslash(begin, end);
            }
            decoded_.Append(begin, static_cast<std::size_t>(stop - begin));
            pos_ = static_cast<std::size_t>(stop - text_.data());
            if (pos_ >= text_.size()) UnexpectedEnd();
            if (text_[pos_] == '"') {
                ++pos_;
                return Text{from, decoded_.Size() - from, true};
            }
            // Escapes, one after another while they follow each other.
            do {
                ++pos_;  // the backslash
                if (pos_ >= text_.size()) UnexpectedEnd();
                const char e = text_[pos_];
                char* out = decoded_.Room(4);
                char simple;
                switch (e) {
                    case '"': simple = '"'; break;
                    case '\\': simple = '\\'; break;
                    case '/': simple = '/'; break;
                    case 'b': simple = '\b'; break;
                    case 'f': simple = '\f'; break;
                    case 'n': simple = '\n'; break;
                    case 'r': simple = '\r'; break;
                    case 't': simple = '\t'; break;
                    case 'u': {
                        ++pos_;
                        decoded_.Commit(EncodeUtf8(out, ReadUnicodeEscape()));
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
                *out = simple;
                decoded_.Commit(1);
                ++pos_;
            } while (pos_ < text_.size() && text_[pos_] == '\\');
        }
    }

    /// The code point of a \u escape whose hex digits start at pos_: a high surrogate
    /// pairs with an immediately following \u low surrogate; a lone surrogate is U+FFFD.
    char32_t ReadUnicodeEscape() {
        const char32_t unit = ReadHex4();
        if (unit < 0xD800 || unit > 0xDFFF) return unit;
        if (unit <= 0xDBFF && text_.size() - pos_ >= 6 && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
            const std::size_t save = pos_;
            pos_ += 2;
            const char32_t low = ReadHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            pos_ = save;
        }
        return 0xFFFD;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Frame> stack_;
    std::vector<Members> members_;  // by depth, reused from object to object
    DecodeBuffer decoded_;          // quoted texts with escapes, decoded; a frame's own part is dropped when it closes
};

namespace {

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

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view text) { return TreeBuilder(text).Run(); }

std::string JsonParser::GetJsonFromPropertyTree(const PropertyTree& tree) {
    std::string out;
    out.reserve(UnescapedSize(tree));
    AppendTree(out, tree);
    return out;
}

void JsonParser::AppendJson(std::string& out, const PropertyTree& tree) { AppendTree(out, tree); }

}  // namespace Pelmark::Serialization::Json
