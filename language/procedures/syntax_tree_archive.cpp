/*
 * Flattens a syntax tree into a run of archive values and rebuilds it from them. Writer and reader
 * make the same depth-first walk over the links, so their field order and loops must change
 * together: a value added or moved on one side shifts everything the other reads after it.
 */
#include "language/procedures/syntax_tree_archive.h"

#include <utility>
#include <vector>

namespace tarvik {

namespace {

void WriteFields(const AlphaNode& node, Archive& archive)
{
    archive.Write(static_cast<int32_t>(node.kind));
    archive.Write(node.value);
    archive.Write(std::string_view(node.name));
    archive.Write(std::string_view(node.text2));
}

void ReadFields(AlphaNode& node, Archive& archive)
{
    // A zero flag leaves its link untouched in ReadAlphaTree, so children from earlier content
    // would survive without this.
    node.DeleteLinks();
    node.kind = archive.ReadLong();
    node.value = archive.ReadFloat();
    node.name = archive.ReadStringObject();
    node.text2 = archive.ReadStringObject();
    node.line = 0;
    node.index = 0;
    node.function = nullptr;
    node.variable = nullptr;
    node.flags = 0;
}

} // namespace

void WriteAlphaTree(const AlphaNode& root, Archive& archive)
{
    // Each entry is a node whose fields are written and the next link to write.
    std::vector<std::pair<const AlphaNode*, int>> stack;
    WriteFields(root, archive);
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto& [node, link] = stack.back();
        if (link == AlphaNode::kLinkCount) {
            stack.pop_back();
            continue;
        }
        // The link advances before the push below, because emplace_back may reallocate the stack
        // and invalidate both references.
        const AlphaNode* child = node->Link(link++).get();
        if (!child) {
            archive.Write(static_cast<int16_t>(0));
            continue;
        }
        archive.Write(static_cast<int16_t>(1));
        WriteFields(*child, archive);
        stack.emplace_back(child, 0);
    }
}

// WriteAlphaTree puts no flag before its root; this adds one, which a reader must consume before
// calling ReadAlphaTree.
void WriteAlphaLink(const AlphaNode* node, Archive& archive)
{
    if (!node) {
        archive.Write(static_cast<int16_t>(0));
        return;
    }
    archive.Write(static_cast<int16_t>(1));
    WriteAlphaTree(*node, archive);
}

void ReadAlphaTree(AlphaNode& root, Archive& archive, float /*version*/)
{
    std::vector<std::pair<AlphaNode*, int>> stack;
    ReadFields(root, archive);
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto& [node, link] = stack.back();
        if (link == AlphaNode::kLinkCount) {
            stack.pop_back();
            continue;
        }
        std::unique_ptr<AlphaNode>& slot = node->Link(link++);
        if (archive.ReadShort() == 0)
            continue;
        // The parent owns the child before its fields are read, so the stack needs only raw
        // pointers.
        slot = std::make_unique<AlphaNode>();
        AlphaNode* child = slot.get();
        ReadFields(*child, archive);
        stack.emplace_back(child, 0);
    }
}

} // namespace tarvik
