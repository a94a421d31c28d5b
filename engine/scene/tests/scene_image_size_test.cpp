// Picture files are measured from their headers before they are decoded, and
// those past the stored pictures' cap are refused with a message.
#include "engine/scene/image_size.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "language/values/numobj.h"
#include "simulation/runtime/message_log.h"

#include <gtest/gtest.h>
#include <wx/imagbmp.h>
#include <wx/mstream.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Most significant byte first, as PNG and IFF store numbers: Be32(13) is 00 00 00 0d.
std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// Keeps the low 16 bits and drops the rest without complaint, which Le32 relies on: Le32(65538) is
// Le16(2) followed by Le16(1), that is 02 00 01 00.
std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }

// A failed read returns a fresh ImageSize instead of one that may be half filled, so the tests can
// expect 0, 0, 0 for whatever is not measured.
ImageSize SizeOf(const std::string& bytes)
{
    std::istringstream in(bytes);
    ImageSize size;
    if (!ReadImageSize(in, size))
        return {};
    return size;
}

// A PNG header of any size; the pixel data is a token.
std::string Png(uint32_t width, uint32_t height)
{
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The checksums
    // after the header and the data are left 0, so measuring must not depend on them.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) +
           std::string("\x01\x00\x00\x00\x00", 5) + Be32(0) + Be32(2) + "IDAT" + std::string("\x78\x9c", 2) +
           Be32(0) + Be32(0) + "IEND" + Be32(0xae426082);
}

// A GIF of a small screen whose frames are as given.
std::string Gif(std::initializer_list<std::pair<uint32_t, uint32_t>> frames)
{
    // The screen stays 1 x 1 and each frame gets the same few data bytes whatever size it claims,
    // so a large size can only come from the frame's own header.
    std::string s = "GIF89a" + Le16(1) + Le16(1) + std::string("\x80\x00\x00", 3) + std::string(6, '\0');
    for (const auto& [width, height] : frames)
        s += "\x2c" + Le16(0) + Le16(0) + Le16(width) + Le16(height) + std::string("\x00\x02\x02\x44\x01\x00", 6);
    return s + "\x3b";
}

std::string Bmp(int32_t width, int32_t height)
{
    // The pixel offset 54 is the 14-byte file header plus the 40-byte info header, whose last 24
    // bytes are zero here. A negative height, which marks rows stored from the top down, keeps its
    // bits through the cast. No pixels follow.
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<uint32_t>(width)) +
           Le32(static_cast<uint32_t>(height)) + Le16(1) + Le16(24) + std::string(24, '\0');
}

// Every format the image library writes is measured as the library reads it.
// Without an application object the library lacks its BMP reader.
void EnsureAllHandlers()
{
    // The lookup keeps a second call from adding the handler twice. wxImage takes ownership of the
    // handler it is given, so it is not deleted here.
    EnsureImageHandlers();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
}

TEST(ImageSize, EveryWrittenFormatIsMeasuredAsTheLibraryReadsIt)
{
    EnsureAllHandlers();
    // Width and height differ, so a reader that swaps them is caught. The fill gives the encoders
    // varied pixels and not a flat colour.
    wxImage picture(37, 23);
    for (int i = 0; i < 37 * 23 * 3; ++i)
        picture.GetData()[i] = static_cast<unsigned char>(i * 13);
    const wxBitmapType types[] = {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_PCX, wxBITMAP_TYPE_PNM, wxBITMAP_TYPE_TGA,
                                  wxBITMAP_TYPE_XPM, wxBITMAP_TYPE_ICO, wxBITMAP_TYPE_CUR};
    for (const wxBitmapType type : types) {
        wxImage copy = picture.Copy();
        wxMemoryOutputStream out;
        ASSERT_TRUE(copy.SaveFile(out, type)) << type;
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage back;
        // The type is left for the library to detect, so its own reading of the bytes is what
        // SizeOf is compared with.
        ASSERT_TRUE(back.LoadFile(in, wxBITMAP_TYPE_ANY)) << type;
        const ImageSize size = SizeOf(bytes);
        // Widened before the multiplication, so the product is computed in 64 bits.
        const uint64_t decoded = uint64_t(back.GetWidth()) * back.GetHeight();
        if (type == wxBITMAP_TYPE_ICO || type == wxBITMAP_TYPE_CUR) {
            // Their first bytes also read as a TGA header, which may be larger.
            EXPECT_GE(size.pixels, decoded) << type;
            continue;
        }
        EXPECT_EQ(size.width, static_cast<uint32_t>(back.GetWidth())) << type;
        EXPECT_EQ(size.height, static_cast<uint32_t>(back.GetHeight())) << type;
        EXPECT_EQ(size.pixels, decoded) << type;
    }
    // A GIF made by hand (the library writes only pictures with a palette).
    const std::string gif = Gif({{1, 1}});
    wxMemoryInputStream gifIn(gif.data(), gif.size());
    wxImage gifBack;
    // At 1 x 1 the fixed data bytes of Gif are enough for the library to decode, which confirms
    // that the handmade layout is a real GIF.
    ASSERT_TRUE(gifBack.LoadFile(gifIn, wxBITMAP_TYPE_ANY));
    EXPECT_EQ(gifBack.GetWidth(), 1);
    EXPECT_EQ(SizeOf(gif).width, 1u);
    EXPECT_EQ(SizeOf(gif).pixels, 1u);
    // IFF, which the library reads only.
    const std::string iff = "FORM" + Be32(40) + "ILBM" + "BMHD" + Be32(20) + std::string("\x01\x2c\x00\xc8", 4) +
                            std::string(16, '\0');
    // The two sizes are big-endian 16-bit numbers: 0x012c is 300 and 0x00c8 is 200. There is no
    // pixel data, so the header alone must give them.
    EXPECT_EQ(SizeOf(iff).width, 300u);
    EXPECT_EQ(SizeOf(iff).height, 200u);
}

