// The shader translator as text: which sources it accepts under which
// profile, which it refuses with which line, and the constant table it gives.
#include "engine/render/shaders/shader_translator.h"

#include <string>

#include <gtest/gtest.h>

namespace tarvik::shaders {
namespace {

// Both procedures sit in one source, and the translator picks one by entry name, so the same text
// serves the vertex and the pixel cases. Its first line is a comment, so the tests that use it
// also need comments to be skipped.
const char* const kPlain = R"(// a plain pair
void vs(float3 position : POSITION, float2 uv : TEXCOORD0,
        uniform float4x4 world_view_proj_matrix, uniform float4 material_diffuse,
        out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUv : TEXCOORD0)
{
    oPosition = mul(float4(position, 1.0), world_view_proj_matrix);
    oColour = material_diffuse;
    oUv = uv;
}

void ps(float4 colour : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0,
        out float4 oColour : COLOR0)
{
    oColour = colour * tex2D(texture0, uv);
}
)";

// Locals that are all alive at the last statement, summed into the colour.
std::string ManyLocals(int count)
{
    // Each local is p times its own constant, so no two are alike: l0 is p * 2.0, l1 is p * 3.0.
    // The final sum reads them in one statement, which keeps the whole set alive until then. The
    // count must be at least 1, because l0 is named unconditionally in the sum.
    std::string s = "void vs(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)\n{\n";
    for (int i = 0; i < count; ++i)
        s += "    float4 l" + std::to_string(i) + " = p * " + std::to_string(i + 2) + ".0;\n";
    s += "    o = p;\n    c = l0";
    for (int i = 1; i < count; ++i)
        s += " + l" + std::to_string(i);
    return s + ";\n}\n";
}

// A chain of matrix products, four instruction slots each.
std::string ManyProducts(int count)
{
    // Each product reads the v that the one before it wrote, so the chain cannot be shortened by
    // dropping unused results. The slot count therefore grows by four for each step: 40 products
    // take 160 slots before the moves around them are counted.
    std::string s = "void vs(float4 p : POSITION, uniform float4x4 world_matrix, out float4 o : POSITION)\n{\n"
                    "    float4 v = p;\n";
    for (int i = 0; i < count; ++i)
        s += "    v = mul(v, world_matrix);\n";
    return s + "    o = v;\n}\n";
}

// The expected profile is the first one whose limits the procedure meets, so the cases come in
// pairs around a limit. With one scratch register, 11 locals need 12 temporaries and stay in
// vs_1_1, while 12 locals need 13 and move on. For slots, 160 is over 128, 400 is over 256, and
// 800 is over the 512 of vs_3_0, which leaves the software profile.
TEST(ShaderTranslator, AcceptedSourcesTakeTheFirstProfileThatFits)
{
    const std::string normalizing =
        "void ps(float4 c : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0, out float4 o : COLOR0)\n"
        "{\n    o = float4(normalize(c.xyz), 1.0) * tex2D(texture0, uv);\n}\n";
    // The coordinates are scaled before the read, so the interpolated uv cannot be used as it
    // stands; that is what lifts this procedure above ps_1_1.
    const std::string computedCoordinates =
        "void ps(float4 c : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0, out float4 o : COLOR0)\n"
        "{\n    o = tex2D(texture0, uv * 2.0);\n}\n";
    // The coordinates of the second read are the result of the first, so the two reads have to
    // happen in order.
    const std::string dependentRead =
        "void ps(float2 uv : TEXCOORD0, uniform sampler2D texture0, uniform sampler2D texture1,\n"
        "        out float4 o : COLOR0)\n{\n    o = tex2D(texture1, tex2D(texture0, uv).xy);\n}\n";
    const std::string vertexTexture =
        "void vs(float4 p : POSITION, float2 uv : TEXCOORD0, uniform sampler2D texture0, out float4 o : POSITION)\n"
        "{\n    o = p + tex2D(texture0, uv);\n}\n";
    const struct {
        const char* what;
        std::string source;
        const char* entry;
        Stage stage;
        const char* profile;
    } cases[] = {
        {"a plain vertex procedure", kPlain, "vs", Stage::Vertex, "vs_1_1"},
        {"a modulating pixel procedure", kPlain, "ps", Stage::Pixel, "ps_1_1"},
        {"11 live locals and one scratch fit vs_1_1's 12 temporaries", ManyLocals(11), "vs", Stage::Vertex, "vs_1_1"},
        {"12 live locals and one scratch need vs_2_a's 13", ManyLocals(12), "vs", Stage::Vertex, "vs_2_a"},
        {"13 live locals and one scratch need vs_3_0", ManyLocals(13), "vs", Stage::Vertex, "vs_3_0"},
        {"40 products of four slots pass vs_1_1's 128", ManyProducts(40), "vs", Stage::Vertex, "vs_2_0"},
        {"100 products of four slots pass vs_2_a's 256", ManyProducts(100), "vs", Stage::Vertex, "vs_3_0"},
        {"200 products of four slots need a software profile", ManyProducts(200), "vs", Stage::Vertex, "vs_2_sw"},
        {"a vertex texture read", vertexTexture, "vs", Stage::Vertex, "vs_3_0"},
        {"normalize needs ps_2_0", normalizing, "ps", Stage::Pixel, "ps_2_0"},
        {"computed coordinates need ps_1_4", computedCoordinates, "ps", Stage::Pixel, "ps_1_4"},
        {"a dependent read of a read", dependentRead, "ps", Stage::Pixel, "ps_1_4"},
    };
    // The checks are EXPECT and carry the case's description, so one failing row is named and the
    // rows after it still run.
    for (const auto& c : cases) {
        const TranslateResult r = Translate(c.source, c.entry, c.stage);
        EXPECT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(r.shader.profile, c.profile) << c.what;
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a starts-with test: the version directive must be the first text of the GLSL.
        EXPECT_EQ(r.shader.glsl.rfind("#version 330 core\n", 0), 0u) << c.what;
    }
}

// The whole message is compared, line number included, so rewording an error in the translator
// means changing its row here. Lines count from 1 within the source handed to Translate.
TEST(ShaderTranslator, RejectedSourcesNameTheirLine)
{
    const std::string head = "void vs(float4 p : POSITION, out float4 o : POSITION)\n{\n";
    // Some rows pin down where an error is looked for. The stray ';' is in a function that is not
    // the entry, yet the source is refused. POSITION is a valid output of a vertex procedure but
    // not of a pixel one, so semantics are judged by stage. An array of 2 has the indices 0 and 1,
    // which makes 2 the first index beyond it. A missing entry point belongs to no line, so its
    // message has no number.
    const struct {
        std::string source;
        const char* entry;
        Stage stage;
        const char* message;
    } cases[] = {
        {head + "    if (p.x) o = p;\n}\n", "vs", Stage::Vertex, "(3): error: 'if' is not part of the shader subset"},
        {head + "    o = p;\n    return;\n}\n", "vs", Stage::Vertex,
         "(4): error: 'return' is not part of the shader subset"},
        {head + "    o = p < 1.0;\n}\n", "vs", Stage::Vertex, "(3): error: '<' is not part of the shader subset"},
        {head + "    o += p;\n}\n", "vs", Stage::Vertex, "(3): error: only '=' assigns in the shader subset"},
        {head + "    o = q;\n}\n", "vs", Stage::Vertex, "(3): error: undeclared name 'q'"},
        {head + "    o = sin(p);\n}\n", "vs", Stage::Vertex, "(3): error: 'sin' is not a function of the shader subset"},
        {head + "    o = p.xyzq;\n}\n", "vs", Stage::Vertex, "(3): error: bad swizzle '.xyzq' on float4"},
        {head + "    o = p.xyz + p.xy;\n}\n", "vs", Stage::Vertex,
         "(3): error: cannot combine float3 and float2 with '+'"},
        {head + "    o = float4(p.xyz);\n}\n", "vs", Stage::Vertex, "(3): error: 'float4' needs 4 components, not 3"},
        {head + "    int i = 1;\n    o = p;\n}\n", "vs", Stage::Vertex,
         "(3): error: type 'int' is not part of the shader subset"},
        {head + "    o = p;\n}\nvoid other() { x = ; }\n", "vs", Stage::Vertex, "(5): error: unexpected ';'"},
        {head + "    o = p;\n", "vs", Stage::Vertex, "(4): error: unexpected 'end of file'"},
        {"float4 f(float4 p) { }\n", "f", Stage::Vertex,
         "(1): error: only entry functions 'void name(...)' are part of the shader subset"},
        {"void vs(float4 p : POSITION, out float4 c : COLOR0)\n{\n    c = p;\n}\n", "vs", Stage::Vertex,
         "(1): error: a vertex procedure writes an output with the semantic POSITION"},
        {"void vs(float4 p : BLENDWEIGHT, out float4 o : POSITION)\n{\n    o = p;\n}\n", "vs", Stage::Vertex,
         "(1): error: the semantic 'BLENDWEIGHT' is not part of the shader subset here"},
        {"void vs(float4 p : POSITION,\n uniform float4 fog, out float4 o : POSITION)\n{\n    o = p;\n}\n", "vs",
         Stage::Vertex, "(2): error: 'fog' is not one of the engine's constants"},
        {"void vs(float4 p : POSITION, uniform float3 light_pos[2], out float4 o : POSITION)\n{\n"
         "    o = p + light_pos[2].xyzz;\n}\n",
         "vs", Stage::Vertex, "(3): error: the index 2 is beyond the array 'light_pos'"},
        {"void vs(float4 p : POSITION, uniform float3 light_pos[2], out float4 o : POSITION)\n{\n"
         "    o = p + light_pos[p.x].xyzz;\n}\n",
         "vs", Stage::Vertex, "(3): error: an array index is a whole number written out"},
        {"void ps(float4 c : COLOR0, out float4 o : COLOR0)\n{\n    o = c;\n}\n"
         "void vs(float4 p : POSITION, out float4 o : POSITION)\n{\n    o = p;\n    ps(p, o);\n}\n",
         "vs", Stage::Vertex, "(8): error: calls as statements are not part of the shader subset"},
        {"void ps(float4 c : COLOR0, out float4 o : COLOR0)\n{\n    o = helper(c);\n}\n"
         "void helper(float4 c : COLOR0, out float4 o : COLOR0)\n{\n    o = c;\n}\n",
         "ps", Stage::Pixel, "(3): error: calls between functions are not part of the shader subset"},
        {"void ps(float4 c : COLOR0, out float4 o : POSITION)\n{\n    o = c;\n}\n", "ps", Stage::Pixel,
         "(1): error: the semantic 'POSITION' is not part of the shader subset here"},
        {"void vs(float4 p : POSITION, out float4 o : POSITION)\n{\n    o = ((((((((((((((((((((((((((((((((((("
         "((((((((((((((((((((((((((((((((p))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))));\n}\n",
         "vs", Stage::Vertex, "(3): error: expression nested too deeply"},
        {kPlain, "missing", Stage::Vertex, "error: entry point 'missing' not found"},
    };
    for (const auto& c : cases) {
        const TranslateResult r = Translate(c.source, c.entry, c.stage);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.message, c.message) << c.source;
        // A refused source must leave no GLSL behind, so a caller cannot pick up half a
        // translation.
        EXPECT_TRUE(r.shader.glsl.empty());
    }
}

