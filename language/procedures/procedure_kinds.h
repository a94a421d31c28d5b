#pragma once
// Procedure kinds. 0, 1, 2 and 4 are the pass programs; the others are event
// handlers. Kinds 3 and 7 exist as numbers but have no name.
#include <cstdint>
#include <string>

namespace tarvik {

namespace ProcedureKind {
enum : int32_t {
    Undefined = -1,
    Simulate = 0,
    Balance = 1,
    Init = 2,
    EndOfPass = 4,
    LeftClick2D = 5,
    Keystroke = 6,
    MouseOver = 8,
    MouseNotOver = 9,
    LeftDoubleClick = 10,
    LeftClick3D = 11,
    Ex3DInit = 12,
    Ex3DEnterArea = 13,
    Ex3DExitArea = 14,
    Ex3DChangeZone = 15,
    Function = 100, // the body of a user-defined function
};
}

// "Prgm: Simulate" and so on; "??????" for kinds without a name.
std::string ProcedureKindName(int32_t kind);

} // namespace tarvik
