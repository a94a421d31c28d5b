#pragma once
// The XRC forms compiled into the program and the character images: 16 x 16
// pictures written one character a pixel and coloured through a fixed palette.
#include <map>
#include <string>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/icon.h>
#include <wx/image.h>

namespace tarvik {

// The in-memory file name of the main forms, "wxEditor3D.xrc".
extern std::string g_MainXrcName;

// Puts the main forms into the in-memory file system and loads them into the
// global XRC resource. True when they loaded.
bool LoadMainXrc();

using ImagePaletteMap = std::map<char, wxColour>;
extern ImagePaletteMap ImagePalette;
void InitImagePalette();

// A character image, row by row from the top; characters outside the palette
// (and characters missing from a short string) are transparent.
void ImageFromCharacters(std::string_view characters, int width, int height, wxImage& image);
wxBitmap* BitmapFromImageData(std::string_view characters, int width, int height);
void IconFromImageData(std::string_view characters, int width, int height, wxIcon& icon);
void MakeFrameIcon(wxIcon& icon);

// The frame icon's 256 characters.
extern const char kFrameIconImage[];

} // namespace tarvik