// Rows that expect 0, 0, 0 are those that must not be measured. The others fix what is reported
// for headers that do give a size, among them sizes no decoder should be asked to allocate.
TEST(ImageSize, HeadersThatSayTooLittleOrContradictThemselvesAreNotMeasured)
{
    // The PNG cut at 20 bytes ends after its width: 8 of signature, 4 of length, 4 of name and 4
    // of width. A JPEG frame gives its height first, so 0xea60 is the height 60000 and 0x7530 the
    // width 30000. A segment length counts its own two bytes, so 1 is impossible. The icon's entry
    // says 16 x 16 but its bitmap 30000 x 60000; icon bitmaps state twice the height to cover the
    // mask, which leaves 30000 x 30000.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t width, height;
        uint64_t pixels;
    } cases[] = {
        {"PNG", Png(16000, 16000), 16000, 16000, 256000000},
        {"PNG cut short", Png(16000, 16000).substr(0, 20), 0, 0, 0},
        {"top-down BMP", Bmp(20000, -30000), 20000, 30000, 600000000},
        {"BMP without width", Bmp(0, 10), 0, 0, 0},
        {"GIF frames past the screen", Gif({{65535, 65535}}), 65535, 65535, 65535ull * 65535},
        {"GIF frames add up", Gif({{2048, 1024}, {2048, 1024}, {10, 10}}), 2048, 1024, 2 * 2048 * 1024 + 100},
        {"GIF without a frame", Gif({}), 0, 0, 0},
        {"JPEG frame header", std::string("\xff\xd8\xff\xe0", 4) + std::string("\x00\x04\x00\x00", 4) +
                                  std::string("\xff\xc2\x00\x11\x08\xea\x60\x75\x30", 9),
         30000, 60000, 1800000000},
        {"JPEG without a frame", std::string("\xff\xd8\xff\xd9", 4), 0, 0, 0},
        {"JPEG with a short segment", std::string("\xff\xd8\xff\xe0\x00\x01", 6), 0, 0, 0},
        {"TIFF", "II*" + std::string(1, '\0') + Le32(8) + Le16(2) + Le16(256) + Le16(4) + Le32(1) + Le32(100000) +
                     Le16(257) + Le16(3) + Le32(1) + Le32(3) + Le32(0),
         100000, 3, 300000},
        {"PNM with a comment", "P6\n# made by hand\n 640 480\n255\n", 640, 480, 640 * 480},
        {"PNM without a height", "P6 640", 0, 0, 0},
        {"XPM", "/* XPM */\nstatic const char* x[] = {\n\"12 34 2 1\",", 12, 34, 12 * 34},
        {"icon whose picture is larger than its entry",
         std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0", 8) + Le32(40) + Le32(22) +
             Le32(40) + Le32(30000) + Le32(60000) + std::string(28, '\0'),
         30000, 30000, 900000000},
        {"TGA", std::string("\0\0\2", 3) + std::string(9, '\0') + Le16(50000) + Le16(50000) + std::string(2, '\0'),
         50000, 50000, 2500000000ull},
        {"animated cursor", "RIFF" + Le32(4) + "ACON", 0, 0, 0},
        {"text", "not a picture at all", 0, 0, 0},
        {"nothing", "", 0, 0, 0},
    };
    // Width and height describe the largest frame, while pixels adds up all of them: the
    // three-frame GIF gives 2048 x 1024 but 2 * 2097152 + 100 = 4194404 pixels. Some totals, such
    // as 2500000000 for the TGA, do not fit a signed 32-bit integer.
    for (const auto& c : cases) {
        const ImageSize size = SizeOf(c.bytes);
        EXPECT_EQ(size.width, c.width) << c.what;
        EXPECT_EQ(size.height, c.height) << c.what;
        EXPECT_EQ(size.pixels, c.pixels) << c.what;
    }
}

