#pragma once
// The semantic checks of a parsed procedure: one walk that binds every name
// to the value, function or template it denotes, gives variable nodes their
// final kinds, declares locals and splices included templates into the tree.
// Problems go to the context with the node's line.
#include "language/parser/compile_procedure.h"

#include <cstdint>

namespace tarvik {

class AlphaNode;
class ProcedureContext;

// True when no check on the node and its descendants failed. A tree nested
// deeper than kMaxAlphaNesting (included trees count from their include) is
// reported, not checked below the limit, and marks the context's
// nestingRefused.
bool CheckAlphaTree(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes);

// True when a checked tree may be converted: the checks did not refuse it and
// it nests no deeper than the limit, also where the checks stopped early.
// Otherwise reports the nesting (once per compile).
bool CheckNesting(const AlphaNode& root, ProcedureContext& context);

// The most elements a declared local vector ("int v[3];") may have: each
// element is a value object of its own.
inline constexpr int32_t kMaxLocalVectorElements = 1 << 20;

} // namespace tarvik
