#include "language/parser/parse_table.h"

#include "language/parser/table_blob.h"

namespace tarvik {

namespace {
// Far above what the grammar needs; keeps a damaged header from asking for
// absurd amounts of memory.
constexpr int32_t kMaxTerminals = 4096;
constexpr int32_t kMaxRows = 32767;
constexpr int32_t kMaxTokenId = 1 << 16;
constexpr int32_t kMaxProduction = 32767;
constexpr int32_t kMaxLength = 255;
} // namespace

void ParseTable::Clear() {
    columns_ = rows_ = nonterminals_ = 0;
    terminals_.clear();
    columnOfToken_.clear();
    cells_.clear();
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
    if (nonterminals < 1 || nonterminals > kMaxTerminals || columns != nonterminals + terminalCount + 1 ||
        rows < 1 || rows > kMaxRows)
        return false;
    // Every cell takes at least its presence byte.
    if (in.Remaining() / static_cast<size_t>(columns) < static_cast<size_t>(rows)) return false;

    std::vector<Cell> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (size_t i = 0; i < cells.size(); ++i) {
        uint8_t present = 0;
        if (!in.ReadByte(present)) return false;
        if (!present) continue;
        int32_t next = 0, production = 0, lhs = 0, length = 0;
        uint8_t accept = 0, reduce = 0;
        if (!in.ReadInt(next) || !in.ReadByte(accept) || !in.ReadByte(reduce) || !in.Skip(2) ||
            !in.ReadInt(production) || !in.ReadInt(lhs) || !in.ReadInt(length) || !in.Skip(8))
            return false;
        if (next < -1 || next >= rows) return false;
        Cell& c = cells[i];
        c.next = static_cast<int16_t>(next);
        c.flags = static_cast<uint8_t>((accept ? kAccept : 0) | (reduce ? kReduce : 0));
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
        if (columnOfToken[id] < 0) columnOfToken[id] = nonterminals + t;
    }
    columns_ = columns;
    rows_ = rows;
    nonterminals_ = nonterminals;
    terminals_ = std::move(terminals);
    columnOfToken_ = std::move(columnOfToken);
    cells_ = std::move(cells);
    return true;
}

} // namespace tarvik