// When no profile fits, the message is the one measured against vs_3_0, although the software
// profile takes longer procedures than that.
TEST(ShaderTranslator, AProcedureBeyondEveryProfileFailsWithTheFallbacksMessage)
{
    // The 20000 products take 80000 of the 80003 slots in the message; the other 3 belong to the
    // statements around the chain.
    const TranslateResult r = Translate(ManyProducts(20000), "vs", Stage::Vertex);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "(1): error: the procedure needs 80003 instruction slots, vs_3_0 has 512");
    // The coordinates here are a swizzle of a colour input instead of a TEXCOORD one. Acceptance
    // alone is checked, not the profile chosen.
    const std::string pixel = "void ps(float4 c : COLOR0, uniform sampler2D texture0, out float4 o : COLOR0)\n"
                              "{\n    o = tex2D(texture0, c.xy);\n}\n";
    EXPECT_TRUE(Translate(pixel, "ps", Stage::Pixel).ok);
}

TEST(ShaderTranslator, ErrorLinesAreTheNumberInParenthesesLessOne)
{
    EXPECT_EQ(ErrorLineOf("(12): error: x"), 11);
    EXPECT_EQ(ErrorLineOf("memory(12,5): error X3000"), 11);
    EXPECT_EQ(ErrorLineOf("(0): error"), 0);
    EXPECT_EQ(ErrorLineOf("error: entry point 'x' not found"), -1);
    EXPECT_EQ(ErrorLineOf("(x): error"), -1);
    EXPECT_EQ(ErrorLineOf("(12"), -1);
}

