/*
 * Turns pictures into PNG or JPEG bytes and back, and carries those bytes through archives. A
 * decoded picture is encoded, a picture file is decoded and encoded again, and ready-made bytes
 * are kept unchanged once they pass a header check and a trial decode. All three paths clear the
 * object first, so a failure leaves no earlier picture behind. For files and stored bytes the size
 * limits are tested on header fields, before the image library makes any pixels.
 */
#include "engine/scene/material_image.h"

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "engine/scene/image_size.h"
#include "engine/scene/version_gate.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstring>
#include <fstream>

namespace tarvik {

void EnsureImageHandlers()
{
    static const bool added = [] {
        wxInitAllImageHandlers();
        return true;
    }();
    (void)added;
}

namespace {

// Stored images are PNG or JPEG; their size is read from the header before
// anything is decoded, so that a damaged or hostile record cannot ask for
// gigabytes of pixels.
constexpr uint32_t MaxImageEdge = 16384;
// 64 * 2^20 is 67,108,864 pixels, about 201 million bytes at three bytes each. 8192 x 8192 just
// fits; 16384 x 16384 passes the edge limit but fails this one.
constexpr uint64_t MaxImagePixels = 64ull << 20;

bool SizeFits(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= MaxImageEdge && height <= MaxImageEdge &&
           static_cast<uint64_t>(width) * height <= MaxImagePixels;
}

uint32_t BigEndian(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// A PNG gives its size in the IHDR chunk that must come first, a JPEG in its frame header, found
// by walking the segments. Any other format, or data that ends before the size, is refused.
bool StoredImageFits(const unsigned char* bytes, size_t size)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (size >= 24 && std::memcmp(bytes, png, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0)
        return SizeFits(BigEndian(bytes + 16, 4), BigEndian(bytes + 20, 4));
    if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return false;
    // JPEG: the frame header's height and width.
    size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xff)
            return false;
        unsigned char marker = bytes[at + 1];
        size_t length = BigEndian(bytes + at + 2, 2);
        // C0 to CF mark frame headers, except C4, C8 and CC, whose segments carry no picture size.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // Counted from the marker's FF, the height stands at +5 and the width at +7, two bytes
        // each, so nine bytes must be present.
        if (frame)
            return at + 9 <= size && SizeFits(BigEndian(bytes + at + 7, 2), BigEndian(bytes + at + 5, 2));
        if (length < 2)
            return false;
        // The stored length counts its own two bytes but not the marker's: a length of 16 moves on
        // by 18.
        at += 2 + length;
    }
    return false;
}

// Decoding failures are answered by the caller; the image library's own
// message boxes would stop a load.
wxImage Decode(const void* bytes, size_t size)
{
    EnsureImageHandlers();
    if (size == 0)
        return wxImage();
    wxLogNull quiet;
    wxMemoryInputStream in(bytes, size);
    wxImage picture;
    if (!picture.LoadFile(in, wxBITMAP_TYPE_ANY))
        return wxImage();
    return picture;
}

} // namespace

// Leaves useJpeg alone. LoadFile relies on that: it chooses the format and then comes through here
// a second time by way of SetFromPicture.
void MaterialImage::Clear()
{
    data.clear();
    width = 0;
    height = 0;
    held = wxImage();
}

