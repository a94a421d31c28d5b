#pragma once
// A syntax tree in the object archive. One node is, in this order:
//   long   kind
//   float  value
//   string name
//   string text2
//   per link, in the order child0, child1, child2, next, child4, child5:
//     short 1 followed by the linked node written the same way, or short 0
// The tree is written depth first; a whole tree is its root. Line, index,
// bindings and flags are not stored: a tree read back has every line 0 and is
// unbound until the checks run again.
#include "core/archive/archive.h"
#include "language/parser/alpha_node.h"

namespace tarvik {

// Writes `node` and its subtree.
void WriteAlphaTree(const AlphaNode& node, Archive& archive);
// Writes the short flag and, when `node` exists, the node.
void WriteAlphaLink(const AlphaNode* node, Archive& archive);
// Replaces `node`'s content with the tree the archive holds. Both walks use
// an explicit stack, so the depth of a stored tree does not matter; reading
// ends at the end of the data (every further flag reads as 0).
void ReadAlphaTree(AlphaNode& node, Archive& archive, float version);

} // namespace tarvik