// A small file whose picture would take gigabytes is refused from its header,
// at once and with the reason; a picture that names it through a procedure's
// text gets the checkerboard and the reason in the message log.
TEST(ImageSize, PictureFilesPastTheCapAreRefusedBeforeDecoding)
{
    EnsureAllHandlers();
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("tarvik-image-cap-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Remembered before the material library is installed, and put back at the end.
    ValueMaterials* previous = GetValueMaterials();
    InstallMaterialLibrary();
    // Each row breaks a different limit. 16000 x 16000 keeps both edges below 16384 but has
    // 256000000 pixels; 20000 x 2 has only 40000 pixels but too long an edge; the GIF passes the
    // pixel limit through the sum of its frames, 2 * 67108864 = 134217728. The last file has a
    // picture's name but no header that can be read.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"huge.png", Png(16000, 16000),
         "it is 16000 x 16000 pixels; a picture may have at most 64 megapixels and 16384 pixels an edge"},
        {"wide.bmp", Bmp(20000, 2),
         "it is 20000 x 2 pixels; a picture may have at most 64 megapixels and 16384 pixels an edge"},
        {"frames.gif", Gif({{8192, 8192}, {8192, 8192}}),
         "it is 8192 x 8192 pixels, 134217728 in all its frames; a picture may have at most 64 megapixels and "
         "16384 pixels an edge"},
        {"strange.png", "no picture", "its size cannot be read"},
    };
    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        const std::string path = (folder / c.name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadFile opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        MaterialImage image;
        std::string problem;
        // Loaded directly, the file leaves the image empty and the bare reason in problem; the two
        // routes below wrap the same reason in their own messages.
        EXPECT_FALSE(image.LoadFile(path, false, &problem)) << c.name;
        EXPECT_EQ(problem, c.reason) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;

        GetMessageLog().ClearLog();
        // This route still returns a usable material, whose image is the 16-pixel-wide
        // checkerboard.
        const MaterialId id = GetValueMaterials()->MaterialFromImage(c.name, path);
        ASSERT_FALSE(id.IsEmpty()) << c.name;
        EXPECT_EQ(TheMaterialContainer.Find(id)->image->GetWidth(), 16) << "the checkerboard";
        ASSERT_FALSE(GetMessageLog().Messages().empty()) << c.name;
        EXPECT_EQ(GetMessageLog().Messages().back().text,
                  "The picture file \"" + path + "\" can't be opened (" + c.reason + "); a checkerboard stands in for it.");

        // Cleared again so that the last message must come from FromImageFile, which gives no
        // material at all and words its message differently.
        GetMessageLog().ClearLog();
        EXPECT_TRUE(TheMaterialContainer.FromImageFile(path, true).IsEmpty()) << c.name;
        ASSERT_FALSE(GetMessageLog().Messages().empty()) << c.name;
        EXPECT_EQ(GetMessageLog().Messages().back().text,
                  "The picture file \"" + path + "\" is not opened: " + c.reason + ".");
    }
    // One limit covers all four files on all three routes, so the refusal has to come from the
    // header.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    // Within the cap the file is decoded as before.
    wxImage picture(300, 200);
    // Needs the BMP handler that EnsureAllHandlers added.
    ASSERT_TRUE(picture.SaveFile((folder / "fine.bmp").string(), wxBITMAP_TYPE_BMP));
    MaterialImage image;
    std::string problem;
    EXPECT_TRUE(image.LoadFile((folder / "fine.bmp").string(), false, &problem)) << problem;
    EXPECT_EQ(image.GetWidth(), 300);
    EXPECT_EQ(image.GetHeight(), 200);

    // The materials made above are dropped before the previous library returns and the folder is
    // deleted.
    TheMaterialContainer.Clear();
    SetValueMaterials(previous);
    fs::remove_all(folder);
}

} // namespace
} // namespace tarvik
