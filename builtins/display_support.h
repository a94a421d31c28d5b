#pragma once
// What the 2D display built-ins share: the variable behind an argument, the
// test of a first argument that names a variable or a display group, and the
// walks over the calling object's display elements.
#include <cstdint>
#include <string>

#include "builtins/builtin_support.h"
#include "simulation/objects/drawing_data.h"

namespace tarvik {

class AlphaNode;
class HSANParameter;
class NumObj;

// The value object behind argument `index` of the call being evaluated: its
// variable, or the element at the current index of an indexed argument.
NumObj* ArgumentValue(HSANParameter* arguments, int index);

// The first argument of the by-variable built-ins: 1 when it is a string
// variable or a text that is not a variable (it names a display group),
// 0 for any other variable. Reports when it is neither.
uint8_t CheckVariableOrGroup(const Function& function, AlphaNode* callNode, ProcedureContext& context);

// The drawing of the calling item, or null.
SOBDrawingData* DrawingOf(SimObjBase* item);

// The first display element of the drawing, in list order, that shows `value`.
NODrawingData* FirstElementShowing(SOBDrawingData* drawing, const NumObj* value);

// Turns every point of the shape about the centre (degrees, with the engine's pi).
void RotateDrawnShape(DrawnShape& shape, float cx, float cy, float degrees);

// Assigns an integer to a value object with its own conversion; null is skipped.
void AssignInteger(NumObj* target, int32_t value);

} // namespace tarvik
