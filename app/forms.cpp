/*
 * Loads the program's XRC forms and turns character images into wx images, bitmaps and icons.
 * Forms go through wx's in-memory file system when they are embedded, else through a plain file
 * name. Each image function builds on the one before it, down to ImageFromCharacters, which looks
 * every character up in the shared ImagePalette. InitImagePalette must therefore run first: with
 * an empty palette every pixel comes out transparent.
 */
#include "app/forms.h"

#include <memory>
#include <vector>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/xrc/xmlres.h>

#include "resources/embedded_resources.h"

namespace tarvik {

std::string g_MainXrcName = "wxEditor3D.xrc";
ImagePaletteMap ImagePalette;

const char kFrameIconImage[] =
    "2222B22222252222"
    "22BB222222225522"
    "2B22222222222252"
    "22BB222222225522"
    "2222B22222252222"
    "22BB222222225522"
    "2222B22222222252"
    "22BB222222225522"
    "2B22222222252222"
    "22BB222222225522"
    "2222B22222222252"
    "22BB222222225522"
    "2B22222222252222"
    "22BB222222225522"
    "2222B22222222252"
    "22BB222222225522";

bool LoadMainXrc()
{
    const std::string name = g_MainXrcName;
    static bool handlerAdded = false;
    // wxFileSystem keeps the handler and owns it, so it is registered once however often the forms
    // are loaded.
    if (!handlerAdded) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        handlerAdded = true;
    }
    std::string_view data = FindUserResource("IDR_MAINXRC_FILE", "XRCUSERTYPE");
    wxString url = wxString::FromUTF8(name.c_str());
    if (!data.empty()) {
        // Adding a name that the memory file system already holds is an error in wx, so a repeated
        // load skips the step and only reloads "memory:wxEditor3D.xrc".
        static std::string added;
        if (added != name) {
            wxMemoryFSHandler::AddFile(url, data.data(), data.size());
            added = name;
        }
        url = "memory:" + url;
    }
    return wxXmlResource::Get()->Load(url);
}

void InitImagePalette()
{
    static const struct {
        char character;
        unsigned char red, green, blue;
    } kColours[] = {
        {'.', 255, 127, 127}, {'1', 0, 0, 0},       {'2', 255, 255, 0},   {'3', 255, 255, 255},
        {'4', 128, 128, 0},   {'5', 0, 0, 128},     {'6', 128, 128, 128}, {'7', 0, 255, 0},
        {'8', 255, 0, 0},     {'9', 0, 0, 255},     {'A', 0, 255, 255},   {'B', 128, 0, 0},
        {'C', 192, 0, 0},     {'D', 192, 192, 192}, {'E', 0, 0, 192},     {'F', 0, 128, 128},
        {'G', 128, 128, 0},   {'x', 64, 64, 64},    {'y', 0, 0, 128},     {'z', 255, 220, 0},
    };
    // Clearing first lets a second call rebuild the table, since emplace would keep an entry that
    // is already there.
    ImagePalette.clear();
    for (const auto& c : kColours)
        ImagePalette.emplace(c.character, wxColour(c.red, c.green, c.blue));
}

void ImageFromCharacters(std::string_view characters, int width, int height, wxImage& image)
{
    if (width <= 0 || height <= 0) {
        image = wxImage();
        return;
    }
    // The same colour as the palette's '.', so a written '.' and an unknown character both end up
    // masked.
    const wxColour transparent(255, 127, 127);
    std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // wxImage takes the buffer and frees it with free().
    auto* rgb = static_cast<unsigned char*>(malloc(pixels * 3));
    for (std::size_t i = 0; i < pixels; ++i) {
        wxColour colour = transparent;
        // The index runs row by row: at width 16, character 20 is column 4 of row 1.
        if (i < characters.size()) {
            auto found = ImagePalette.find(characters[i]);
            if (found != ImagePalette.end())
                colour = found->second;
        }
        rgb[i * 3] = colour.Red();
        rgb[i * 3 + 1] = colour.Green();
        rgb[i * 3 + 2] = colour.Blue();
    }
    image.Create(width, height, rgb);
    image.SetMaskColour(transparent.Red(), transparent.Green(), transparent.Blue());
}

wxBitmap* BitmapFromImageData(std::string_view characters, int width, int height)
{
    wxImage image;
    ImageFromCharacters(characters, width, height, image);
    // The caller owns the returned bitmap.
    return new wxBitmap(image);
}

void IconFromImageData(std::string_view characters, int width, int height, wxIcon& icon)
{
    std::unique_ptr<wxBitmap> bitmap(BitmapFromImageData(characters, width, height));
    icon.CopyFromBitmap(*bitmap);
}

void MakeFrameIcon(wxIcon& icon)
{
    IconFromImageData(kFrameIconImage, 16, 16, icon);
}

} // namespace tarvik
