// The shader library's procedures on OpenGL: the messages of a compile and of
// the constant checks, the profile found, and, on Mesa through the off-screen
// context, real shader objects that link, take the engine's matrices as the
// engine multiplies them and draw.
#include "engine/render/dummy_backend.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/shaders/gl_shaders.h"

#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The program receives the procedure through a unique_ptr, so the returned reference serves only
// while the program lives. The kind, location and flags are set here, before Compile or Build,
// which judge the procedure by them. A location of 2 goes with light arrays of two elements; the
// procedures without lights use -1.
ShaderProcedureGL& AddProcedure(ShaderProgramGL& program, const char* name, int kind, int location,
                                std::initializer_list<ShaderSemantic> flags)
{
    auto& p = static_cast<ShaderProcedureGL&>(program.AddProcedure(std::make_unique<ShaderProcedureGL>(&program)));
    p.name = name;
    p.kind = kind;
    p.location = location;
    // A flagged semantic becomes a demand on the source: a vertex procedure flagged with
    // kSemanticWorldMatrix whose body never uses world_matrix fails to compile, even though the
    // parameter is declared.
    for (const ShaderSemantic s : flags)
        p.semantics[s] = true;
    return p;
}

std::string Vertex(const std::string& uniforms, const std::string& body)
{
    return "void vs(float4 p : POSITION" + uniforms + ", out float4 o : POSITION, out float4 c : COLOR0)\n{\n" +
           "    o = p;\n    c = p;\n" + body + "}\n";
}

TEST(ShaderProcedureGL, CompileMessagesAndConstantChecks)
{
    // Each row is one source with the flags it is compiled under. Failures come in two sorts: a
    // translation error carries a line, while a constant that does not match its semantic has none
    // and reports -1. The unused world_matrix counts as not found because the constant table lists
    // only the uniforms that the entry uses.
    const struct {
        std::string source;
        // This is also the element count a light array must have: with 2, `light_pos[3]` is
        // refused as "Expected: 2, found: 3".
        int location;
        // The braces in the table initialise these lists in place, so their backing arrays live as
        // long as `cases`. A list copied out of the table would not keep its elements alive.
        std::initializer_list<ShaderSemantic> flags;
        bool ok;
        const char* message;
        // Counted from 0, while the message counts from 1. In the last case two comment lines and
        // the four lines of Vertex's frame come before the body, so the message says (7) and the
        // line is 6.
        int line;
    } cases[] = {
        {Vertex(", uniform float4x4 world_matrix", "    o = mul(p, world_matrix);\n"), -1, {kSemanticWorldMatrix},
         true, "Compile succeeded, profile used: vs_1_1", -1},
        {Vertex(", uniform float4x3 world_matrix", "    c = float4(mul(p, world_matrix), 1.0);\n"), -1,
         {kSemanticWorldMatrix}, false,
         "The component count of the constant '$world_matrix' is invalid. Expected: 4, found: 3.", -1},
        {Vertex(", uniform float4x4 world_matrix", ""), -1, {kSemanticWorldMatrix}, false,
         "The constant '$world_matrix' is required but not found.", -1},
        {Vertex(", uniform float4 material_diffuse[2]", "    c = material_diffuse[1];\n"), -1,
         {kSemanticMaterialDiffuse}, false,
         "The constant '$material_diffuse' is an array, but we are looking for a scalar.", -1},
        {Vertex(", uniform float3 light_pos[3]", "    c = float4(light_pos[0] + light_pos[2], 1.0);\n"), 2,
         {kSemanticLightPos}, false,
         "The array size of the constant '$light_pos' is invalid. Expected: 2, found: 3.", -1},
        {Vertex(", uniform float4x3 light_pos[2]", "    c = float4(mul(p, light_pos[1]), 1.0);\n"), 2,
         {kSemanticLightPos}, false,
         "The constant '$light_pos' is a scalar, but we are looking for an array.", -1},
        {Vertex(", uniform float3 light_pos[2], uniform float4 light_diffuse[2]",
                "    c = light_diffuse[1] * light_pos[0].x;\n"),
         2, {kSemanticLightPos, kSemanticLightDiffuse}, true, "Compile succeeded, profile used: vs_1_1", -1},
        {"// one\n// two\n" + Vertex("", "    o = p.q;\n"), -1, {}, false, "(7): error: bad swizzle '.q' on float4", 6},
    };
    for (const auto& c : cases) {
        // A new program for each row keeps constants and messages of one case out of the next.
        ShaderProgramGL program;
        program.source = c.source;
        ShaderProcedureGL& p = AddProcedure(program, "vs", ShaderProcedure::kVertex, c.location, c.flags);
        // 99 is a value that no case expects, so a Compile that left the line untouched would fail
        // the check even where -1 is due.
        int line = 99;
        std::string text;
        EXPECT_EQ(p.Compile(&line, &text), c.ok) << c.source;
        EXPECT_EQ(text, c.message) << c.source;
        EXPECT_EQ(line, c.line) << c.source;
    }
}

