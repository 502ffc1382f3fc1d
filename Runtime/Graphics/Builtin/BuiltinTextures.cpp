/*
 * Computes the engine's built-in textures texel by texel and keeps them in one file-level set that
 * the getters read. CreateBuiltinTextures does its work once, until ReleaseBuiltinTextures lets it
 * run again. It makes the textures first, then the default property records, and binds to the
 * device last, since the records and the binding take ids from textures that must already exist.
 * The support values have to be set before creation, because they decide the attenuation format
 * and whether 3D textures are made.
 */
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextureProperties.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kBuiltin2DHideFlags = 125;
constexpr uint32_t kBuiltinOtherHideFlags = 61;
// The 16-bit R unsigned-normalised graphics format.
constexpr GraphicsFormat kR16UNormFormat = 21;
// The words x, y, z and w of a xorshift generator. At least one has to be non-zero, or the
// generator would yield 0 for ever.
constexpr BuiltinRandomState kRandomStart = {0, 1, 1812433254u, 1900727103u};

BuiltinTextureSupport s_Support;
BuiltinTextureSet s_Builtins;
BuiltinRandomState s_Random = kRandomStart;
bool s_Created = false;
TexturePropertyValue s_DefaultProperties[7];
TexturePropertyValue s_SpecialDefaultProperty;

// "Round" of the fill rules: add 0.5 and truncate.
uint8_t RoundToByte(float value) { return uint8_t(int(255.0f * value + 0.5f)); }
// Like RoundToByte it needs a value from 0 to 1: 1.0 gives 65535, while a larger one would wrap in
// the cast.
uint16_t RoundToShort(float value) { return uint16_t(int(65535.0f * value + 0.5f)); }
float Clamp01(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

void Store16(uint8_t* pixel, uint16_t value) { std::memcpy(pixel, &value, 2); }

// One xorshift step: the oldest word is mixed into the newest and the others move down a place.
// Every draw changes s_Random, so a result depends on all draws since the state was last set.
uint32_t NextRandom()
{
    BuiltinRandomState& s = s_Random;
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

// The fill callbacks get (pixel, x, y, width, height); rows have no padding.
template<typename Fill>
Texture2D* CreateBuiltinTexture2D(const char* name, int width, int height, TextureFormat format, Fill fill, bool sRGB, bool mipmaps)
{
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(kBuiltin2DHideFlags);
    texture->InitializeStorage(width, height, format, mipmaps ? kTex2DCreateMips : 0u, 1);
    texture->SetColorSpaceNoApply(sRGB ? 1 : 0);
    texture->SetName(name);
    texture->GetSettingsForLoading().m_Aniso = 0;
    texture->UnshareImageData();
    const SharedTextureData* data = texture->GetImageDataRecord();
    if (data != nullptr && data->GetData() != nullptr)
    {
        // The distance between texels comes from the format, but the fill decides how many bytes
        // it writes, so the two have to agree: SolidFill writes 4 bytes and needs a 4-byte format.
        // With 2 bytes a texel and a width of 256, texel (3, 2) starts at byte (2 * 256 + 3) * 2 =
        // 1030.
        const int step = GetBytesFromTextureFormat(format);
        uint8_t* pixels = data->GetData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill(pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(step), x, y, width, height);
    }
    // The loop above wrote width x height texels, the top level alone, so a texture with mipmaps
    // goes through Apply instead of a bare upload.
    if (mipmaps)
        texture->Apply(true, false);
    else
        texture->UploadToDevice();
    return texture;
}

auto SolidFill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* pixel, int, int, int, int) {
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
        pixel[3] = a;
    };
}

void Clamp(Texture& texture)
{
    GLTextureSettings& settings = texture.GetSettingsForLoading();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
    texture.ApplySettings();
}

Cubemap* CreateBuiltinCubemap(const char* name, ColorRGBA32 value)
{
    Cubemap* cube = NewObject<Cubemap>(kMemBaseObject);
    cube->ResetToDefaults();
    cube->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    cube->SetHideFlags(kBuiltinOtherHideFlags);
    cube->InitializeStorage(1, 1, kTexFormatRGBA32, 0, 6);
    cube->SetColorSpaceNoApply(1);
    cube->SetName(name);
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (cube->ExtractImage(image, face, 0))
            image.ClearImage(value, 3);
    }
    cube->UploadToDevice();
    Clamp(*cube);
    return cube;
}

