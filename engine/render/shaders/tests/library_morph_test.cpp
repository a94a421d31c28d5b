// A morphing mesh drawn off screen on Mesa through the default library's
// "Morph" program: the translated procedures blend the two key streams around
// the node's frame, so the square sits where the weight puts it.
#include "engine/render/engine_start.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/render/shader_library.h"
#include "engine/render/shaders/gl_shaders.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/image.h>

namespace tarvik {
namespace {

constexpr int Edge = 64;

// Eight floats without padding. Key copies these structs as raw bytes into a stream, so their
// order and size must match the vertex format the test gives to SetFormat.
struct TexturedVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Each test starts a whole engine inside a temporary working folder and draws into one view of 64
// x 64 pixels. A test sets the node's format, fills its streams with Key, assigns material and
// program, rebuilds the batches, and then reads frames back with RedRow and Span.
class LibraryMorph : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("tarvik_morph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        InstallObjectMaterials();
        EnsureImageHandlers();
        ASSERT_TRUE(StartEngine(0));
        ASSERT_TRUE(HasVideoOutput()) << "no OpenGL 3.3 context through EGL";
        gfx = gl::GFX_GL::Current();
        ASSERT_NE(gfx, nullptr);
        view = dynamic_cast<gl::GFXViewGL*>(gfx->CreateView(nullptr, "", Edge, Edge, false, 0));
        ASSERT_NE(view, nullptr);
        view->Camera().SetPosition(Vec3(0.0f, 0.0f, -100.0f));
        view->UpdateCameraMatrix();
    }
    void TearDown() override
    {
        // The order goes from user to provider: the node, then the materials, then the view, and
        // the engine last.
        node.reset();
        TheMaterialContainer.Clear();
        // SetUp can stop at an ASSERT before either exists, and TearDown runs all the same.
        if (gfx && view)
            gfx->DestroyView(view);
        StopEngine();
        GetEngineLog().Close();
        // The process steps out of the folder before the folder is deleted.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // A white picture whose material's diffuse colour is red.
    MaterialId RedMaterial()
    {
        auto material = std::make_unique<Material>(-1);
        material->image = std::make_unique<MaterialImage>();
        wxImage picture(8, 8);
        picture.SetRGB(wxRect(0, 0, 8, 8), 255, 255, 255);
        material->image->SetFromPicture(picture);
        material->textureSize = 8;
        material->parameters = std::make_unique<MaterialParameters>();
        material->parameters->diffuse = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
        const MaterialId id = MaterialId::New();
        // The container takes the material over; from here on it is known by its id alone, and
        // TearDown clears it.
        TheMaterialContainer.Insert(id, std::move(material));
        return id;
    }

    // The key of a frame: a square of side 16 centred at x, wound clockwise
    // on the screen, so that the device's initial cull mode (counter-clockwise
    // faces culled), which a shader draw inherits, keeps it.
    void Key(uint32_t frame, float x)
    {
        // Half the side: with x = -20 the square runs from -28 to -12, wholly left of the centre.
        const float h = 8.0f;
        const TexturedVertex v[6] = {{x - h, -h, 0, 0, 0, -1, 0, 1}, {x + h, h, 0, 0, 0, -1, 1, 0},
                                     {x + h, -h, 0, 0, 0, -1, 1, 1},  {x - h, -h, 0, 0, 0, -1, 0, 1},
                                     {x - h, h, 0, 0, 0, -1, 0, 0},  {x + h, h, 0, 0, 0, -1, 1, 0}};
        VertexStream* stream = node->FindStream(frame, true);
        // A failed ASSERT returns from Key only, and the test itself goes on.
        ASSERT_NE(stream, nullptr);
        // Copies 6 vertices of 32 bytes, 192 in all, so SetFormat must already have given the node
        // six vertices of this layout.
        std::memcpy(stream->LockVertices(), v, sizeof v);
        stream->UnlockVertices();
    }

    // The red of a pixel column at the view's middle row after a frame at the node's frame.
    std::vector<int> RedRow(uint32_t frame)
    {
        // The frame is chosen before drawing, since the blend between the keys follows from it.
        node->currentFrame = frame;
        view->RenderFrame(false);
        view->Clear();
        view->SetDefaultStates();
        view->BeginScene();
        view->ApplyProjectionTransform();
        view->ApplyViewTransform();
        node->Render(view);
        view->EndScene();
        view->Present();
        // Four bytes per pixel, red first. Row 32 starts at byte 32 * 64 * 4 = 8192, and the
        // square spans the middle row at each frame.
        const std::vector<unsigned char> pixels = view->ReadPixels();
        std::vector<int> row;
        for (int x = 0; x < Edge; ++x)
            row.push_back(pixels[(static_cast<size_t>(Edge / 2) * Edge + static_cast<size_t>(x)) * 4]);
        return row;
    }

    // The first and last column that is red.
    static std::pair<int, int> Span(const std::vector<int>& row)
    {
        // Stays {-1, -1} when no column is above 200, which the test must rule out before
        // comparing positions. Gaps between red columns are not noticed.
        int first = -1, last = -1;
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            if (row[static_cast<size_t>(x)] > 200) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    std::filesystem::path folder, previous;
    gl::GFX_GL* gfx = nullptr;
    gl::GFXViewGL* view = nullptr;
    std::unique_ptr<SceneNodeTriMesh> node;
};

TEST_F(LibraryMorph, TheMorphProgramPutsTheSquareBetweenItsKeys)
{
    ShaderProgram* morph = TheShaderLibrary().FindProgram(2);
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->name, "Morph");
    ASSERT_NE(dynamic_cast<ShaderProgramGL*>(morph), nullptr) << "the library's programs are the GL ones";

    node = std::make_unique<SceneNodeTriMesh>(nullptr);
    node->SetFormat(274, 6, false);
    // Both keys differ only in x, so frame 5 blends them equally: (-20 + 20) / 2 = 0, the centre
    // of the view.
    Key(0, -20.0f);
    Key(10, 20.0f);
    MaterialGroup* group = node->GetGroup(0);
    // Six vertices, the two triangles of the square.
    group->count = 6;
    auto* material = dynamic_cast<ObjectMaterial*>(group->material.get());
    ASSERT_NE(material, nullptr);
    material->SetPrimary(RedMaterial());
    node->SetProgram(morph);
    // Comes after the count, the material and the program are set, so that the batches are made
    // from the finished group.
    node->RebuildBatches();
    const auto [firstLeft, lastLeft] = Span(RedRow(0));
    const auto [firstMiddle, lastMiddle] = Span(RedRow(5));
    const auto [firstRight, lastRight] = Span(RedRow(10));
    ASSERT_GE(firstLeft, 0) << "the first key is drawn in the material's colour";
    ASSERT_GE(firstMiddle, 0);
    ASSERT_GE(firstRight, 0);
    EXPECT_LT(lastLeft, Edge / 2) << "frame 0: the square left of the centre";
    EXPECT_GT(firstRight, Edge / 2) << "frame 10: right of it";
    EXPECT_LT(firstMiddle, Edge / 2) << "frame 5: halfway, across the centre";
    EXPECT_GT(lastMiddle, Edge / 2);
    // All keys lie at one depth, so halfway between them is also halfway on the screen. The middle
    // square's centre is compared with the midpoint of the outermost edges; 1.5 pixels allow for
    // edges falling between pixel centres.
    EXPECT_NEAR((firstMiddle + lastMiddle) / 2.0, (firstLeft + lastRight) / 2.0, 1.5);
}

} // namespace
} // namespace tarvik
