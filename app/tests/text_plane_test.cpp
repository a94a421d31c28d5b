// The 3D world's text planes under the real start-up: the painter it installs
// draws a live display element, through the element's own window that is
// never created on screen, into the plane's texture, in the element's colours
// (checked with a tolerance, never on text), and again only when the element
// changed.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

#include "app/tests/gui_test_program.h"
#include "app/tests/throwing_assert_app.h"
#include "app/views/display_element_window.h"
#include "engine/scene/material_library.h"
#include "language/values/numobj.h"
#include "simulation/objects/display_element.h"
#include "simulation/objects/drawing_data.h"
#include "world/model/portal_poly_object.h"
#include "world/model/text_plane_painter.h"

wxIMPLEMENT_APP_NO_MAIN(tarvik::ThrowingAssertApp);

namespace tarvik {
namespace {

const wxColour kForeground(220, 20, 20);
const wxColour kBackground(20, 20, 220);

bool Near(const wxImage& image, int x, int y, const wxColour& c, int tolerance = 40)
{
    return std::abs(image.GetRed(x, y) - c.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
}

void SetTriple(int32_t triple[3], const wxColour& c)
{
    triple[0] = c.Red();
    triple[1] = c.Green();
    triple[2] = c.Blue();
}

class TextPlaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        element = drawing.AddElement();
        element->BindVariable(&value, 0, 0);
        element->width = 100;
        element->height = 100;
        element->lowLimit = 0.0f;
        element->highLimit = 100.0f;
        element->fieldAfterLimits = 4;
        SetTriple(element->format.foreground, kForeground);
        SetTriple(element->format.background, kBackground);
        element->format.state = NODrawingData::kStateVisible;

        ShapeContext context;
        context.parent = element;
        plane = std::make_unique<PortalPolyObject>(context);
        plane->simplePlane = true;
        plane->noMaterialRefs = true;
        plane->wallTextureMode = 1;
        plane->textScale = 1.0f;
        for (float y : {0.0f, 64.0f}) {
            OnePolygon ring(plane.get());
            for (const Vec3& p : {Vec3(0, y, 0), Vec3(64, y, 0), Vec3(64, y, 1), Vec3(0, y, 1)}) {
                PolygonVertex v;
                v.position = p;
                ring.vertices.push_back(v);
            }
            ring.closed = true;
            plane->polygons.push_back(ring);
        }
        plane->SyncFaceTextures();
        plane->Refresh();
    }
    void TearDown() override { plane.reset(); }

    wxImage Texture() const
    {
        Material* material = plane->GetTextMaterial();
        return material && material->image ? material->image->GetPicture() : wxImage();
    }

    float number = 30.0f;
    NumObj value{"Level", &number};
    SOBDrawingData drawing;
    NODrawingData* element = nullptr;
    std::unique_ptr<PortalPolyObject> plane;
};

TEST_F(TextPlaneTest, StartUpInstallsThePainterOverTheElementWindows)
{
    ASSERT_NE(GetTextPlanePainter(), nullptr);
    // The element got its window when its value was bound; the plane binds it.
    ASSERT_NE(DisplayWindowOf(element), nullptr);
    EXPECT_EQ(DisplayWindowOf(element)->GetElement(), nullptr);
    element->displayKind = 1;
    element->format.options = static_cast<int32_t>(wxDisplayNO::kA_FromLeft);
    ASSERT_TRUE(plane->RefreshNodeText(false));
    wxDisplayNO* window = DisplayWindowOf(element);
    EXPECT_EQ(window->GetElement(), element);
    EXPECT_EQ(window->GetContext(), plane.get());
    EXPECT_FALSE(window->IsCreated()); // drawn for the plane, never shown on screen
}

// Bars are drawn without text, so their colours and lengths can be checked
// on the texture: 30 of 0..100 fills the first 30 % of the picture.
TEST_F(TextPlaneTest, TextureShowsTheElementsColoursAndFollowsItsValue)
{
    struct Case {
        const char* name;
        int kind;
        uint32_t flags;
        int filledX, filledY, emptyX, emptyY; // after the value 30
        int laterX, laterY;                   // filled only after the value 80
    };
    const Case cases[] = {
        {"horizontal from the left", 1, wxDisplayNO::kA_FromLeft, 30, 128, 240, 128, 150, 128},
        {"vertical from the bottom", 2, wxDisplayNO::kA_FromBottom, 128, 230, 128, 30, 128, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element->displayKind = c.kind;
        element->format.options = static_cast<int32_t>(c.flags);
        number = 30.0f;
        ASSERT_TRUE(plane->RefreshNodeText(true));
        wxImage texture = Texture();
        ASSERT_TRUE(texture.IsOk());
        ASSERT_EQ(texture.GetWidth(), 256);
        ASSERT_EQ(texture.GetHeight(), 256);
        EXPECT_TRUE(Near(texture, c.filledX, c.filledY, kForeground));
        EXPECT_TRUE(Near(texture, c.emptyX, c.emptyY, kBackground));
        EXPECT_TRUE(Near(texture, c.laterX, c.laterY, kBackground));

        // Unchanged, nothing is painted; a new value is.
        EXPECT_FALSE(plane->RefreshNodeText(false));
        number = 80.0f;
        EXPECT_TRUE(plane->RefreshNodeText(false));
        texture = Texture();
        EXPECT_TRUE(Near(texture, c.laterX, c.laterY, kForeground));
        EXPECT_TRUE(Near(texture, c.emptyX, c.emptyY, kBackground));
    }
    // The last picture, for whoever looks at the build tree.
    Texture().SaveFile(TARVIK_SHOT_FOLDER "/text_plane.png", wxBITMAP_TYPE_PNG);
}

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    tarvik::GuiTestProgram program;
    program.folderPrefix = "tarvik_text_plane_";
    program.beforeStart = [] {
        tarvik::InstallDocumentFactory([] { return std::make_unique<tarvik::QuietDocument>(); });
    };
    return tarvik::RunGuiTests(argc, argv, program);
}