// The 1 x 1 default textures of the other kinds: format RGBA32, sRGB, grey 128.
template<typename T, typename Init>
T* CreateDefaultTexture(const char* name, Init init)
{
    T* texture = NewObject<T>(kMemBaseObject);
    texture->ResetToDefaults();
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kBuiltinOtherHideFlags);
    // After a failed init the caller still gets the object, not null, but it is unnamed, unfilled
    // and not uploaded.
    if (!init(*texture))
        return texture;
    texture->SetColorSpaceNoApply(1);
    texture->SetName(name);
    if (texture->GetWritableImageData() != nullptr)
        std::memset(texture->GetWritableImageData(), 128, size_t(texture->GetDataSize()));
    texture->UploadToDevice();
    return texture;
}

// The falloff is 1 / (1 + 25 t) with t = x / 1024, and from t = 0.64 on a linear fade takes it
// towards 0. x = 0 gives 1, x = 512 gives 1 / 13.5 = 0.074, and x = 768 gives 0.0506 * 0.694 =
// 0.035. The last texel is exactly 0, so that clamped sampling past the end adds no light.
float Attenuation(int x)
{
    const float t = float(x) / 1024.0f;
    if (x >= 1023)
        return 0.0f;
    const float falloff = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64000005f)
        return falloff;
    if (t <= 1.0f)
        return falloff * (1.0f - (t - 0.64000005f) / 0.35999995f);
    return 0.0f;
}

TextureFormat ChooseAttenuationFormat()
{
    // -1 leaves the choice to the device: R16 where it can be sampled, else R8. The formats
    // accepted on request are those that the fill in CreateAttenuationTexture can write, so a new
    // one needs a branch there too.
    const int requested = s_Support.attenuationFormat;
    if (requested == -1)
        return GetGraphicsCaps().IsFormatSupported(kR16UNormFormat, kUsageSample, 0) ? kTexFormatR16 : kTexFormatR8;
    if (requested == kTexFormatAlpha8 || requested == kTexFormatR8 || requested == kTexFormatR16 || requested == kTexFormatRHalf ||
        requested == kTexFormatRGBAHalf)
        return requested;
    WarningString(FormatString("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8", requested).c_str());
    return kTexFormatAlpha8;
}

Texture2D* CreateAttenuationTexture()
{
    const TextureFormat format = ChooseAttenuationFormat();
    return CreateBuiltinTexture2D(
        "NuvroAttenuation", 1024, 1, format,
        [format](uint8_t* pixel, int x, int, int, int) {
            const float f = Attenuation(x);
            if (format == kTexFormatR16)
                Store16(pixel, RoundToShort(f));
            else if (format == kTexFormatRHalf)
                Store16(pixel, FloatToHalf(f));
            else if (format == kTexFormatRGBAHalf)
                for (int channel = 0; channel < 4; ++channel)
                    Store16(pixel + 2 * channel, FloatToHalf(f));
            else
                pixel[0] = RoundToByte(f);
        },
        false, false);
}

float LinearToSRGB(float v)
{
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666667f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}

Texture2D* CreateNHxRoughnessTexture()
{
    const TextureFormat format = GetGraphicsCaps().IsFormatSupported(kR16UNormFormat, kUsageSample, 0) ? kTexFormatR16 : kTexFormatR8;
    return CreateBuiltinTexture2D(
        "NuvroNHxRoughness", 256, 64, format,
        [format](uint8_t* pixel, int x, int y, int w, int h) {
            // The fourth root crowds the columns towards 1, where a high power changes fastest:
            // column 16 of 256 is already at 0.5.
            const float nh = std::pow(float(x) / float(w - 1), 0.25f);
            const float r = float(y) / (float(h) - 0.5f);
            // The argument of the logarithm runs from 0.998 in row 0 to about 0.038 in row 63, so
            // log2 is never 0 and n stays finite. n is negative, but squaring drops the sign;
            // power falls from about 3 million to about 1.1.
            const float n = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
            const float power = 0.25f * n * n;
            float v = std::pow(nh, power) * (power + 2.0f) / 6.2831855f / 445.72195f;
            // In the last column of row 0 the value is above 1000, so it is clamped before the
            // curve and the rounding, which need 0 to 1.
            v = LinearToSRGB(Clamp01(v));
            // Fades the last column to 0 towards row 0: with r = y / 63.5, rows 0 to 3 are scaled
            // by 0, 0.31, 0.63 and 0.94, and from row 4 on r is above 0.05.
            if (x >= w - 1 && r <= 0.05f)
                v *= r / 0.05f;
            if (format == kTexFormatR16)
                Store16(pixel, RoundToShort(v));
            else
                pixel[0] = RoundToByte(v);
        },
        false, false);
}

