#include "app/tool_icons.h"

#include <string>

namespace tarvik {

namespace {

// Every picture is 16 x 16 units: dark outlines, one colour for what the
// command acts on, green for go and red for stop.
constexpr const char* kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)";

struct ToolPicture {
    int id;
    const char* body;
};

constexpr ToolPicture kPictures[] = {
    // New: a page with its corner folded.
    {6059, R"(<path d="M3 1.5h6.5l3.5 3.5v9.5h-10z" fill="#fff" stroke="#333"/><path d="M9.5 1.5v3.5h3.5" fill="none" stroke="#333"/>)"},
    // Open: a folder.
    {6060, R"(<path d="M1.5 4.5h4l1.5 1.5h7.5v8h-13z" fill="#f2c94c" stroke="#8a6d1f"/><path d="M1.5 7.5h13" stroke="#8a6d1f"/>)"},
    // Save: a disk.
    {6062, R"(<path d="M2 2h10l2 2v10h-12z" fill="#4a78c2" stroke="#1f3d6b"/><rect x="4.5" y="2.5" width="6" height="4" fill="#fff"/><rect x="4" y="9" width="8" height="4.5" fill="#dfe7f5"/>)"},
    // Static global variables: a globe with a fixed block.
    {6118, R"(<circle cx="7" cy="8" r="5.5" fill="#cfe8ff" stroke="#1f3d6b"/><ellipse cx="7" cy="8" rx="2.2" ry="5.5" fill="none" stroke="#1f3d6b"/><path d="M1.5 8h11" stroke="#1f3d6b"/><rect x="10" y="10" width="5" height="5" fill="#666" stroke="#222"/>)"},
    // Dynamic global variables: a globe with a wave.
    {6119, R"(<circle cx="7" cy="8" r="5.5" fill="#cfe8ff" stroke="#1f3d6b"/><ellipse cx="7" cy="8" rx="2.2" ry="5.5" fill="none" stroke="#1f3d6b"/><path d="M1.5 8h11" stroke="#1f3d6b"/><path d="M9 13c1-3 2-3 3 0s2 3 3 0" fill="none" stroke="#c0392b" stroke-width="1.5"/>)"},
    // Notes: a notepad with lines.
    {6078, R"(<rect x="3" y="1.5" width="10" height="13" fill="#fff6b0" stroke="#8a6d1f"/><path d="M5 5h6M5 8h6M5 11h4" stroke="#8a6d1f"/>)"},
    // Quick access lists: a lightning bolt and one or two bars.
    {6120, R"(<path d="M8 1l-5 8h4l-1 6 6-9h-4z" fill="#f2c94c" stroke="#8a6d1f"/><rect x="12" y="10" width="2" height="5" fill="#333"/>)"},
    {6121, R"(<path d="M7 1l-5 8h4l-1 6 6-9h-4z" fill="#f2c94c" stroke="#8a6d1f"/><rect x="10.5" y="10" width="2" height="5" fill="#333"/><rect x="13.5" y="10" width="2" height="5" fill="#333"/>)"},
    // Run and stop.
    {6095, R"(<path d="M4 2l10 6-10 6z" fill="#2e9e44" stroke="#1b5e28"/>)"},
    {6098, R"(<rect x="3" y="3" width="10" height="10" fill="#d63a2f" stroke="#7a1d17"/>)"},
    // Stop the sound: a loudspeaker crossed out.
    {6122, R"(<path d="M1.5 6h3l4-3.5v11l-4-3.5h-3z" fill="#999" stroke="#333"/><path d="M10.5 5.5l4.5 5M15 5.5l-4.5 5" stroke="#d63a2f" stroke-width="1.6"/>)"},
    // Show or hide the grid.
    {6045, R"(<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#333"/><path d="M6 1.5v13M10.5 1.5v13M1.5 6h13M1.5 10.5h13" stroke="#4a78c2"/>)"},
    // Launch a 2D window: a window with a trend in it.
    {6123, R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#333"/><rect x="1.5" y="2.5" width="13" height="2.5" fill="#4a78c2" stroke="#333"/><path d="M3 12l3-4 3 2 4-4" fill="none" stroke="#2e9e44" stroke-width="1.4"/>)"},
    // Launch a 3D window: a window with a cube in it.
    {6124, R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#333"/><rect x="1.5" y="2.5" width="13" height="2.5" fill="#4a78c2" stroke="#333"/><path d="M5 8l3-1.5 3 1.5v3.5l-3 1.5-3-1.5zM5 8l3 1.5 3-1.5M8 9.5v3.5" fill="#f2c94c" stroke="#333" stroke-width="0.8"/>)"},
    // Walk: two footprints.
    {6128, R"(<ellipse cx="5" cy="10" rx="2" ry="3.5" fill="#8a5a2b"/><ellipse cx="11" cy="5.5" rx="2" ry="3.5" fill="#8a5a2b"/>)"},
    // Switch between the 2D and 3D view: two opposite arrows.
    {6125, R"(<path d="M2 5h9l-2.5-2.5M14 11h-9l2.5 2.5" fill="none" stroke="#333" stroke-width="1.5"/>)"},
    // Reset the camera: a camera and a turning arrow.
    {6126, R"(<rect x="1.5" y="5" width="9" height="7" rx="1" fill="#666" stroke="#222"/><circle cx="6" cy="8.5" r="2" fill="#cfe8ff"/><path d="M12 4a3.5 3.5 0 1 1-1 6" fill="none" stroke="#2e9e44" stroke-width="1.4"/>)"},
    // Camera options: a camera and three dots.
    {6127, R"(<rect x="1.5" y="4" width="10" height="7.5" rx="1" fill="#666" stroke="#222"/><circle cx="6.5" cy="7.75" r="2.2" fill="#cfe8ff"/><circle cx="9" cy="14" r="1" fill="#333"/><circle cx="12" cy="14" r="1" fill="#333"/><circle cx="15" cy="14" r="1" fill="#333"/>)"},
    // The 3D editor's panes.
    {6132, R"(<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#333"/><rect x="1.5" y="1.5" width="13" height="3" fill="#4a78c2"/><rect x="3.5" y="6.5" width="4" height="6" fill="#cfe8ff" stroke="#333"/>)"},
    {6135, R"(<path d="M8 1v14M1 8h14" stroke="#333" stroke-width="1.4"/><path d="M8 1l-2 2.5h4zM8 15l-2-2.5h4zM1 8l2.5-2v4zM15 8l-2.5-2v4z" fill="#333"/>)"},
    {6133, R"(<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#333"/><path d="M1.5 1.5h4.3v4.3h-4.3zM10.2 1.5h4.3v4.3h-4.3zM5.8 5.8h4.4v4.4h-4.4zM1.5 10.2h4.3v4.3h-4.3zM10.2 10.2h4.3v4.3h-4.3z" fill="#8a5a2b"/>)"},
    {6134, R"(<circle cx="8" cy="6.5" r="4.5" fill="#ffe66d" stroke="#8a6d1f"/><rect x="6" y="11" width="4" height="3.5" fill="#999" stroke="#333"/>)"},
    {6136, R"(<path d="M3 12l2-8 7-1 2 7-5 4z" fill="#cfe8ff" stroke="#1f3d6b"/><g fill="#d63a2f"><circle cx="3" cy="12" r="1.3"/><circle cx="5" cy="4" r="1.3"/><circle cx="12" cy="3" r="1.3"/><circle cx="14" cy="10" r="1.3"/><circle cx="9" cy="14" r="1.3"/></g>)"},
    {6143, R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#cfe8ff" stroke="#333"/><path d="M2 13l4-5 3 3 2-2 3.5 4z" fill="#2e9e44"/><circle cx="11" cy="5.5" r="1.5" fill="#f2c94c"/>)"},
    {6137, R"(<path d="M4 4l8 8" stroke="#333" stroke-width="1.5"/><circle cx="4" cy="4" r="2.5" fill="#4a78c2" stroke="#1f3d6b"/><circle cx="12" cy="12" r="2.5" fill="#4a78c2" stroke="#1f3d6b"/>)"},
    {6144, R"(<rect x="2" y="2" width="12" height="12" fill="none" stroke="#333" stroke-dasharray="2 1.5"/><path d="M5 8h6M8 5v6" stroke="#999"/>)"},
    {6140, R"(<path d="M1.5 14.5v-3h4v-3h4v-3h4v-3h1v12z" fill="#c8a26b" stroke="#6b4a1f"/>)"},
    {6145, R"(<path d="M1 5h8a3 3 0 0 1 3 3v7" fill="none" stroke="#666" stroke-width="4"/><path d="M1 5h8a3 3 0 0 1 3 3v7" fill="none" stroke="#bbb" stroke-width="1.5"/>)"},
    {6141, R"(<rect x="2.5" y="2.5" width="11" height="11" fill="#fff" stroke="#999"/>)"},
    {6146, R"(<path d="M3 1.5v11l3-3 2.5 5 2-1-2.5-5h4z" fill="#fff" stroke="#222"/>)"},
    // Edit scenarios: a list and a pencil.
    {6147, R"(<path d="M2 3h8M2 6.5h8M2 10h5" stroke="#333" stroke-width="1.5"/><path d="M9 14l1-3 4-4 2 2-4 4z" fill="#f2c94c" stroke="#8a6d1f"/>)"},
};

} // namespace

wxBitmapBundle ToolIcon(int id)
{
    for (const ToolPicture& picture : kPictures)
        if (picture.id == id)
            return wxBitmapBundle::FromSVG((std::string(kOpen) + picture.body + "</svg>").c_str(), wxSize(16, 16));
    return {};
}

} // namespace tarvik