// Registers are handed out in the order of declaration and skip unused uniforms. The 4x4 matrix
// takes 0 to 3, the 4x3 matrix one for each of its four rows, 4 to 7, the scalar takes 8, and the
// two arrays start at 9 and 11. The procedure reads a single element of each array, yet both keep
// their two elements and two registers.
TEST(ShaderTranslator, TheConstantTableHoldsTheUsedConstantsWithTheirShapes)
{
    const std::string source = R"(void vs(float3 position : POSITION, float3 normal : NORMAL,
        uniform float4x4 world_view_proj_matrix, uniform float4x3 world_matrix, uniform float weight,
        uniform float3 light_pos[2], uniform float4 light_diffuse[2], uniform float4 arbitrary,
        out float4 oPosition : POSITION, out float4 oColour : COLOR0)
{
    float3 n = mul(float4(normal, 0.0), world_matrix);
    oPosition = mul(float4(position, 1.0), world_view_proj_matrix);
    oColour = light_diffuse[0] * dot(n, light_pos[1]) * weight;
}
)";
    const TranslateResult r = Translate(source, "vs", Stage::Vertex);
    // These are ASSERT checks because the rest reads the table: a failed translation would
    // otherwise show up as a string of misleading failures.
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.shader.constants.size(), 5u) << "arbitrary is not used, so it has no register";
    EXPECT_EQ(r.shader.FindConstant("$arbitrary"), nullptr);
    const struct {
        const char* name;
        int rows, columns, elements, registerIndex;
    } expected[] = {
        {"$world_view_proj_matrix", 4, 4, 1, 0}, {"$world_matrix", 4, 3, 1, 4}, {"$weight", 1, 1, 1, 8},
        {"$light_pos", 1, 3, 2, 9},              {"$light_diffuse", 1, 4, 2, 11},
    };
    for (const auto& e : expected) {
        const ShaderConstant* c = r.shader.FindConstant(e.name);
        // ASSERT leaves the test on a null result, which protects the dereferences below and also
        // the unchecked lookups after the loop.
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->type, ShaderConstant::Type::Float);
        EXPECT_EQ(c->rows, e.rows) << e.name;
        EXPECT_EQ(c->columns, e.columns) << e.name;
        EXPECT_EQ(c->elements, e.elements) << e.name;
        EXPECT_EQ(c->registerIndex, e.registerIndex) << e.name;
    }
    // A vector is one row of several columns, and being an array does not change that: light_pos
    // is 1 by 3 with two elements. The 1 by 1 weight counts as a scalar.
    EXPECT_TRUE(r.shader.FindConstant("$light_pos")->IsVector());
    EXPECT_FALSE(r.shader.FindConstant("$weight")->IsVector());
    EXPECT_EQ(r.shader.FindConstant("$world_matrix")->GlslName(), "c_world_matrix");
    // Row vectors times the engine's row-major matrices, uploaded untransposed.
    EXPECT_NE(r.shader.glsl.find("uniform mat4x3 c_world_matrix;"), std::string::npos) << r.shader.glsl;
    // GLSL reads the row-major upload as columns, which transposes it, so mul(v, M) has to come
    // out with the matrix on the left. For the same reason the four rows of a float4x3 become the
    // four columns of a mat4x3.
    EXPECT_NE(r.shader.glsl.find("(c_world_view_proj_matrix * vec4(t_position, 1.0))"), std::string::npos)
        << r.shader.glsl;
    // The attribute is declared as vec4 although the source asks for float3. Its location must
    // agree with what ShaderAttributeLocation gives for the vertex layout.
    EXPECT_NE(r.shader.glsl.find("layout(location = 2) in vec4 a_NORMAL0;"), std::string::npos) << r.shader.glsl;
}

// Locations are fixed numbers shared with the vertex layout. The second set of a usage does not
// follow its first: position 0 is at 0 but position 1 is at 7. An index the layout has no place
// for gives -1, as the third texture coordinate and the third normal do.
TEST(ShaderTranslator, AttributeLocationsFollowTheVertexLayout)
{
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::Position, 0), 0);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::Position, 1), 7);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::Normal, 1), 9);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::Color, 0), 4);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::TexCoord, 1), 6);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::TexCoord, 2), -1);
    EXPECT_EQ(ShaderAttributeLocation(VertexUsage::Normal, 2), -1);
}

} // namespace
} // namespace tarvik::shaders
