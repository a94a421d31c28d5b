/*
 * Gives names to the numbers that pass between the engine and the GL device layer. State numbers
 * double as indexes into GFX_GL's caches, so the Count entries are array bounds, one past the
 * highest index, and not the number of names. The values have to stay as they are, since other
 * code passes some of them as bare numbers, as the stencil codes in gfx_view.cpp show.
 */
#pragma once
// The state numbers and values of the device layer. The engine's renderers
// and views speak in these numbers (the ones its stored settings and
// comparison functions use); the layer turns them into OpenGL state and into
// the key of the generated fixed-function program.
#include <cstdint>

namespace tarvik::gl {

// Render states.
enum RenderState : int {
    RsZEnable = 7,
    RsFillMode = 8,
    RsShadeMode = 9,
    RsZWriteEnable = 14,
    RsAlphaTestEnable = 15,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsCullMode = 22,
    RsZFunc = 23,
    RsAlphaRef = 24,
    RsAlphaFunc = 25,
    RsAlphaBlendEnable = 27,
    RsSpecularEnable = 29,
    RsStencilEnable = 52,
    RsStencilFail = 53,
    RsStencilZFail = 54,
    RsStencilPass = 55,
    RsStencilFunc = 56,
    RsStencilRef = 57,
    RsStencilMask = 58,
    RsStencilWriteMask = 59,
    RsTextureFactor = 60,
    RsLighting = 137,
    RsAmbient = 139,
    RsNormalizeNormals = 143,
    RsDiffuseMaterialSource = 145,
    RsSpecularMaterialSource = 146,
    RsAmbientMaterialSource = 147,
    RsEmissiveMaterialSource = 148,
    RsPointSize = 154,
    RsPointScaleEnable = 157,
    RsMultisampleAntialias = 161,
    RsColorWriteEnable = 168,
    RsDepthBias = 195,
    // ReloadStateCaches walks 0 to 209, so the unnamed numbers in between have a cache slot too.
    RenderStateCount = 210,
};

// Texture-stage states.
enum StageState : int {
    TssColorOp = 1,
    TssColorArg1 = 2,
    TssColorArg2 = 3,
    TssAlphaOp = 4,
    TssAlphaArg1 = 5,
    TssAlphaArg2 = 6,
    TssTexCoordIndex = 11,
    StageStateCount = 33,
};

// Sampler states.
enum SamplerState : int {
    SampAddressU = 1,
    SampAddressV = 2,
    SampAddressW = 3,
    SampBorderColor = 4,
    SampMagFilter = 5,
    SampMinFilter = 6,
    SampMipFilter = 7,
    SampMaxAnisotropy = 10,
    SamplerStateCount = 14,
};

// Bounds both the texture stages and the samplers; CreateDevice also caps the number of
// simultaneous textures with it.
constexpr int StageCount = 8;

enum TextureOp : int {
    TopDisable = 1,
    TopSelectArg1 = 2,
    TopSelectArg2 = 3,
    TopModulate = 4,
    TopModulate2x = 5,
    TopModulate4x = 6,
    TopAdd = 7,
    TopAddSigned = 8,
    TopSubtract = 10,
};

enum TextureArg : int {
    TaDiffuse = 0,
    TaCurrent = 1,
    TaTexture = 2,
    TaTFactor = 3,
    TaSpecular = 4,
};

// Lies above the low 16 bits of TssTexCoordIndex, which leaves those free for the number of a
// coordinate set.
constexpr int TciCameraSpaceReflection = 0x30000;

// The names count up from 1, which makes CmpEqual 3 and CmpAlways 8; inserting one would shift
// those after it.
enum Compare : int { CmpNever = 1, CmpLess, CmpEqual, CmpLessEqual, CmpGreater, CmpNotEqual, CmpGreaterEqual, CmpAlways };
enum Blend : int { BlendZero = 1, BlendOne, BlendSrcColor, BlendInvSrcColor, BlendSrcAlpha, BlendInvSrcAlpha,
                   BlendDestAlpha, BlendInvDestAlpha, BlendDestColor, BlendInvDestColor };
enum Cull : int { CullNone = 1, CullCW = 2, CullCCW = 3 };
// Counting from 1 puts StencilOpReplace at 3, the number the mirrors pass to SetStencil.
enum StencilOp : int { StencilOpKeep = 1, StencilOpZero, StencilOpReplace, StencilOpIncrSat, StencilOpDecrSat,
                       StencilOpInvert, StencilOpIncr, StencilOpDecr };
enum ZBuffer : int { ZbFalse = 0, ZbTrue = 1, ZbUseW = 2 };
enum MaterialSource : int { McsMaterial = 0, McsColor1 = 1, McsColor2 = 2 };
enum ShadeMode : int { ShadeFlat = 1, ShadeGouraud = 2 };
enum AddressMode : int { AddressWrap = 1, AddressMirror, AddressClamp, AddressBorder, AddressMirrorOnce };
enum Filter : int { FilterNone = 0, FilterPoint, FilterLinear, FilterAnisotropic };

enum PrimitiveType : int { PtPointList = 1, PtLineList, PtLineStrip, PtTriangleList, PtTriangleStrip, PtTriangleFan };

// Transform slots.
enum TransformSlot : int { TsView = 2, TsProjection = 3, TsWorld = 256 };

// Vertex format bits.
constexpr int32_t FvfXyz = 0x002;
constexpr int32_t FvfXyzRhw = 0x004;
// The bits add up to a format: position, normal and one texture set make 0x002 + 0x010 + 0x100 =
// 0x112.
constexpr int32_t FvfNormal = 0x010;
constexpr int32_t FvfPointSize = 0x020;
constexpr int32_t FvfDiffuse = 0x040;
// Texture sets are a count starting at bit 8, not a bit per set: two sets are 0x200, not 0x300.
constexpr int32_t FvfTex1 = 0x100;
constexpr int32_t FvfTex2 = 0x200;

} // namespace tarvik::gl
