#pragma once
// The LR table of the procedure grammar: per parser state one cell for each
// nonterminal (gotos), each terminal (shift or reduce) and the end of input.
//
// Table data (integers 32-bit little-endian):
//   terminal count T, T terminal token ids (column order),
//   column count C (= K + T + 1), row count R, nonterminal count K,
//   R x C cells row by row: a presence byte; when non-zero 28 bytes follow:
//     0-3 next state (shift or goto target, -1 none), 4 accept flag,
//     5 reduce flag, 6-7 padding, 8-11 production, 12-15 its left side,
//     16-19 its right-hand-side length, 20-27 unused.
// An absent cell is an error entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

struct ParseAction {
    int32_t next = -1;      // shift target on a terminal, goto target on a nonterminal
    bool accept = false;    // set on the goto of the program from state 0
    bool reduce = false;
    int32_t production = -1;
    int32_t lhs = 0;        // left-hand-side nonterminal (goto column)
    int32_t length = 0;     // right-hand-side length
};

class ParseTable {
public:
    // One cell as the table keeps it in memory: packed small, so that the
    // whole table stays in the cache.
    struct Cell {
        int16_t next = -1;
        int16_t production = -1;
        int16_t lhs = 0;
        uint8_t length = 0;
        uint8_t flags = 0;
        bool Accept() const { return flags & 1; }
        bool Reduce() const { return flags & 2; }
    };

    // Loads from a stored blob; false (and an empty table) when it is damaged.
    bool Load(const uint8_t* blob, size_t size);
    // Decodes table data; every state, goto column and length is checked, so
    // that no lookup of a decoded table can leave it.
    bool Decode(const uint8_t* data, size_t size);
    bool IsLoaded() const { return rows_ > 0; }

    int32_t ColumnCount() const { return columns_; }
    int32_t RowCount() const { return rows_; }
    int32_t NonterminalCount() const { return nonterminals_; }
    const std::vector<int32_t>& TerminalTokenIds() const { return terminals_; }

    // The column of a token: K plus its terminal index; -1 for a token id that is no terminal.
    int32_t TerminalColumn(int32_t tokenId) const {
        return tokenId >= 0 && static_cast<size_t>(tokenId) < columnOfToken_.size() ? columnOfToken_[tokenId] : -1;
    }
    int32_t EndColumn() const { return columns_ - 1; }

    // state must be in [0, RowCount()), column in [0, ColumnCount()).
    const Cell& CellAt(int32_t state, int32_t column) const {
        return cells_[static_cast<size_t>(state) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
    }
    ParseAction At(int32_t state, int32_t column) const {
        const Cell& c = CellAt(state, column);
        return {c.next, c.Accept(), c.Reduce(), c.production, c.lhs, c.length};
    }
    ParseAction Goto(int32_t state, int32_t nonterminal) const { return At(state, nonterminal); }
    // By token id; a token that is no terminal, like the end of input, uses the last column.
    ParseAction Action(int32_t state, int32_t tokenId) const {
        int32_t column = TerminalColumn(tokenId);
        return At(state, column < 0 ? EndColumn() : column);
    }

    // The same table as the parse loop reads it, a quarter of the size.
    // Actions per state, by terminal index (column - K; the end of input is
    // index T): a shift's target state (>= 0), kErrorAction, or a reduce by
    // Reductions()[kFirstReduceAction - action]. Gotos per state, by
    // nonterminal: the target state or -1.
    struct Reduction {
        int32_t production = -1;
        int32_t lhs = 0;
        int32_t length = 0;
    };
    static constexpr int16_t kErrorAction = -1;
    static constexpr int16_t kFirstReduceAction = -2;
    // The terminal index of a token id; -1 for a token id that is no terminal.
    int32_t TerminalIndex(int32_t tokenId) const {
        return tokenId >= 0 && static_cast<size_t>(tokenId) < columnOfToken_.size() && columnOfToken_[tokenId] >= 0
                   ? columnOfToken_[tokenId] - nonterminals_
                   : -1;
    }
    int32_t EndTerminalIndex() const { return actionWidth_ - 1; }
    // state must be in [0, RowCount()), terminal in [0, EndTerminalIndex()].
    int16_t ActionCode(int32_t state, int32_t terminal) const {
        return actions_[static_cast<size_t>(state) * static_cast<size_t>(actionWidth_) + static_cast<size_t>(terminal)];
    }
    // state in [0, RowCount()), nonterminal in [0, NonterminalCount()).
    int16_t GotoTarget(int32_t state, int32_t nonterminal) const {
        return gotos_[static_cast<size_t>(state) * static_cast<size_t>(nonterminals_) + static_cast<size_t>(nonterminal)];
    }
    bool GotoAccepts(int32_t state, int32_t nonterminal) const { return CellAt(state, nonterminal).Accept(); }
    const std::vector<Reduction>& Reductions() const { return reductions_; }

    // Gotos with the one-symbol reductions that follow them already made.
    // `passThrough` marks (by index of Reductions()) reductions of one
    // symbol that yield that symbol's node. For the goto from a state on a
    // nonterminal, and the terminal index t of the lookahead: while the
    // reached state's action for t is a marked reduction, it pops the one
    // symbol and goes from the same state again; Chained gives the state
    // where that ends, with kChainedStep set when at least one was made.
    // Built on first use for a set and kept with the table.
    static constexpr uint16_t kChainedStep = 0x8000;
    struct GotoChains {
        std::vector<uint8_t> passThrough;
        bool enabled = false;           // false for a table too large to chain (use the plain gotos)
        // Per state and nonterminal: where the goto's row of chained
        // states begins, -1 for none. Gotos with equal rows share one, which
        // halves the table, so that it stays in the cache beside the rest.
        std::vector<int16_t> gotoRow;
        std::vector<uint16_t> chained; // rows of one state per terminal index
        int32_t width = 0;
        int32_t nonterminals = 0;
        // -1 where there is no goto.
        int32_t Chained(int32_t state, int32_t nonterminal, int32_t terminal) const {
            const int32_t row =
                gotoRow[static_cast<size_t>(state) * static_cast<size_t>(nonterminals) + static_cast<size_t>(nonterminal)];
            if (row < 0) return -1;
            return chained[static_cast<size_t>(row) + static_cast<size_t>(terminal)];
        }
    };
    const GotoChains& ChainsFor(const std::vector<uint8_t>& passThrough) const;

private:
    static constexpr uint8_t kAccept = 1;
    static constexpr uint8_t kReduce = 2;
    void Clear();

    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t nonterminals_ = 0;
    std::vector<int32_t> terminals_;
    std::vector<int32_t> columnOfToken_;
    std::vector<Cell> cells_;
    int32_t actionWidth_ = 0;
    std::vector<int16_t> actions_;
    std::vector<int16_t> gotos_;
    std::vector<Reduction> reductions_;
    mutable std::unique_ptr<GotoChains> chains_; // for the last set asked for
};

} // namespace tarvik
