/*
 * Turns a colour of four floats into the toolkit's byte colour, lets a replaceable dialog function
 * change it, and writes the answer back only when it was accepted and is valid.
 */
#include "world/editor/colour_chooser.h"

#include "core/base/float_to_int.h"

#include <wx/colordlg.h>
#include <wx/cmndata.h>

#include <algorithm>

namespace tarvik {

namespace {

bool RunToolkitColourDialog(wxWindow* parent, const std::string& title, wxColour& inout)
{
    wxColourData data;
    data.SetColour(inout);
    wxColourDialog dialog(parent, &data);
    if (!title.empty())
        dialog.SetTitle(wxString::FromUTF8(title));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    inout = dialog.GetColourData().GetColour();
    return true;
}

unsigned char ToByte(float component)
{
    // Clamped before the cast: 1.2 gives 306 and is kept at 255, where the bare cast would wrap to
    // 50.
    return static_cast<unsigned char>(std::clamp<int64_t>(TruncateToInt64(component * 255.0), 0, 255));
}

} // namespace

ColourDialogRunner RunColourDialog = RunToolkitColourDialog;

wxColour ToWxColour(const Vec4& colour)
{
    return wxColour(ToByte(colour.x), ToByte(colour.y), ToByte(colour.z));
}

bool ChooseColour(Vec4& colour, wxWindow* parent, const std::string& title)
{
    wxColour chosen = ToWxColour(colour);
    if (!RunColourDialog || !RunColourDialog(parent, title, chosen) || !chosen.IsOk())
        return false;
    // 0.5 goes out as byte 127 and returns as about 0.498.
    colour = Vec4(chosen.Red() / 255.0f, chosen.Green() / 255.0f, chosen.Blue() / 255.0f, 1.0f);
    return true;
}

} // namespace tarvik
