// Writes the data that the engine run-time compiles in: the default shader
// library (the "Root" folder with our own programs, through the library's own
// classes and records) and the chime "ding.wav". The outputs are kept in
// engine/render/data/; run this again after changing a program here:
//   make_engine_data <folder>
// The programs use only the shader subset that README.md describes.
#include "core/archive/archive.h"
#include "core/base/atomic_file.h"
#include "engine/render/shader_library.h"
#include "engine/scene/vertex_formats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

using namespace tarvik;

namespace {

// The library's records need procedures of a concrete class. Compiling is the
// back end's; here a build only checks that the procedures bind.
class StoredProcedure : public ShaderProcedure {
public:
    using ShaderProcedure::ShaderProcedure;
    bool Compile(int*, std::string*) override { return true; }
};

const char* const kLitSource = R"(// Lit: one light's diffuse colour on a textured mesh.
void lit_vs(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0,
            uniform float4x4 world_view_proj_matrix, uniform float4x4 world_matrix,
            uniform float4 material_diffuse, uniform float3 light_pos[1], uniform float4 light_diffuse[1],
            out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUv : TEXCOORD0)
{
    float4 world = mul(float4(position, 1.0), world_matrix);
    float3 n = normalize(mul(float4(normal, 0.0), world_matrix).xyz);
    float3 toLight = normalize(light_pos[0] - world.xyz);
    oPosition = mul(float4(position, 1.0), world_view_proj_matrix);
    oColour = material_diffuse * light_diffuse[0] * max(dot(n, toLight), 0.0);
    oUv = uv;
}

void lit_ps(float4 colour : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0,
            out float4 oColour : COLOR0)
{
    oColour = colour * tex2D(texture0, uv);
}

void flat_vs(float3 position : POSITION, float2 uv : TEXCOORD0,
             uniform float4x4 world_view_proj_matrix, uniform float4 material_diffuse,
             out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUv : TEXCOORD0)
{
    oPosition = mul(float4(position, 1.0), world_view_proj_matrix);
    oColour = material_diffuse;
    oUv = uv;
}
)";

const char* const kMorphSource = R"(// Morph: blends the two key streams around the node's frame.
void morph_vs(float3 position0 : POSITION0, float3 position1 : POSITION1,
              float2 uv : TEXCOORD0, uniform float weight,
              uniform float4x4 world_view_proj_matrix, uniform float4 material_diffuse,
              out float4 oPosition : POSITION, out float4 oColour : COLOR0, out float2 oUv : TEXCOORD0)
{
    float3 blended = lerp(position0, position1, weight);
    oPosition = mul(float4(blended, 1.0), world_view_proj_matrix);
    oColour = material_diffuse;
    oUv = uv;
}

void morph_ps(float4 colour : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D texture0,
              out float4 oColour : COLOR0)
{
    oColour = colour * tex2D(texture0, uv);
}
)";

ShaderProcedure& Add(ShaderProgram& program, const char* name, int kind, int streams, int location,
                     std::initializer_list<ShaderSemantic> semantics)
{
    ShaderProcedure& procedure = program.AddProcedure(std::make_unique<StoredProcedure>(&program));
    procedure.name = name;
    procedure.kind = kind;
    procedure.streamCount = streams;
    procedure.location = location;
    for (const ShaderSemantic s : semantics)
        procedure.semantics[s] = true;
    return procedure;
}

// Binds the program and gives it the next id (meshes keep the ids: Lit is 1,
// Morph 2, in the order made here).
void MakeStable(ShaderProgram& program)
{
    std::string error;
    if (!program.Build(nullptr, nullptr, &error) || !program.MarkStable()) {
        std::fprintf(stderr, "make_engine_data: %s: %s\n", program.name.c_str(), error.c_str());
        std::exit(1);
    }
}

std::string Library()
{
    ShaderProgramNode root("Root");
    ShaderProgramNode& standard = root.Append(std::make_unique<ShaderProgramNode>("Standard"));

    auto lit = std::make_unique<ShaderProgram>();
    lit->name = "Lit";
    lit->source = kLitSource;
    lit->notes = "One light's diffuse colour on a textured mesh; without lights the flat colour.";
    lit->requiredMask = ElementMask(*VertexInfoForFVF(274));
    Add(*lit, "flat_vs", ShaderProcedure::kVertex, 1, -1,
        {kSemanticWorldViewProjMatrix, kSemanticMaterialDiffuse});
    Add(*lit, "lit_vs", ShaderProcedure::kVertex, 1, 1,
        {kSemanticWorldViewProjMatrix, kSemanticWorldMatrix, kSemanticMaterialDiffuse, kSemanticLightPos,
         kSemanticLightDiffuse});
    Add(*lit, "lit_ps", ShaderProcedure::kPixel, 1, -1, {});
    MakeStable(*lit);
    standard.Append(std::move(lit));

    auto morph = std::make_unique<ShaderProgram>();
    morph->name = "Morph";
    morph->source = kMorphSource;
    morph->notes = "Blends the two key streams of a morphing mesh.";
    morph->requiredMask = ElementMask(*VertexInfoForFVF(274));
    Add(*morph, "morph_vs", ShaderProcedure::kVertex, 2, -1,
        {kSemanticWeight, kSemanticWorldViewProjMatrix, kSemanticMaterialDiffuse});
    Add(*morph, "morph_ps", ShaderProcedure::kPixel, 1, -1, {});
    MakeStable(*morph);
    standard.Append(std::move(morph));

    std::stringbuf bytes;
    {
        Archive archive(&bytes, true);
        archive.WriteFloat(2.296f);
        root.Save(archive);
    }
    return bytes.str();
}

void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A short bell: two partials a twelfth apart, a 5 ms attack and an
// exponential decay over 0.7 s, 16-bit mono at 22050 Hz.
std::string Ding()
{
    constexpr uint32_t rate = 22050;
    constexpr uint32_t samples = rate * 7 / 10;
    std::string data;
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = std::min(1.0, t / 0.005);
        const double envelope = attack * std::exp(-t * 6.0);
        const double wave = 0.7 * std::sin(2 * M_PI * 1318.5 * t) + 0.3 * std::sin(2 * M_PI * 3955.5 * t) *
                                                                       std::exp(-t * 10.0);
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(wave * envelope * 20000.0))));
    }
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    Put32(file, 16);
    Put16(file, 1);
    Put16(file, 1);
    Put32(file, rate);
    Put32(file, rate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<uint32_t>(data.size()));
    return file + data;
}

// Staged and put in place whole: a failed run leaves the kept file as it was.
bool Write(const std::string& path, const std::string& bytes)
{
    return WriteFileAtomically(path, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_engine_data <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!Write(folder + "/default_shader_library.tsl", Library()) || !Write(folder + "/ding.wav", Ding())) {
        std::fprintf(stderr, "make_engine_data: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
