#pragma once
// Conversion of a checked syntax tree into evaluation nodes. Every type
// decision is taken here: which comparison, assignment and value class fits
// the resolved variables and their kinds. Problems are reported through the
// context and leave the offending child null; nothing is thrown.
#include "language/eval/high_speed_alpha_node.h"

#include <memory>

namespace tarvik {

class AlphaNode;
class ProcedureContext;

// One syntax node as one evaluation node (a statement comes with its chain of
// successors); null when it was reported.
std::unique_ptr<HighSpeedAlphaNode> BuildEvaluationNode(AlphaNode& node, ProcedureContext& context);
// A statement list as a chain of statements, ending in one terminator.
std::unique_ptr<HSANCompute> BuildStatementList(AlphaNode* node, ProcedureContext& context);

} // namespace tarvik
