#pragma once
// The walk graph of the shapes, over which the walk view's viewer moves.
//
// Every shape with walk data walks in a walking area of its own, which the
// shape holds (PortalShape::GetShapeWalkingArea) and which shares the shape's
// walk data, so that the graph is the walk data's and a transition can name
// the shape as the walking area it leads to. The graph's walk areas are the
// shape's: area 0 is its floor inside its inset outline, with the layer-0
// exclusion zones and the outset outlines of walkable child shapes cut out;
// area b (0 < b < T, T the transitions layer) is layer b's zone 0 with its
// other zones cut out; area T + i is the stair or ramp of transition zone i,
// whose index transitionAreas keeps. Transitions between shapes (the "Cross PA
// Transitions" layer, target kinds 1 to 4) are added once every graph exists,
// as a transition region in both shapes' areas that leads to either side, and
// so are the connections a shape lists between two areas it names (a
// stairway's foot on its parent's floor, its top end in the storey above).
namespace tarvik {

class EngineSlot;
class PortalShape;

// Builds the walk graph of one shape from its outline, zones and walkable
// children; nothing without walk data.
void BuildShapeWalkGraph(PortalShape& shape);

// Joins the shape's cross transitions to the walk areas of the shapes they
// lead to; nothing without walk data or a walk graph. Transitions with a
// negative layer, a from layer the graph lacks, or a target without walk
// data, a graph or the to layer are skipped.
void BuildItemWalkData(PortalShape& shape);

// BuildItemWalkData for every shape of the slot tree, children first.
void BuildWalkDataForScene(EngineSlot* slot);

// The slot's own shape builds its walk graph when it walks on a graph of its
// own: a storey, a stairway, a ground or an empty.
void BuildSlotWalkGraph(EngineSlot& slot);

// The walk graphs of every shape below the root, children before parents,
// each shape built once first when it was never built; then the graphs are
// joined (BuildWalkDataForScene).
void BuildSceneWalkGraphs(EngineSlot* root);

// Installs the shapes' builder as the scene's item walk graphs (the scene's
// walking areas that stand for a shape's floor walk on the shape's graph).
void InstallShapeWalkGraphs();

} // namespace tarvik
