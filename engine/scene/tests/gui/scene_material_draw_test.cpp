// The material library's drawings into a memory device context: the masked
// preview of an image and the material panel's swatch.
#include "engine/scene/material_library.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include <algorithm>
#include <vector>

namespace tarvik {
namespace {

wxImage Pixels(const wxBitmap& bitmap)
{
    return bitmap.ConvertToImage();
}

// Each test runs with no use tracker set.
class MaterialDrawTest : public ::testing::Test {
protected:
    MaterialDrawTest() { previous = SetMaterialUseTracker(nullptr); InstallMaterialLibrary(); }
    ~MaterialDrawTest() override
    {
        // Materials are cleared out before the previous tracker is put back, so it does not see
        // them go.
        TheMaterialContainer.Clear();
        SetMaterialUseTracker(previous);
    }
    MaterialUseTracker* previous = nullptr;
};

TEST_F(MaterialDrawTest, PreviewIsMaskedByItsTopLeftPixel)
{
    wxImage picture(4, 4);
    picture.SetRGB(wxRect(0, 0, 4, 4), 0, 255, 0);
    // Only the bottom right quarter differs from the green, so the top left pixel, which sets the
    // mask colour, is green.
    picture.SetRGB(wxRect(2, 2, 2, 2), 200, 10, 10);
    Material material(2);
    material.image = std::make_unique<MaterialImage>();
    material.image->SetFromPicture(picture);

    for (bool masked : {true, false}) {
        wxBitmap target(8, 8, 24);
        {
            // The device context must be gone before the bitmap is read, because the bitmap stays
            // selected into it until then.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLUE_BRUSH);
            dc.Clear();
            material.DrawPreview(dc, 2, 2, masked);
        }
        wxImage drawn = Pixels(target);
        // The preview is drawn at (2, 2), so target pixel (5, 5) shows image pixel (3, 3), and
        // target (2, 2) shows image (0, 0).
        EXPECT_EQ(drawn.GetRed(5, 5), 200) << masked;
        EXPECT_EQ(drawn.GetBlue(0, 0), 255) << masked << ": outside the image";
        // The green of the top-left pixel is the mask colour.
        EXPECT_EQ(drawn.GetGreen(2, 2), masked ? 0 : 255) << masked;
        EXPECT_EQ(drawn.GetBlue(2, 2), masked ? 255 : 0) << masked;
    }

    // The pictures' interface hands out the same image through a handle.
    MaterialId id = MaterialId::New();
    auto named = std::make_unique<Material>(2);
    named->name = "Tank";
    named->image = std::make_unique<MaterialImage>(*material.image);
    // The container takes ownership of a copy, which leaves the local material free for the
    // comparison below.
    TheMaterialContainer.Insert(id, std::move(named));
    MaterialImages* images = GetMaterialImages();
    ASSERT_NE(images, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(images->GetImageSize(id, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(images->GetName(id), "Tank");
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(images->GetPixels(id, w, h, rgb));
    // Three bytes per pixel, here 4 * 4 * 3 = 48, in the same packed RGB order as wxImage's data.
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w * h * 3));
    wxImage source = material.image->GetPicture();
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), source.GetData()));
    EXPECT_FALSE(images->GetPixels(MaterialId(), w, h, rgb));
}

TEST_F(MaterialDrawTest, SwatchShowsDiffuseSpecularAndTheImage)
{
    Material material(0);
    material.parameters = std::make_unique<MaterialParameters>();
    material.parameters->diffuse = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    material.parameters->specular = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    material.parameters->power = 100.0f;

    auto draw = [&]() {
        wxBitmap target(40, 40, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            material.DrawSwatch(dc, wxRect(0, 0, 40, 40));
        }
        return Pixels(target);
    };
    wxImage plain = draw();
    // This corner lies away from the highlight and shows the diffuse red alone.
    EXPECT_EQ(plain.GetRed(35, 35), 255);
    EXPECT_EQ(plain.GetGreen(35, 35), 0);
    // A quarter of 40 is 10. Green can only come from the white specular colour, as the diffuse
    // has none.
    EXPECT_EQ(plain.GetGreen(10, 10), 255) << "the highlight at a quarter of the swatch";

    wxImage half(2, 2);
    half.SetRGB(wxRect(0, 0, 2, 2), 128, 128, 128);
    material.image = std::make_unique<MaterialImage>();
    material.image->SetFromPicture(half);
    wxImage modulated = draw();
    // The image multiplies the diffuse colour: 255 * 128 / 255 is 128, with 1 allowed for
    // rounding. Green stays 0 times 128.
    EXPECT_NEAR(modulated.GetRed(35, 35), 128, 1);
    EXPECT_EQ(modulated.GetGreen(35, 35), 0);
    EXPECT_TRUE(modulated.SaveFile(TARVIK_SWATCH_SHOT, wxBITMAP_TYPE_PNG));
}

class DrawApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace
} // namespace tarvik

// Registers the application class without defining main, which follows below.
wxIMPLEMENT_APP_NO_MAIN(tarvik::DrawApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The toolkit gets an argument list of its own, so it does not see the test runner's flags.
    int wxArgc = 1;
    char name[] = "scene_draw_tests";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    // The result is kept aside so that the toolkit is shut down only after the last drawing.
    int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