// Registers are handed out in declaration order, four floats each: the 4x4 matrix takes 0 to 3,
// light_pos[2] takes 4 and 5, light_diffuse[2] takes 6 and 7. The body reads only light_pos[1],
// yet the array keeps both of its registers.
TEST(ShaderProcedureGL, LightRegistersFollowTheArrays)
{
    ShaderProgramGL program;
    program.source = Vertex(", uniform float4x4 world_view_proj_matrix, uniform float3 light_pos[2], "
                            "uniform float4 light_diffuse[2]",
                            "    o = mul(p, world_view_proj_matrix);\n"
                            "    c = light_diffuse[0] * light_pos[1].y + light_diffuse[1];\n");
    ShaderProcedureGL& p = AddProcedure(program, "vs", ShaderProcedure::kVertex, 2,
                                        {kSemanticWorldViewProjMatrix, kSemanticLightPos, kSemanticLightDiffuse});
    // Both outputs are optional; null means the caller wants neither line nor text.
    ASSERT_TRUE(p.Compile(nullptr, nullptr));
    EXPECT_EQ(p.GetRegister(kSemanticWorldViewProjMatrix), 0);
    EXPECT_EQ(p.GetLightPositionRegisters(), (std::vector<int>{4, 5}));
    EXPECT_EQ(p.GetLightDiffuseRegisters(), (std::vector<int>{6, 7}));
    // A semantic that the procedure does not use answers -1, which cannot be mistaken for register
    // 0, here the matrix.
    EXPECT_EQ(p.GetRegister(kSemanticWeight), -1);
    EXPECT_EQ(p.GetShader(), 0u) << "no GL context, no shader object";
}

TEST(ShaderProcedureGL, ABuildStopsAtTheFirstProcedureThatFails)
{
    ShaderProgramGL program;
    program.source = "void vs(float4 p : POSITION, out float4 o : POSITION)\n{\n    o = p;\n}\n"
                     "void ps(float4 c : COLOR0, out float4 o : COLOR0)\n{\n    o = c;\n    while\n}\n";
    ShaderProcedureGL& vertex = AddProcedure(program, "vs", ShaderProcedure::kVertex, -1, {});
    AddProcedure(program, "ps", ShaderProcedure::kPixel, -1, {});
    ShaderProcedure* failed = nullptr;
    int line = 0;
    std::string text;
    // Procedures are built in the order they were added, and the outputs describe the one that
    // stopped the build. The program stays marked as needing a build afterwards.
    EXPECT_FALSE(program.Build(&failed, &line, &text));
    EXPECT_EQ(failed, &vertex) << "a syntax error anywhere fails the first procedure already";
    EXPECT_EQ(text, "(8): error: 'while' is not part of the shader subset");
    EXPECT_EQ(line, 7);
    EXPECT_TRUE(program.NeedsBuild());
}

// A square of 64 pixels, drawn into through a framebuffer.
class GLTarget : public ::testing::Test {
protected:
    // The context must exist before the first GL call. A failed ASSERT leaves only SetUp;
    // googletest then skips the test body but still runs TearDown, which must therefore cope with
    // a fixture that is half set up.
    void SetUp() override
    {
        std::string error;
        context = gl::OffscreenContext::Create(&error);
        ASSERT_TRUE(context) << error;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Binding a framebuffer does not change the viewport, so it is set to the renderbuffer's
        // size here. The pixel positions in the tests rely on it: x in -1..1 maps to (x + 1) * 32.
        glViewport(0, 0, 64, 64);
        glGenVertexArrays(1, &vao);
        // Attribute pointers and enables are recorded in the bound vertex array, so it stays bound
        // for all of Triangles and Draw.
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
    }
    void TearDown() override
    {
        // Without a context no GL call may be made. With one, names that SetUp never reached are
        // still 0, and GL ignores deleting 0.
        if (!context)
            return;
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
    }
    // Positions at location 0 (three floats) and texture coordinates at 5 (two).
    void Triangles(const std::vector<float>& positionsAndUv)
    {
        // glVertexAttribPointer takes the buffer bound at the moment of the call, so the binding
        // has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionsAndUv.size() * sizeof(float)),
                     positionsAndUv.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Five floats per vertex give a stride of 20 bytes, with the texture coordinates at byte
        // 12. The shader inputs are vec4; GL fills the components not supplied with 0, and the
        // fourth with 1.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        // Draw uses this count, so Triangles has to run first. 15 floats make 3 vertices.
        count = static_cast<GLsizei>(positionsAndUv.size() / 5);
    }
    // GL counts rows from the bottom, so y = 31 is the row just below the centre of the 64.
    std::array<int, 4> Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    void Draw(GLuint program)
    {
        // The black background makes a triangle that misses its place read as 0 in every colour
        // channel.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, count);
    }

