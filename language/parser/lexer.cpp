/*
 * Decodes the lexer's automaton, derives the compact table that scanning walks, and starts scans
 * over it. Load unpacks a stored blob for Decode, which checks the data in local vectors and fills
 * the members only once all of it holds; BuildScanTable then works from those members. Lexer keeps
 * a position in its copy of the text, so NextToken resumes where the previous call or SetInput
 * left it.
 */
#include "language/parser/lexer.h"

#include "language/parser/parser_exception.h"
#include "language/parser/lexer_scan.h"
#include "language/parser/table_blob.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace tarvik {

namespace {
// States are stored as int16_t, so the highest number, 32766, fits and -1 stays free for "no
// move".
constexpr int32_t kMaxStates = 32767;
} // namespace

void LexerDfa::Clear() {
    states_ = 0;
    next_.clear();
    flags_.clear();
    tokenId_.clear();
    classes_ = 0;
    std::fill(std::begin(classOf_), std::end(classOf_), uint8_t{0});
    std::fill(std::begin(blank_), std::end(blank_), false);
    narrow_.cells.clear();
    wide_.cells.clear();
    tokenOfAccept_.clear();
}

bool LexerDfa::Load(const uint8_t* blob, size_t size) {
    auto data = UnpackTableBlob(blob, size);
    if (!data) {
        // A failed unpack never reaches Decode, which otherwise does the clearing, so an earlier
        // automaton is dropped here.
        Clear();
        return false;
    }
    return Decode(data->data(), data->size());
}

bool LexerDfa::Decode(const uint8_t* data, size_t size) {
    Clear();
    TableReader in(data, size);
    int32_t states = 0, accepting = 0;
    if (!in.ReadInt(states) || !in.ReadInt(accepting) || states < 1 || states > kMaxStates || accepting < 0 ||
        accepting > states)
        return false;
    // A state's row takes 256 * 4 = 1024 bytes, so 10 states need at least 10240 bytes left.
    // Testing this before the vectors are sized keeps a short input from reserving memory for a
    // large state count.
    if (in.Remaining() / 1024 < static_cast<size_t>(states)) return false;
    std::vector<uint8_t> flags(static_cast<size_t>(states), 0);
    std::vector<int32_t> tokenId(static_cast<size_t>(states), -1);
    for (int32_t i = 0; i < accepting; ++i) {
        int32_t state = 0, id = 0, ignore = 0;
        if (!in.ReadInt(state) || !in.ReadInt(id) || !in.ReadInt(ignore) || state < 0 || state >= states) return false;
        // A state listed twice keeps its last entry, and only a skip value of exactly 1 makes its
        // token ignored.
        flags[static_cast<size_t>(state)] = kAccepting | (ignore == 1 ? kIgnored : 0);
        tokenId[static_cast<size_t>(state)] = id;
    }
    // An accepting start state would be a token of no characters.
    if (flags[0] & kAccepting) return false;
    std::vector<int16_t> next(static_cast<size_t>(states) * 256);
    for (auto& n : next) {
        int32_t target = 0;
        if (!in.ReadInt(target) || target < -1 || target >= states) return false;
        n = static_cast<int16_t>(target);
    }
    std::vector<int32_t> work;
    // The flag is set before the push, so a state enters the work list at most once and the loop
    // below ends even when the automaton has cycles.
    auto mark = [&](int32_t state) {
        if (state >= 0 && !(flags[static_cast<size_t>(state)] & kAfterLineEnd)) {
            flags[static_cast<size_t>(state)] |= kAfterLineEnd;
            work.push_back(state);
        }
    };
    // Seeds the fill with each state entered on a line end; the loop after it adds whatever can
    // follow. A token ending in an unflagged state holds no line end, so Scan may advance the
    // column by its length alone.
    for (int32_t s = 0; s < states; ++s) {
        mark(next[static_cast<size_t>(s) * 256 + '\n']);
        mark(next[static_cast<size_t>(s) * 256 + '\r']);
    }
    while (!work.empty()) {
        int32_t s = work.back();
        work.pop_back();
        for (int c = 0; c < 256; ++c) mark(next[static_cast<size_t>(s) * 256 + static_cast<size_t>(c)]);
    }
    states_ = states;
    next_ = std::move(next);
    flags_ = std::move(flags);
    tokenId_ = std::move(tokenId);
    // Reads states_, next_, flags_ and tokenId_, so it must come after the moves.
    BuildScanTable();
    return true;
}

