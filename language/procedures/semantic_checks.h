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

// True when no check on the node and its descendants failed.
bool CheckAlphaTree(AlphaNode* node, ProcedureContext& context, int32_t kind, IncludeStack& includes);

} // namespace tarvik
