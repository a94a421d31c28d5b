#pragma once
// The editor's colour question: the toolkit's colour dialog preset with a
// colour of four floats 0..1. Ok writes the chosen colour back with alpha 1;
// Cancel leaves it as it was.
#include "core/math/vector.h"

#include <wx/colour.h>

#include <string>

class wxWindow;

namespace tarvik {

// Each component times 255, truncated (and kept within 0..255).
wxColour ToWxColour(const Vec4& colour);

// True on Ok, with the colour written back.
bool ChooseColour(Vec4& colour, wxWindow* parent, const std::string& title);

// The dialog itself: false on Cancel, else the chosen colour in `inout`.
// The toolkit's dialog by default; tests answer it themselves, since the
// GTK colour dialog cannot be driven from within the program.
using ColourDialogRunner = bool (*)(wxWindow* parent, const std::string& title, wxColour& inout);
extern ColourDialogRunner RunColourDialog;

} // namespace tarvik