// Fills exactly one of narrow_ and wide_ and leaves the other empty, which is how NextToken tells
// which to walk. It relies on Clear having emptied both tables and blank_ beforehand.
void LexerDfa::BuildScanTable() {
    // Characters with the same column in every state form one class.
    std::vector<int32_t> classStart; // each class's first character
    // Comparing with a class's first character is enough, since its members have equal columns.
    // There are at most 256 classes, so an index fits in uint8_t.
    for (int c = 0; c < 256; ++c) {
        size_t k = 0;
        for (; k < classStart.size(); ++k) {
            const auto first = static_cast<size_t>(classStart[k]);
            bool same = true;
            for (size_t row = 0; row < next_.size() && same; row += 256)
                same = next_[row + first] == next_[row + static_cast<size_t>(c)];
            if (same) break;
        }
        if (k == classStart.size()) classStart.push_back(c);
        classOf_[c] = static_cast<uint8_t>(k);
    }
    classes_ = static_cast<int32_t>(classStart.size());
    const size_t classes = classStart.size();
    // With 30 classes the stride is 32: state 3 begins at offset 96, its flags are at 126 and its
    // token index at 127. Narrow cells then serve up to 2047 states, as 2047 * 32 = 65504 is below
    // 65535.
    const size_t stride = classes + 2;
    const size_t states = static_cast<size_t>(states_);
    tokenOfAccept_.clear();
    auto fill = [&](auto& table) {
        using Cell = typename std::remove_reference_t<decltype(table)>::value_type;
        table.assign(states * stride, 0);
        for (size_t s = 0; s < states; ++s) {
            Cell* row = &table[s * stride];
            for (size_t k = 0; k < classes; ++k) {
                const int16_t target = next_[s * 256 + static_cast<size_t>(classStart[k])];
                row[k] = target < 0 ? static_cast<Cell>(-1) : static_cast<Cell>(static_cast<size_t>(target) * stride);
            }
            row[classes] = flags_[s];
            // Accepting or not, a state gets an entry, so this index equals s and fits wherever
            // the row offsets fit.
            row[classes + 1] = static_cast<Cell>(tokenOfAccept_.size());
            tokenOfAccept_.push_back(tokenId_[s]);
        }
    };
    // The blank characters (see blank_): all lead from the start state to
    // the one ignored state that the first of them reaches, that state
    // moves on them only, back to itself, and on nothing else.
    for (int first = 0; first < 256; ++first) {
        const int16_t skip = next_[static_cast<size_t>(first)];
        if (skip < 0 || !(flags_[static_cast<size_t>(skip)] & kIgnored)) continue;
        bool blank[256] = {};
        bool closed = true;
        for (size_t c = 0; c < 256 && closed; ++c) {
            const bool fromStart = next_[c] == skip;
            const int16_t on = next_[static_cast<size_t>(skip) * 256 + c];
            blank[c] = fromStart;
            // One other character that continues from skip, or one blank that leaves it, fails the
            // test; blank_ then stays all false and Scan takes white space through the automaton.
            closed = fromStart ? on == skip : on < 0;
        }
        if (closed) std::copy(std::begin(blank), std::end(blank), std::begin(blank_));
        break; // only the first such state is tried
    }
    // The largest offset must stay below the no-move mark.
    if (states * stride < 0xffff) fill(narrow_.cells);
    else fill(wide_.cells);
}

void Lexer::SetInput(std::string_view text) {
    text_.assign(text);
    pos_ = 0;
    line_ = column_ = tokenLine_ = tokenColumn_ = 1;
}

bool Lexer::NextToken(Token& token) {
    if (!dfa_.IsLoaded()) throw ParserException(ParserError::LexicalTableNotLoaded);
    return dfa_.narrow_.cells.empty() ? Scan(dfa_.wide_, token) : Scan(dfa_.narrow_, token);
}

// Scan sets tokenLine_ and tokenColumn_ before it walks a token, so the error points at the start
// of the text. The excerpt includes the character that had no move.
void Lexer::ThrowDeadEnd(size_t start, size_t pos) const {
    throw ParserException(ParserError::SyntaxError, tokenLine_, tokenColumn_, text_.substr(start, pos - start));
}

} // namespace tarvik