    // Held until the fixture is destroyed, which is after TearDown, so the GL names are deleted
    // while their context still exists.
    std::unique_ptr<gl::OffscreenContext> context;
    GLuint colour = 0, framebuffer = 0, vao = 0, buffer = 0;
    GLsizei count = 0;
};

TEST_F(GLTarget, RowVectorsTimesTheEnginesMatricesLandOnTheirPixels)
{
    ShaderProgramGL program;
    program.source = R"(void vs(float3 position : POSITION, uniform float4x4 world_view_proj_matrix,
        uniform float4 material_diffuse, out float4 oPosition : POSITION, out float4 oColour : COLOR0)
{
    oPosition = mul(float4(position, 1.0), world_view_proj_matrix);
    oColour = material_diffuse;
}
void ps(float4 colour : COLOR0, out float4 oColour : COLOR0)
{
    oColour = colour;
}
)";
    ShaderProcedureGL& vs = AddProcedure(program, "vs", ShaderProcedure::kVertex, -1,
                                         {kSemanticWorldViewProjMatrix, kSemanticMaterialDiffuse});
    ShaderProcedureGL& ps = AddProcedure(program, "ps", ShaderProcedure::kPixel, -1, {});
    std::string text;
    ASSERT_TRUE(program.Build(nullptr, nullptr, &text)) << text;
    ASSERT_NE(vs.GetShader(), 0u);
    const GLuint linked = vs.ProgramWith(&ps);
    ASSERT_NE(linked, 0u);
    // The second call must hand back the same program object, because uniform values set on it
    // belong to that object and a fresh link would not have them.
    EXPECT_EQ(vs.ProgramWith(&ps), linked) << "a pair links once";
    vs.SetDefaults(linked);

    // A small triangle around the centre, moved by the matrix's bottom row
    // (the engine's translation) half a screen to the right.
    Triangles({-0.1f, -0.1f, 0, 0, 0, 0.1f, -0.1f, 0, 0, 0, 0.0f, 0.1f, 0, 0, 0});
    // The translation stands in elements 12 to 14, the bottom row. The centre (0, 0, 0, 1) becomes
    // (0.5, 0, 0, 1), which is pixel (0.5 + 1) * 32 = 48. Were the matrix taken transposed, 0.5
    // would go into w instead and the triangle would stay around pixel 32.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    // The last argument counts groups of four floats: 4 rows for the matrix, 1 for a single
    // vector.
    vs.SetSemantic(linked, kSemanticWorldViewProjMatrix, translate, 4);
    vs.SetSemantic(linked, kSemanticMaterialDiffuse, red, 1);
    Draw(linked);
    EXPECT_EQ(Pixel(32, 31)[0], 0) << "nothing is left at the centre";
    EXPECT_EQ(Pixel(48, 31)[0], 255) << "the triangle sits at x = 0.5";
    EXPECT_EQ(Pixel(48, 31)[1], 0);

    // A null pixel procedure draws the vertex colour.
    const GLuint alone = vs.ProgramWith(nullptr);
    ASSERT_NE(alone, 0u);
    // Uniforms belong to a program object, so what was set on `linked` does not reach this one and
    // both constants are set again.
    vs.SetSemantic(alone, kSemanticWorldViewProjMatrix, translate, 4);
    vs.SetSemantic(alone, kSemanticMaterialDiffuse, red, 1);
    Draw(alone);
    EXPECT_EQ(Pixel(48, 31)[0], 255);
}

