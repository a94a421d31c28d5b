#pragma once
// A material's picture, kept encoded (PNG or JPEG bytes) and decoded on
// demand; its size is kept so that nothing needs decoding to know it.
//
// Record: long useJpeg (1 or 0, only in files above 2.137), long size, then
// when size > 0 a binary block of that many encoded bytes.
#include <wx/image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Archive;

// Every format the image library reads, registered once.
void EnsureImageHandlers();

class MaterialImage {
public:
    MaterialImage() = default;
    MaterialImage(const MaterialImage& other) = default;
    MaterialImage& operator=(const MaterialImage& other) = default;

    void Clear();
    // An invalid picture leaves the image empty.
    void SetFromPicture(const wxImage& picture);
    // Any format the image library reads; kept as JPEG or PNG bytes. Only a
    // regular file whose header gives a size within the stored pictures' cap
    // is decoded; otherwise `problem` (when given) says why for the user.
    bool LoadFile(const std::string& path, bool useJpeg, std::string* problem = nullptr);
    // PNG or JPEG bytes of at most 16384 pixels an edge; false (and empty)
    // when they are anything else or do not decode.
    bool SetFromBytes(const std::string& bytes);

    // The decoded picture (invalid when the image is empty or does not decode).
    wxImage GetPicture() const;
    int GetWidth() const { return held.IsOk() ? held.GetWidth() : width; }
    int GetHeight() const { return held.IsOk() ? held.GetHeight() : height; }
    int32_t GetDataSize() const;
    bool IsEmpty() const { return data.empty() && !held.IsOk(); }
    const std::vector<unsigned char>& GetData() const { return data; }
    bool UsesJpeg() const { return useJpeg; }
    void SetUseJpeg(bool value) { useJpeg = value; }

    bool Equals(const MaterialImage& other) const;

    void Write(Archive& archive) const;
    // False when the record is cut short or its bytes do not decode; the
    // image is then empty.
    bool Read(Archive& archive, float version);

private:
    std::vector<unsigned char> Encode(const wxImage& picture) const;

    std::vector<unsigned char> data;
    int width = 0;
    int height = 0;
    wxImage held;
    bool useJpeg = false;
};

} // namespace tarvik
