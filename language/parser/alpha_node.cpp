#include "language/parser/alpha_node.h"

#include <utility>
#include <vector>

namespace tarvik {

std::unique_ptr<AlphaNode>& AlphaNode::Link(int i) {
    switch (i) {
    case 0: return child0;
    case 1: return child1;
    case 2: return child2;
    case 3: return next;
    case 4: return child4;
    default: return child5;
    }
}

AlphaNode::~AlphaNode() { DeleteLinks(); }

void AlphaNode::DeleteLinks() {
    // Detach every descendant onto a work list before it dies, so that no
    // destructor recurses into a deep or long tree.
    std::vector<std::unique_ptr<AlphaNode>> pending;
    for (int i = 0; i < kLinkCount; ++i) {
        if (Link(i)) pending.push_back(std::move(Link(i)));
    }
    while (!pending.empty()) {
        std::unique_ptr<AlphaNode> node = std::move(pending.back());
        pending.pop_back();
        for (int i = 0; i < kLinkCount; ++i) {
            if (node->Link(i)) pending.push_back(std::move(node->Link(i)));
        }
    }
}

std::unique_ptr<AlphaNode> CloneAlphaTree(const AlphaNode& node) {
    auto copyFields = [](const AlphaNode& from) {
        auto to = std::make_unique<AlphaNode>();
        to->line = from.line;
        to->kind = from.kind;
        to->value = from.value;
        to->name = from.name;
        to->text2 = from.text2;
        return to;
    };
    auto root = copyFields(node);
    std::vector<std::pair<const AlphaNode*, AlphaNode*>> pending{{&node, root.get()}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (int i = 0; i < AlphaNode::kLinkCount; ++i) {
            if (const AlphaNode* link = from->Link(i).get()) {
                to->Link(i) = copyFields(*link);
                pending.emplace_back(link, to->Link(i).get());
            }
        }
    }
    return root;
}

AlphaNode* LastInChain(AlphaNode* node) {
    while (node && node->next) node = node->next.get();
    return node;
}

} // namespace tarvik