TEST_F(GLTarget, LightsAndTexturesOfALitProgramReachTheShader)
{
    ShaderProgramGL program;
    program.source = R"(void vs(float3 position : POSITION, float2 uv : TEXCOORD0,
        uniform float3 light_pos[2], uniform float4 light_diffuse[2],
        out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUv : TEXCOORD0)
{
    oPosition = float4(position, 1.0);
    oColour = light_diffuse[1] * light_pos[1].y;
    oUv = uv;
}
void ps(float4 colour : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0, out float4 oColour : COLOR0)
{
    oColour = colour * tex2D(texture0, uv);
}
)";
    ShaderProcedureGL& vs =
        AddProcedure(program, "vs", ShaderProcedure::kVertex, 2, {kSemanticLightPos, kSemanticLightDiffuse});
    ShaderProcedureGL& ps = AddProcedure(program, "ps", ShaderProcedure::kPixel, -1, {});
    std::string text;
    ASSERT_TRUE(program.Build(nullptr, nullptr, &text)) << text;
    // One texture read at an unchanged input coordinate and one multiplication fit the lowest
    // profile expected here.
    EXPECT_EQ(ps.GetProfile(), "ps_1_1");
    const GLuint linked = vs.ProgramWith(&ps);
    ASSERT_NE(linked, 0u);
    vs.SetDefaults(linked);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The translated sampler texture0 reads unit 0, so the texture has to be bound there.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {255, 255, 0, 255}; // yellow
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One triangle reaching to 3 on both axes covers the whole viewport, so the pixel read below
    // is sure to lie inside it.
    Triangles({-1, -1, 0, 0, 0, 3, -1, 0, 1, 0, -1, 3, 0, 0, 1});
    // Each light takes four floats although the shader's light_pos is a float3; packed threes
    // would shift light 1. The two lights differ so that a wrong index shows: light 0 has y = 0
    // and would give black.
    const float positions[8] = {0, 0, 0, 1, 0, 0.5f, 0, 1};       // light 1 at y = 0.5
    const float diffuse[8] = {1, 1, 1, 1, 0, 1, 1, 1};           // light 1 cyan
    vs.SetSemantic(linked, kSemanticLightPos, positions, 2);
    vs.SetSemantic(linked, kSemanticLightDiffuse, diffuse, 2);
    // Cyan (0, 1, 1) times 0.5 is (0, 0.5, 0.5); times yellow (1, 1, 0) it is (0, 0.5, 0). Half of
    // 255 is 127.5, so green is compared with a tolerance.
    Draw(linked);
    const auto p = Pixel(10, 10);
    EXPECT_EQ(p[0], 0) << "cyan times yellow has no red";
    EXPECT_NEAR(p[1], 128, 2) << "half the green";
    EXPECT_EQ(p[2], 0) << "yellow has no blue";
    glDeleteTextures(1, &texture);
}

// Nothing is drawn here; the fixture is used for its context, without which the shader objects
// would be 0.
TEST_F(GLTarget, TheDefaultLibraryBuildsOnGL)
{
    // A factory whose shader objects are the GL ones, over the dummy's others.
    class Factory : public ObjectFactoryDummy {
    public:
        using ObjectFactoryDummy::ObjectFactoryDummy;
        ShaderProgram* CreateShaderProgram() override { return new ShaderProgramGL; }
        ShaderProcedure* CreateShaderProcedure(ShaderProgram* owner) override { return new ShaderProcedureGL(owner); }
    };
    GFX_Dummy gfx(nullptr);
    delete TheObjectFactory;
    // The factory has to be in place before LoadDefault, since the library's programs and
    // procedures are expected to be of the classes it creates.
    TheObjectFactory = new Factory(&gfx, nullptr);
    ShaderLibrary& library = TheShaderLibrary();
    library.SetEngine(&gfx);
    EXPECT_TRUE(library.LoadDefault());
    // An empty library would let the loop below pass without checking anything.
    ASSERT_FALSE(library.GetIds().empty());
    for (const auto& [id, program] : library.GetIds()) {
        EXPECT_FALSE(program->NeedsBuild()) << program->name;
        for (const auto& procedure : program->GetProcedures()) {
            const auto* p = dynamic_cast<const ShaderProcedureGL*>(procedure.get());
            ASSERT_NE(p, nullptr);
            EXPECT_NE(p->GetShader(), 0u) << program->name << " " << p->name;
        }
    }
    // The library is reached through a global function while gfx is a local, so it is emptied and
    // detached before gfx goes.
    library.Clear();
    library.SetEngine(nullptr);
}

} // namespace
} // namespace tarvik
