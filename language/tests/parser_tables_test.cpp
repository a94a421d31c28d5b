// The generated lexer and parse tables: stored blobs decode to what the
// generator built, the grammar numbering is the one the reduce actions use,
// and damaged blobs are refused.
#include "language/parser/lexer.h"
#include "language/parser/parse_table.h"
#include "language/parser/table_blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

extern const unsigned char kProcedureLexerTable[];
extern const std::size_t kProcedureLexerTable_size;
extern const unsigned char kProcedureParseTable[];
extern const std::size_t kProcedureParseTable_size;
extern const unsigned char kProcedureLexerTablePlain[];
extern const std::size_t kProcedureLexerTablePlain_size;
extern const unsigned char kProcedureParseTablePlain[];
extern const std::size_t kProcedureParseTablePlain_size;

namespace tarvik {
namespace {

void ExpectSameTables(const ParseTable& a, const ParseTable& b) {
    ASSERT_TRUE(a.IsLoaded());
    ASSERT_TRUE(b.IsLoaded());
    ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
    ASSERT_EQ(a.RowCount(), b.RowCount());
    ASSERT_EQ(a.NonterminalCount(), b.NonterminalCount());
    ASSERT_EQ(a.TerminalTokenIds(), b.TerminalTokenIds());
    for (int32_t s = 0; s < a.RowCount(); ++s) {
        for (int32_t c = 0; c < a.ColumnCount(); ++c) {
            const ParseAction& x = a.At(s, c);
            const ParseAction& y = b.At(s, c);
            ASSERT_TRUE(x.next == y.next && x.accept == y.accept && x.reduce == y.reduce &&
                        x.production == y.production && x.lhs == y.lhs && x.length == y.length)
                << "state " << s << " column " << c;
        }
    }
}

void ExpectSameDfa(const LexerDfa& a, const LexerDfa& b) {
    ASSERT_TRUE(a.IsLoaded());
    ASSERT_EQ(a.StateCount(), b.StateCount());
    for (int32_t s = 0; s < a.StateCount(); ++s) {
        ASSERT_EQ(a.IsAccepting(s), b.IsAccepting(s));
        ASSERT_EQ(a.IsIgnored(s), b.IsIgnored(s));
        ASSERT_EQ(a.TokenIdOf(s), b.TokenIdOf(s));
        for (int c = 0; c < 256; ++c) ASSERT_EQ(a.Next(s, static_cast<unsigned char>(c)), b.Next(s, static_cast<unsigned char>(c)));
    }
}

TEST(ParserTables, StoredBlobsDecodeToTheGeneratedTables) {
    ASSERT_EQ(kProcedureParseTable[0], 'C');
    ASSERT_EQ(kProcedureLexerTable[0], 'C');
    ParseTable stored, plain, headerless;
    ASSERT_TRUE(stored.Load(kProcedureParseTable, kProcedureParseTable_size));
    ASSERT_TRUE(plain.Load(kProcedureParseTablePlain, kProcedureParseTablePlain_size));
    // Without 'C' or 'U' the data begins at byte 0.
    ASSERT_TRUE(headerless.Load(kProcedureParseTablePlain + 1, kProcedureParseTablePlain_size - 1));
    ExpectSameTables(stored, plain);
    ExpectSameTables(stored, headerless);

    LexerDfa storedDfa, plainDfa;
    ASSERT_TRUE(storedDfa.Load(kProcedureLexerTable, kProcedureLexerTable_size));
    ASSERT_TRUE(plainDfa.Load(kProcedureLexerTablePlain, kProcedureLexerTablePlain_size));
    ExpectSameDfa(storedDfa, plainDfa);
}

TEST(ParserTables, FollowTheGrammarNumbering) {
    ParseTable table;
    ASSERT_TRUE(table.Load(kProcedureParseTable, kProcedureParseTable_size));
    const std::vector<int32_t> terminals = {23, 25, 6,  7,  19, 20, 26, 15, 16, 70, 17, 18, 67, 76, 65, 69,
                                            31, 32, 21, 35, 22, 78, 73, 62, 75, 34, 47, 48, 38, 39, 42, 43,
                                            44, 45, 11, 12, 9,  8,  14, 13, 79, 71, 63, 74, 72, 68, 66, 5};
    EXPECT_EQ(table.TerminalTokenIds(), terminals);
    EXPECT_EQ(table.NonterminalCount(), 21);
    EXPECT_EQ(table.ColumnCount(), 70);
    EXPECT_EQ(table.TerminalColumn(23), 21);
    EXPECT_EQ(table.TerminalColumn(5), 68);
    EXPECT_EQ(table.TerminalColumn(10), -1); // hexadecimal numbers are no terminal

    // Left side and length of every production, as the reduce cells carry them.
    std::vector<std::pair<int32_t, int32_t>> expected = {
        {20, 1}, {1, 1},  {1, 3},  {2, 0},  {2, 1},  {3, 1},  {3, 3},  {4, 2},  {4, 2},  {5, 1},  // 0-9
        {6, 1},  {6, 1},  {6, 1},  {6, 1},  {7, 2},  {7, 3},  {7, 3},  {7, 4},  {8, 1},  {8, 2},  // 10-19
        {9, 5},  {10, 0}, {10, 2}, {11, 1}, {11, 2}, {12, 2}, {13, 0}, {13, 3}, {14, 7}, {14, 5}, // 20-29
        {15, 5}, {15, 7}, {15, 9}, {0, 2},  {0, 1},  {0, 0},  {16, 3}, {16, 3}, {16, 2}, {16, 3}, // 30-39
        {16, 3}, {16, 3}, {16, 4}, {16, 6}, {16, 1}, {16, 2}, {16, 1}, {16, 2}, {16, 1}, {16, 6}, // 40-49
        {16, 2}, {16, 22}, {16, 20}, {16, 18}, {16, 16}, {16, 14}, {16, 12}, {16, 10}, {16, 8},    // 50-58
        {16, 6}, {16, 4}, {16, 3}, {16, 1}, {16, 2}, {16, 2}, {16, 3}, {16, 2}, {16, 3}, {16, 3},  // 59-68
        {16, 3}, {16, 3}, {16, 3}, {16, 3}, {16, 3}, {16, 3}, {17, 1}, {17, 1}, {17, 1}, {17, 1},  // 69-78
        {17, 1}, {17, 1}, {17, 1}, {18, 1}, {18, 1}, {18, 1}, {18, 1}, {18, 1}, {18, 1}, {18, 1},  // 79-88
        {19, 1}, {19, 1}};                                                                         // 89-90
    std::map<int32_t, std::pair<int32_t, int32_t>> seen;
    int32_t accepts = 0;
    for (int32_t s = 0; s < table.RowCount(); ++s) {
        for (int32_t c = 0; c < table.ColumnCount(); ++c) {
            const ParseAction& a = table.At(s, c);
            if (a.accept) {
                ++accepts;
                EXPECT_EQ(s, 0);
                EXPECT_EQ(c, 0); // the goto of Program
            }
            if (a.reduce) {
                auto [it, added] = seen.emplace(a.production, std::make_pair(a.lhs, a.length));
                EXPECT_EQ(it->second, std::make_pair(a.lhs, a.length)) << "production " << a.production;
            }
        }
    }
    EXPECT_EQ(accepts, 1);
    ASSERT_EQ(seen.size(), expected.size());
    for (int32_t p = 0; p < static_cast<int32_t>(expected.size()); ++p)
        EXPECT_EQ(seen[p], expected[static_cast<size_t>(p)]) << "production " << p;
}

// The compact form that the parse loop reads says what the cells say.
TEST(ParserTables, CompactActionsAndGotosMatchTheCells) {
    ParseTable table;
    ASSERT_TRUE(table.Load(kProcedureParseTable, kProcedureParseTable_size));
    const int32_t k = table.NonterminalCount();
    ASSERT_EQ(table.EndTerminalIndex(), table.ColumnCount() - 1 - k);
    EXPECT_EQ(table.TerminalIndex(23), table.TerminalColumn(23) - k);
    EXPECT_EQ(table.TerminalIndex(10), -1);
    EXPECT_EQ(table.TerminalIndex(-1), -1);
    for (int32_t s = 0; s < table.RowCount(); ++s) {
        for (int32_t n = 0; n < k; ++n) ASSERT_EQ(table.GotoTarget(s, n), table.At(s, n).next);
        for (int32_t t = 0; t <= table.EndTerminalIndex(); ++t) {
            const ParseAction cell = table.At(s, k + t);
            const int16_t action = table.ActionCode(s, t);
            if (cell.next != -1) {
                ASSERT_EQ(action, cell.next) << s << " " << t;
            } else if (cell.reduce) {
                ASSERT_LE(action, ParseTable::kFirstReduceAction);
                const auto& r = table.Reductions().at(static_cast<size_t>(ParseTable::kFirstReduceAction - action));
                ASSERT_EQ(std::make_tuple(r.production, r.lhs, r.length),
                          std::make_tuple(cell.production, cell.lhs, cell.length));
            } else {
                ASSERT_EQ(action, ParseTable::kErrorAction);
            }
        }
    }
    EXPECT_EQ(table.Reductions().size(), 91u); // one per production

    // Without pass-through reductions a chained goto is the plain goto;
    // with them, a chain ends where the lookahead asks for no further one.
    std::vector<uint8_t> none(table.Reductions().size(), 0), units(table.Reductions().size(), 0);
    for (size_t i = 0; i < units.size(); ++i) units[i] = table.Reductions()[i].length == 1;
    for (const auto* set : {&none, &units}) {
        const ParseTable::GotoChains& chains = table.ChainsFor(*set);
        ASSERT_TRUE(chains.enabled);
        int32_t stepped = 0;
        for (int32_t s = 0; s < table.RowCount(); ++s) {
            for (int32_t n = 0; n < k; ++n) {
                for (int32_t t = 0; t <= table.EndTerminalIndex(); ++t) {
                    const int32_t chained = chains.Chained(s, n, t);
                    if (table.GotoTarget(s, n) == -1) {
                        ASSERT_EQ(chained, -1);
                        continue;
                    }
                    const int32_t reached = chained & ~ParseTable::kChainedStep;
                    if (set == &none) {
                        ASSERT_EQ(chained, table.GotoTarget(s, n));
                        continue;
                    }
                    stepped += (chained & ParseTable::kChainedStep) != 0;
                    const int16_t action = table.ActionCode(reached, t);
                    if (action <= ParseTable::kFirstReduceAction) {
                        const auto& r = table.Reductions()[static_cast<size_t>(ParseTable::kFirstReduceAction - action)];
                        ASSERT_TRUE(r.length != 1 || table.GotoTarget(s, r.lhs) == -1) << s << " " << n << " " << t;
                    }
                }
            }
        }
        if (set == &units) {
            EXPECT_GT(stepped, 0);
        }
    }
}

TEST(ParserTables, RefuseDamagedBlobs) {
    std::vector<uint8_t> packed(kProcedureParseTable, kProcedureParseTable + kProcedureParseTable_size);
    std::vector<uint8_t> data(kProcedureParseTablePlain + 1, kProcedureParseTablePlain + kProcedureParseTablePlain_size);

    auto refused = [](const std::vector<uint8_t>& blob) {
        ParseTable table;
        bool loaded = table.Load(blob.data(), blob.size());
        return !loaded && !table.IsLoaded();
    };
    auto cut = packed;
    cut.resize(packed.size() / 2);
    EXPECT_TRUE(refused(cut));
    auto headerOnly = packed;
    headerOnly.resize(5);
    EXPECT_TRUE(refused(headerOnly));
    auto tooLarge = packed;
    tooLarge[4] = 0x7f; // data size far beyond any table
    EXPECT_TRUE(refused(tooLarge));
    auto wrongSize = packed;
    wrongSize[1] ^= 1; // stated size no longer matches the stream
    EXPECT_TRUE(refused(wrongSize));
    auto corrupt = packed;
    corrupt[20] ^= 0xff;
    EXPECT_TRUE(refused(corrupt));

    auto truncated = data;
    truncated.resize(data.size() - 3);
    EXPECT_FALSE(ParseTable().Decode(truncated.data(), truncated.size()));

    // A next state beyond the table: find the first present cell and break it.
    size_t header = 4 + 4 * 48 + 12;
    size_t cell = header;
    while (data[cell] == 0) ++cell;
    auto badState = data;
    int32_t rows = 0;
    std::memcpy(&rows, &data[4 + 4 * 48 + 4], 4);
    std::memcpy(&badState[cell + 1], &rows, 4);
    EXPECT_FALSE(ParseTable().Decode(badState.data(), badState.size()));

    // A decode that fails leaves nothing of the table it replaced.
    ParseTable table;
    ASSERT_TRUE(table.Load(packed.data(), packed.size()));
    EXPECT_FALSE(table.Decode(truncated.data(), truncated.size()));
    EXPECT_FALSE(table.IsLoaded());

    std::vector<uint8_t> dfa(kProcedureLexerTablePlain + 1, kProcedureLexerTablePlain + kProcedureLexerTablePlain_size);
    auto badNext = dfa;
    int32_t states = 0;
    std::memcpy(&states, &dfa[0], 4);
    int32_t accepting = 0;
    std::memcpy(&accepting, &dfa[4], 4);
    std::memcpy(&badNext[8 + 12 * static_cast<size_t>(accepting)], &states, 4);
    EXPECT_FALSE(LexerDfa().Decode(badNext.data(), badNext.size()));
    auto shortDfa = dfa;
    shortDfa.resize(dfa.size() - 1);
    EXPECT_FALSE(LexerDfa().Decode(shortDfa.data(), shortDfa.size()));
}

} // namespace
} // namespace tarvik
