#pragma once
// The scene names of procedures: what the six prefixes designate in the scene
// and in the simulation items that stand for its walking areas and item links.
//
//   "ex3d." name            a variable of the walking area that the running
//                           object stands for, or else of the area of the item
//                           link it stands for (found through TheSimItemLinks)
//   "g_ex3d." name          a scene-wide variable (the scene's own resolver)
//   "p_ex3d." area.name     a variable of the walking area of that name
//   "ez_ex3d." layer.zone   a new exclusion-zone value in the running object's area
//   "ez_p_ex3d." area.layer.zone   the same in the area of that name
//   "pc_ex3d." procedure, or area.procedure   a new procedure-call value: the
//                           running object's procedure of that name in the
//                           procedure set the calling procedure belongs to, or
//                           the procedure of the item linked to the named area
//
// Layer and zone are decimal numbers. A name that designates nothing resolves
// to an empty reference (the compile reports it).
#include "language/procedures/procedure_context.h"

namespace tarvik {

class SceneNames final : public SceneNameResolver {
public:
    // `beneath` is the scene's own resolver: it keeps the scene-wide names and
    // the stores into variables.
    explicit SceneNames(SceneNameResolver* beneath) : beneath_(beneath) {}

    VariableReference Resolve(ScenePrefix prefix, const std::string& rest, const ProcedureContext& context) override;
    bool AssignVariable(SceneVariable& destination, SceneVariable& source) override;
    bool AssignText(SceneVariable& destination, const std::string& text) override;
    bool AssignNumber(SceneVariable& destination, float number) override;

private:
    SceneNameResolver* beneath_;
};

// Installs the scene's variables (InstallSceneVariables) and these names over
// the scene's resolver. Start-up calls it; calling it again changes nothing.
void InstallSceneNames();

} // namespace tarvik
