/*
 * A single pointer, null until first set, is shared by both functions and never deleted here, so
 * the painter stays the installer's to keep alive.
 */
#include "world/model/text_plane_painter.h"

namespace tarvik {

namespace {
TextPlanePainter* ThePainter = nullptr;
} // namespace

TextPlanePainter* GetTextPlanePainter() { return ThePainter; }

TextPlanePainter* SetTextPlanePainter(TextPlanePainter* painter)
{
    TextPlanePainter* previous = ThePainter;
    ThePainter = painter;
    return previous;
}

} // namespace tarvik