template<typename T>
TextureID IdOrNone(const T* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
}  // namespace

BuiltinTextureSupport& GetBuiltinTextureSupport() { return s_Support; }
const BuiltinTextureSet& GetBuiltinTextureSet() { return s_Builtins; }
BuiltinRandomState& GetBuiltinRandomState() { return s_Random; }
void ResetBuiltinRandomState() { s_Random = kRandomStart; }

void CreateBuiltinTextures()
{
    if (s_Created)
        return;
    s_Created = true;
    // Has to come before the attenuation texture, whose half-float formats go through FloatToHalf.
    InitFloatToHalfTable();
    BuiltinTextureSet& b = s_Builtins;
    b.normalMap = CreateBuiltinTexture2D("NuvroNormalMap", 4, 4, kTexFormatRGBA32, SolidFill(127, 127, 255, 255), false, false);
    b.white = CreateBuiltinTexture2D("NuvroWhite", 4, 4, kTexFormatRGBA32, SolidFill(255, 255, 255, 255), true, false);
    b.black = CreateBuiltinTexture2D("NuvroBlack", 4, 4, kTexFormatRGBA32, SolidFill(0, 0, 0, 0), true, false);
    b.randomRotation = CreateBuiltinTexture2D(
        "NuvroRandomRotation", 16, 16, kTexFormatRGBA32,
        [](uint8_t* pixel, int, int, int, int) {
            // The low 23 bits become a fraction below 1 and so an angle below a full turn. The
            // texel holds cos, -sin, sin and cos, a 2 x 2 rotation, moved from -1..1 to 0..1:
            // angle 0 gives 255, 128, 128, 255. Each texel takes one draw, 256 in all, so the
            // contents depend on the generator's state at this point.
            const float angle = float(NextRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f) * 6.2831855f;
            const float s = std::sin(angle), c = std::cos(angle);
            pixel[0] = RoundToByte(Clamp01(0.5f * c + 0.5f));
            pixel[1] = RoundToByte(Clamp01(0.5f - 0.5f * s));
            pixel[2] = RoundToByte(Clamp01(0.5f * s + 0.5f));
            pixel[3] = pixel[0];
        },
        false, false);
    b.red = CreateBuiltinTexture2D("NuvroRed", 4, 4, kTexFormatRGBA32, SolidFill(255, 0, 0, 0), true, true);
    b.grey = CreateBuiltinTexture2D("NuvroGrey", 4, 4, kTexFormatRGBA32, SolidFill(127, 127, 127, 127), true, false);
    b.linearGrey = CreateBuiltinTexture2D("NuvroLinearGrey", 4, 4, kTexFormatRGBA32, SolidFill(127, 127, 127, 127), false, false);
    b.grayscaleRamp = CreateBuiltinTexture2D(
        "NuvroGrayscaleRamp", 256, 2, kTexFormatRGBA32, [](uint8_t* pixel, int x, int, int, int) { std::memset(pixel, x & 0xFF, 4); }, false, false);
    Clamp(*b.grayscaleRamp);
    b.halo = CreateBuiltinTexture2D(
        "NuvroHalo", 64, 64, kTexFormatAlpha8,
        [](uint8_t* pixel, int x, int y, int w, int h) {
            // Distances are taken from texel centres, which makes the disc symmetric: columns 31
            // and 32 lie at -0.5 / 32 and 0.5 / 32. The value is 1 minus the squared distance, and
            // the min keeps the corners, at nearly 1.94, from going negative.
            const int halfWidth = w / 2, halfHeight = h / 2;
            const float dx = (float(x - halfWidth) + 0.5f) / float(halfWidth);
            const float dy = (float(y - halfHeight) + 0.5f) / float(halfHeight);
            pixel[0] = RoundToByte(1.0f - std::min(dx * dx + dy * dy, 1.0f));
        },
        false, false);
    Clamp(*b.halo);
    b.attenuation = CreateAttenuationTexture();
    Clamp(*b.attenuation);
    b.blackCube = CreateBuiltinCubemap("NuvroBlackCube", ColorRGBA32(0, 0, 0, 0));
    b.default2D = CreateBuiltinTexture2D("NuvroDefault2D", 16, 16, kTexFormatRGBA32, SolidFill(128, 128, 128, 128), true, false);
    if (s_Support.texture3D)
        b.default3D = CreateDefaultTexture<Texture3D>("NuvroDefault3D", [](Texture3D& t) { return t.InitializeStorage(1, 1, 1, kTexFormatRGBA32, false); });
    if (DeviceHasTexture2DArrays())
        b.default2DArray = CreateDefaultTexture<Texture2DArray>("NuvroDefault2DArray", [](Texture2DArray& t) { return t.Create(1, 1, 1, kTexFormatRGBA32, false); });
    if (DeviceHasCubemapArrays())
        b.defaultCubeArray =
            CreateDefaultTexture<CubemapArray>("NuvroDefaultCubeArray", [](CubemapArray& t) { return t.InitializeStorage(1, 1, 1, kTexFormatRGBA32, false); });
    b.defaultCube = CreateBuiltinCubemap("NuvroDefaultCube", ColorRGBA32(128, 128, 128, 128));
    b.defaults[kTexDim2D] = b.default2D;
    b.defaults[kTexDim3D] = b.default3D;
    b.defaults[kTexDimCUBE] = b.defaultCube;
    b.defaults[kTexDim2DArray] = b.default2DArray;
    b.defaults[kTexDimCubeArray] = b.defaultCubeArray;

    const int32_t propertyName = GetPropertyNameID("default TexEnvs");
    // Reads the defaults array through GetBuiltinDefaultTextureID, so the assignments above have
    // to come first. A kind without a texture gets the id of an empty TextureID.
    for (int dimension = 0; dimension < 7; ++dimension)
        TextureProperty::Assign(s_DefaultProperties[dimension], GetBuiltinDefaultTextureID(dimension).m_ID, dimension, 0, 0, propertyName);
    TextureProperty::Assign(s_SpecialDefaultProperty, IdOrNone(b.default2D).m_ID, kTexDim2D, 0, 1, propertyName);

    CreateDitherMaskTextures(s_Support.texture3D);
    b.nhxRoughness = CreateNHxRoughnessTexture();
    Clamp(*b.nhxRoughness);
    // The property records are already written by now, so this entry reaches
    // GetBuiltinDefaultTextureID but not s_DefaultProperties.
    b.defaults[kTexDimAny] = b.defaults[kTexDim2D];
    BindBuiltinTextureProperties();
}