std::vector<unsigned char> MaterialImage::Encode(const wxImage& picture) const
{
    EnsureImageHandlers();
    wxLogNull quiet;
    wxMemoryOutputStream out;
    if (!picture.SaveFile(out, useJpeg ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG))
        return {};
    std::vector<unsigned char> bytes(out.GetSize());
    if (!bytes.empty())
        out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

void MaterialImage::SetFromPicture(const wxImage& picture)
{
    Clear();
    if (!picture.IsOk())
        return;
    data = Encode(picture);
    // Width and height are set only together with the bytes, so a picture that fails to encode
    // leaves a size of 0 x 0.
    if (data.empty())
        return;
    width = picture.GetWidth();
    height = picture.GetHeight();
}

bool MaterialImage::LoadFile(const std::string& path, bool jpeg, std::string* problem)
{
    Clear();
    useJpeg = jpeg;
    // The same cap as for stored pictures, from the header: a small file may
    // describe a picture of gigabytes.
    std::ifstream in;
    if (FileExists(path))
        in.open(path, std::ios::binary);
    if (!in)
        return false;
    ImageSize size;
    if (!ReadImageSize(in, size)) {
        if (problem)
            *problem = "its size cannot be read";
        return false;
    }
    in.close();
    // The total over all frames is tested too: a 1000 x 1000 animation of 100 frames has 100
    // million pixels and is refused, though one frame would fit.
    if (!SizeFits(size.width, size.height) || size.pixels > MaxImagePixels) {
        if (problem)
            *problem = "it is " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels" +
                       (size.pixels != uint64_t(size.width) * size.height
                            ? ", " + std::to_string(size.pixels) + " in all its frames"
                            : std::string()) +
                       "; a picture may have at most 64 megapixels and 16384 pixels an edge";
        return false;
    }
    EnsureImageHandlers();
    wxLogNull quiet;
    wxImage picture;
    if (!picture.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_ANY))
        return false;
    SetFromPicture(picture);
    return !data.empty();
}

bool MaterialImage::SetFromBytes(const std::string& bytes)
{
    Clear();
    if (!StoredImageFits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        return false;
    // Decoding once shows that the bytes open and yields the size. The bytes themselves are kept,
    // so a JPEG loses nothing by being loaded and saved again.
    wxImage picture = Decode(bytes.data(), bytes.size());
    if (!picture.IsOk())
        return false;
    data.assign(bytes.begin(), bytes.end());
    width = picture.GetWidth();
    height = picture.GetHeight();
    return true;
}

wxImage MaterialImage::GetPicture() const
{
    if (held.IsOk())
        return held;
    return Decode(data.data(), data.size());
}

int32_t MaterialImage::GetDataSize() const
{
    if (!data.empty())
        return static_cast<int32_t>(data.size());
    if (held.IsOk())
        return held.GetWidth() * held.GetHeight() * 3;
    return 0;
}

// Bytes decide when both sides have them, so one picture stored as PNG and as JPEG counts as
// different. Otherwise the pixels are compared, and two sides without a valid picture are equal.
bool MaterialImage::Equals(const MaterialImage& other) const
{
    if (!data.empty() && !other.data.empty())
        return data == other.data;
    wxImage a = GetPicture();
    wxImage b = other.GetPicture();
    if (!a.IsOk() || !b.IsOk())
        return !a.IsOk() && !b.IsOk();
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    return std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

void MaterialImage::Write(Archive& archive) const
{
    archive.WriteBool(useJpeg);
    if (!data.empty()) {
        archive.WriteLong(static_cast<int32_t>(data.size()));
        archive.WriteBinary(data.data(), static_cast<int32_t>(data.size()));
        return;
    }
    if (held.IsOk() && held.GetWidth() != 0 && held.GetHeight() != 0) {
        std::vector<unsigned char> bytes = Encode(held);
        if (!bytes.empty()) {
            archive.WriteLong(static_cast<int32_t>(bytes.size()));
            archive.WriteBinary(bytes.data(), static_cast<int32_t>(bytes.size()));
            return;
        }
    }
    // A size of zero stands alone, without a block; Read accepts it as an empty image.
    archive.WriteLong(0);
}

bool MaterialImage::Read(Archive& archive, float version)
{
    Clear();
    if (VersionAbove(version, 2.137))
        useJpeg = archive.ReadLong() == 1;
    int32_t size = archive.ReadLong();
    if (size <= 0)
        return archive.Good();
    // The block carries its own length, which the archive checks against the
    // bytes left; the size before it must agree.
    std::optional<std::string> bytes = archive.ReadLongBinaryString();
    if (!bytes || bytes->size() != static_cast<size_t>(size)) {
        archive.MarkFailed();
        return false;
    }
    // Refused bytes make this return false without failing the archive, since the block was read
    // whole; only a missing block or a wrong length marks it failed.
    return SetFromBytes(*bytes);
}

} // namespace tarvik
