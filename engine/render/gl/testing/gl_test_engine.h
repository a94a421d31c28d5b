#pragma once
// What the tests that draw off screen on Mesa through EGL share: the engine
// started on the OpenGL back end with one small view, a frame of chosen nodes
// read back as pixels, the pixel a world point lands on and single-colour
// library materials.
#include "engine/render/engine_start.h"
#include "engine/render/gl/gfx_gl.h"
#include "engine/render/gl/view_gl.h"
#include "engine/scene/engine_log.h"
#include "engine/scene/material_image.h"
#include "engine/scene/material_library.h"
#include "engine/scene/object_material.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::testing {

struct Rgb {
    int r, g, b;
};

inline void ExpectNear(Rgb got, Rgb want, int tolerance = 8)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// ctest runs every test in a process of its own, side by side: each works in
// a folder of its own, also as its state folder, so that the engine logs they
// read are theirs.
inline void EnterPrivateFolder()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path("gl_runs") / (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    ::setenv("XDG_STATE_HOME", std::filesystem::current_path().c_str(), 1);
}

inline void LeavePrivateFolder()
{
    std::filesystem::current_path("../..");
}

class GLEngineTest : public ::testing::Test {
public:
    // The views are square, this many pixels a side.
    static constexpr int Edge = 64;

protected:

    void SetUp() override
    {
        EnterPrivateFolder();
        InstallObjectMaterials();
        EnsureImageHandlers();
        ASSERT_TRUE(StartEngine(0));
        ASSERT_TRUE(HasVideoOutput()) << "no OpenGL 3.3 context through EGL";
        gfx = gl::GFX_GL::Current();
        ASSERT_NE(gfx, nullptr);
        view = dynamic_cast<gl::GFXViewGL*>(gfx->CreateView(nullptr, "", Edge, Edge, false, 0));
        ASSERT_NE(view, nullptr);
        // The eye at -100 on z, looking along +z.
        view->Camera().SetPosition(Vec3(0.0f, 0.0f, -100.0f));
        view->UpdateCameraMatrix();
    }
    // Whatever a test made on the engine must be gone before this runs.
    void TearDown() override
    {
        ids.clear();
        TheMaterialContainer.Clear();
        TheSceneEngine.DeleteLights();
        if (gfx && view)
            gfx->DestroyView(view);
        StopEngine();
        GetEngineLog().Close();
        LeavePrivateFolder();
    }

    // One frame of the nodes, as the view's frame sequence draws them.
    void Frame(std::initializer_list<SceneNode*> nodes)
    {
        // An empty frame of the view's own sequence first: it takes the
        // camera into the view-projection and the frustum.
        view->RenderFrame(false);
        view->Clear();
        view->SetDefaultStates();
        view->BeginScene();
        view->ApplyProjectionTransform();
        view->ApplyViewTransform();
        for (SceneNode* node : nodes)
            node->Render(view);
        view->EndScene();
        view->Present();
        pixels = view->ReadPixels();
    }

    Rgb At(int x, int y) const
    {
        const unsigned char* p = pixels.data() + (static_cast<size_t>(y) * Edge + static_cast<size_t>(x)) * 4;
        return {p[0], p[1], p[2]};
    }

    // The pixel that the engine's own maths put the world point on.
    std::pair<int, int> PixelOf(const Vec3& p) const
    {
        const Matrix4 m = view->GetViewMatrix() * view->Projection().matrix;
        float c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        const float x = (c[0] / c[3] + 1.0f) * 0.5f * Edge;
        const float y = (1.0f - c[1] / c[3]) * 0.5f * Edge;
        return {static_cast<int>(x), static_cast<int>(y)};
    }

    // A library material whose picture is one colour.
    Material* SolidMaterial(uint32_t rgb, bool withAlphaHalf = false)
    {
        auto material = std::make_unique<Material>(-1);
        material->image = std::make_unique<MaterialImage>();
        wxImage picture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.SetRGB(x, y, static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                               static_cast<unsigned char>(rgb));
        material->image->SetFromPicture(picture);
        if (withAlphaHalf) {
            // Left half transparent, right half opaque.
            material->alphaImage = std::make_unique<MaterialImage>();
            wxImage alpha(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    alpha.SetRGB(x, y, x < 4 ? 0 : 255, 0, 0);
            material->alphaImage->SetFromPicture(alpha);
        }
        material->textureSize = 8;
        Material* held = material.get();
        ids.push_back(MaterialId::New());
        TheMaterialContainer.Insert(ids.back(), std::move(material));
        return held;
    }
    MaterialId IdOf(const Material* material) const
    {
        for (const MaterialId& id : ids)
            if (TheMaterialContainer.Find(id) == material)
                return id;
        return {};
    }

    gl::GFX_GL* gfx = nullptr;
    gl::GFXViewGL* view = nullptr;
    std::vector<unsigned char> pixels;
    std::vector<MaterialId> ids;
};

} // namespace tarvik::testing
