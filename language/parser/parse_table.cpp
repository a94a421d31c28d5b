/*
 * Decodes the LR table of the procedure grammar and derives the smaller forms that the parse loop
 * reads. Decode clears the table, range-checks the data in local vectors, splits each row into
 * compact actions and gotos, and fills the members only at the end, so a failed decode leaves the
 * table empty. ChainsFor later works from those compact arrays: it plays through runs of
 * one-symbol reductions ahead of the parse and keeps the result for the last set asked for.
 */
#include "language/parser/parse_table.h"

#include "language/parser/table_blob.h"

#include <map>
#include <tuple>

namespace tarvik {

namespace {
// Far above what the grammar needs; keeps a damaged header from asking for
// absurd amounts of memory.
constexpr int32_t kMaxTerminals = 4096;
// State numbers must fit int16_t, and also the 15 bits that kChainedStep leaves free in a chained
// cell.
constexpr int32_t kMaxRows = 32767;
// columnOfToken_ is indexed by token id, so this bounds it to 65537 entries.
constexpr int32_t kMaxTokenId = 1 << 16;
constexpr int32_t kMaxProduction = 32767;
// The largest length that Cell's uint8_t can hold.
constexpr int32_t kMaxLength = 255;
// Distinct reduce cells (production, left side, length) that the compact
// actions can name; a grammar has one per production.
constexpr size_t kMaxReductions = 32000;
} // namespace

void ParseTable::Clear() {
    columns_ = rows_ = nonterminals_ = 0;
    terminals_.clear();
    columnOfToken_.clear();
    cells_.clear();
    actionWidth_ = 0;
    actions_.clear();
    gotos_.clear();
    reductions_.clear();
    // The cached chains index the old gotos and reductions, and ChainsFor compares only the
    // passThrough set; kept here, they would be returned for the next table.
    chains_.reset();
}

bool ParseTable::Load(const uint8_t* blob, size_t size) {
    auto data = UnpackTableBlob(blob, size);
    if (!data) {
        Clear();
        return false;
    }
    return Decode(data->data(), data->size());
}

bool ParseTable::Decode(const uint8_t* data, size_t size) {
    Clear();
    TableReader in(data, size);
    int32_t terminalCount = 0;
    if (!in.ReadInt(terminalCount) || terminalCount < 0 || terminalCount > kMaxTerminals) return false;
    std::vector<int32_t> terminals(static_cast<size_t>(terminalCount));
    for (auto& id : terminals) {
        if (!in.ReadInt(id) || id < 0 || id > kMaxTokenId) return false;
    }
    int32_t columns = 0, rows = 0, nonterminals = 0;
    if (!in.ReadInt(columns) || !in.ReadInt(rows) || !in.ReadInt(nonterminals)) return false;
    // The three counts must agree: with 20 nonterminals and 30 terminals there are 51 columns, the
    // last one for the end of input. The lookups depend on this order of columns.
    if (nonterminals < 1 || nonterminals > kMaxTerminals || columns != nonterminals + terminalCount + 1 ||
        rows < 1 || rows > kMaxRows)
        return false;
    // Every cell takes at least its presence byte.
    if (in.Remaining() / static_cast<size_t>(columns) < static_cast<size_t>(rows)) return false;

    std::vector<Cell> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (size_t i = 0; i < cells.size(); ++i) {
        uint8_t present = 0;
        if (!in.ReadByte(present)) return false;
        // An absent cell keeps Cell's defaults, no next state and no flags, and so becomes
        // kErrorAction below.
        if (!present) continue;
        int32_t next = 0, production = 0, lhs = 0, length = 0;
        uint8_t accept = 0, reduce = 0;
        // All 28 bytes are consumed, 4 + 1 + 1 + 2 + 12 + 8, whether or not the cell uses them;
        // otherwise the next presence byte would be read from inside this record.
        if (!in.ReadInt(next) || !in.ReadByte(accept) || !in.ReadByte(reduce) || !in.Skip(2) ||
            !in.ReadInt(production) || !in.ReadInt(lhs) || !in.ReadInt(length) || !in.Skip(8))
            return false;
        if (next < -1 || next >= rows) return false;
        Cell& c = cells[i];
        c.next = static_cast<int16_t>(next);
        c.flags = static_cast<uint8_t>((accept ? kAccept : 0) | (reduce ? kReduce : 0));
        // Production, left side and length are checked and kept only where they will be used. The
        // bound on lhs matters most, because it becomes a goto column after the reduction.
        if (next < 0 && reduce) {
            if (lhs < 0 || lhs >= nonterminals || length < 0 || length > kMaxLength || production < 0 ||
                production > kMaxProduction)
                return false;
            c.production = static_cast<int16_t>(production);
            c.lhs = static_cast<int16_t>(lhs);
            c.length = static_cast<uint8_t>(length);
        }
    }

    std::vector<int32_t> columnOfToken;
    for (int32_t t = 0; t < terminalCount; ++t) {
        auto id = static_cast<size_t>(terminals[static_cast<size_t>(t)]);
        if (columnOfToken.size() <= id) columnOfToken.resize(id + 1, -1);
        // The first column wins for a repeated id. With 20 nonterminals and terminal ids 5, 9, 5,
        // id 5 maps to column 20 and id 9 to 21; ids in between stay -1.
        if (columnOfToken[id] < 0) columnOfToken[id] = nonterminals + t;
    }
    // The compact form: the terminal and end columns as actions, the
    // nonterminal columns as gotos, each distinct reduce cell once.
    const int32_t actionWidth = columns - nonterminals;
    std::vector<int16_t> actions(static_cast<size_t>(rows) * static_cast<size_t>(actionWidth), kErrorAction);
    std::vector<int16_t> gotos(static_cast<size_t>(rows) * static_cast<size_t>(nonterminals), -1);
    std::vector<Reduction> reductions;
    std::map<std::tuple<int32_t, int32_t, int32_t>, int16_t> reductionCode;
    for (int32_t r = 0; r < rows; ++r) {
        const Cell* row = &cells[static_cast<size_t>(r) * static_cast<size_t>(columns)];
        for (int32_t n = 0; n < nonterminals; ++n)
            gotos[static_cast<size_t>(r) * static_cast<size_t>(nonterminals) + static_cast<size_t>(n)] = row[n].next;
        for (int32_t t = 0; t < actionWidth; ++t) {
            const Cell& c = row[nonterminals + t];
            int16_t& action = actions[static_cast<size_t>(r) * static_cast<size_t>(actionWidth) + static_cast<size_t>(t)];
            // A next state takes precedence over the reduce flag, so a cell with both acts as a
            // shift.
            if (c.next != -1) {
                action = c.next;
            } else if (c.Reduce()) {
                auto key = std::make_tuple(int32_t{c.production}, int32_t{c.lhs}, int32_t{c.length});
                auto found = reductionCode.find(key);
                if (found == reductionCode.end()) {
                    if (reductions.size() >= kMaxReductions) return false;
                    // The code comes from the size before the push below, which ties it to the
                    // entry's index: the first reduction gets -2 for index 0, the third -4 for
                    // index 2. The lowest possible code, -2 - 31999 = -32001, still fits int16_t.
                    found = reductionCode
                                .emplace(key, static_cast<int16_t>(kFirstReduceAction -
                                                                   static_cast<int32_t>(reductions.size())))
                                .first;
                    reductions.push_back({c.production, c.lhs, c.length});
                }
                action = found->second;
            }
        }
    }

    columns_ = columns;
    rows_ = rows;
    nonterminals_ = nonterminals;
    terminals_ = std::move(terminals);
    columnOfToken_ = std::move(columnOfToken);
    cells_ = std::move(cells);
    actionWidth_ = actionWidth;
    actions_ = std::move(actions);
    gotos_ = std::move(gotos);
    reductions_ = std::move(reductions);
    return true;
}

// Replays, for each goto and lookahead, the marked reductions that the parse would make next, and
// stores where they end. The returned reference holds until a call with a different set, or a new
// Load or Decode, replaces the cache.
const ParseTable::GotoChains& ParseTable::ChainsFor(const std::vector<uint8_t>& passThrough) const {
    if (chains_ && chains_->passThrough == passThrough) return *chains_;
    auto chains = std::make_unique<GotoChains>();
    chains->passThrough = passThrough;
    chains->width = actionWidth_;
    chains->nonterminals = nonterminals_;
    int32_t count = 0;
    for (int16_t target : gotos_) count += target != -1;
    // Far more than any grammar needs; a larger table parses with the plain gotos.
    if (static_cast<size_t>(count) * static_cast<size_t>(actionWidth_) > (size_t(1) << 22)) {
        // Kept with enabled still false, so asking again for the same set returns at once instead
        // of counting again. At an action width of 100, 41943 gotos are still chained and 41944
        // are not.
        chains_ = std::move(chains);
        return *chains_;
    }
    std::vector<uint16_t> chained;
    std::map<std::vector<uint16_t>, int32_t> rowAt; // a distinct row, and where it begins
    std::vector<int16_t> gotoRow(gotos_.size(), -1);
    std::vector<uint16_t> row(static_cast<size_t>(actionWidth_));
    // The size test lets passThrough be shorter than the list of reductions. The length test holds
    // the chain to its premise that exactly one symbol is popped.
    auto marked = [&](int16_t action) {
        if (action >= 0 || action == kErrorAction) return false;
        const auto reduction = static_cast<size_t>(kFirstReduceAction - action);
        return reduction < passThrough.size() && passThrough[reduction] && reductions_[reduction].length == 1;
    };
    for (int32_t state = 0; state < rows_; ++state) {
        for (int32_t n = 0; n < nonterminals_; ++n) {
            const size_t at = static_cast<size_t>(state) * static_cast<size_t>(nonterminals_) + static_cast<size_t>(n);
            if (gotos_[at] == -1) continue;
            for (int32_t t = 0; t < actionWidth_; ++t) {
                // Say state 4 goes to 7, state 7 has a marked reduction for t, and state 4 goes to
                // 9 on its left side. If 9 has no marked reduction for t, the cell becomes 9 with
                // kChainedStep, 0x8009.
                int32_t reached = gotos_[at];
                bool stepped = false;
                // A cycle of such reductions never ends in the parse either;
                // here it ends after as many steps as there are states.
                for (int32_t guard = 0; guard < rows_; ++guard) {
                    const int16_t action = ActionCode(reached, t);
                    if (!marked(action)) break;
                    const int32_t lhs = reductions_[static_cast<size_t>(kFirstReduceAction - action)].lhs;
                    // Popping the one symbol uncovers state again, so the goto starts from there
                    // and not from reached.
                    const int16_t next = GotoTarget(state, lhs);
                    if (next == -1) break; // the parse reports it at that reduction
                    reached = next;
                    stepped = true;
                }
                row[static_cast<size_t>(t)] = static_cast<uint16_t>(reached | (stepped ? kChainedStep : 0));
            }
            // The size before the insert is where a new row will begin: at width 50 the second
            // distinct row begins at 50. An equal row found earlier keeps its start and adds
            // nothing.
            auto [found, added] = rowAt.emplace(row, static_cast<int32_t>(chained.size()));
            if (added) {
                // Row starts must fit the 16-bit index; a table that needs
                // more parses with the plain gotos.
                if (chained.size() + row.size() > 0x7fff) {
                    // The rows gathered so far are dropped with the locals, and the empty,
                    // disabled chains are cached.
                    chains_ = std::move(chains);
                    return *chains_;
                }
                chained.insert(chained.end(), row.begin(), row.end());
            }
            gotoRow[at] = static_cast<int16_t>(found->second);
        }
    }
    // Set only when each existing goto has its row. Users must test it before calling Chained,
    // since gotoRow is empty in the disabled form.
    chains->enabled = true;
    chains->gotoRow = std::move(gotoRow);
    chains->chained = std::move(chained);
    chains_ = std::move(chains);
    return *chains_;
}

} // namespace tarvik
