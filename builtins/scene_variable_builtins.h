#pragma once
// The built-ins on scene variables: sound variables, item and light
// animations, scheduled procedure calls.
#include <vector>

#include "language/functions/function_library.h"

namespace tarvik {

class GFXView;

// The scene editor's walk window answers which view it shows; the
// play-and-call animation moves that view's eye. Without it no view is open.
class Walk3DExViews {
public:
    virtual ~Walk3DExViews() = default;
    // Null while no walk window with a view is open.
    virtual GFXView* Current3DExView() = 0;
};
// Not owned; null removes it. Returns the previous one.
Walk3DExViews* SetWalk3DExViews(Walk3DExViews* views);

void AddSceneVariableBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