// Forgets the textures without destroying them, and clears the records so that no old id is handed
// out. Clearing s_Created lets the next CreateBuiltinTextures run in full; the support values and
// the random state are left as they are.
void ReleaseBuiltinTextures()
{
    s_Builtins = BuiltinTextureSet();
    ReleaseDitherMaskTextures();
    for (TexturePropertyValue& record : s_DefaultProperties)
        record = TexturePropertyValue();
    s_SpecialDefaultProperty = TexturePropertyValue();
    s_Created = false;
}

Texture2D* GetBuiltinWhiteTexture() { return s_Builtins.white; }
Texture2D* GetBuiltinBlackTexture() { return s_Builtins.black; }
Texture2D* GetBuiltinRedTexture() { return s_Builtins.red; }
Texture2D* GetBuiltinNormalMapTexture() { return s_Builtins.normalMap; }
Texture2D* GetAttenuationTexture() { return s_Builtins.attenuation; }
Texture2D* GetHaloTexture() { return s_Builtins.halo; }
Cubemap* GetBlackCubeTexture() { return s_Builtins.blackCube; }

TextureID GetBlackTextureID()
{
    // Asking before creation trips the assertion; where execution goes on after it, the result is
    // an empty id and not a null access.
    Assert(s_Builtins.black != nullptr);
    return IdOrNone(s_Builtins.black);
}

TextureID GetBlackCubeTextureID()
{
    Assert(s_Builtins.blackCube != nullptr);
    return IdOrNone(s_Builtins.blackCube);
}

TextureID GetBuiltinDefaultTextureID(int dimension)
{
    if (dimension < 0 || dimension >= 7)
        return TextureID();
    return IdOrNone(s_Builtins.defaults[dimension]);
}

const TexturePropertyValue& GetDefaultTextureProperty(int dimension, bool special)
{
    if (special)
        return s_SpecialDefaultProperty;
    Assert(dimension >= 0 && dimension < 7);
    // The clamp keeps the index in range even if execution goes on after the assertion: -1 reads
    // record 0 and 9 reads record 6. The reference is to a static record that release and creation
    // rewrite, so its contents change under a caller that holds on to it.
    return s_DefaultProperties[std::min(std::max(dimension, 0), 6)];
}
