/*
 * Gives scripts their calls on several kinds of texture: making them, reading and changing their
 * settings, and moving pixels in and out. Creation follows one path: allocate the native object,
 * reset it, let its class set up storage, then pass the outcome to FinishScriptCreation, which
 * either binds the wrapper or destroys the object. Calls on an existing texture resolve the
 * wrapper to the expected class and forward, and those that return bulk data fill a newly
 * allocated script array. Registration also pulls in several neighbouring binding units, so one
 * registrar covers them all.
 */
#include "Runtime/Graphics/Bindings/TextureBindings.h"

#include "Runtime/Graphics/Bindings/GraphicsBindings.h"
#include "Runtime/Graphics/Bindings/ImageConversionBindings.h"
#include "Runtime/Graphics/Bindings/QualitySettingsBindings.h"
#include "Runtime/Graphics/Bindings/RenderTextureBindings.h"
#include "Runtime/Graphics/Bindings/ScreenCaptureBindings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/CoreModule/CubemapArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/CubemapCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture3DCalls.h"
#include "ScriptApi/Calls/CoreModule/TextureCalls.h"

namespace
{
// Creation's shared end: sRGB formats read as sRGB, the wrapper is bound and the texture
// is told it was made from code; a refused texture is destroyed.
bool FinishScriptCreation(ScriptingObjectPtr self, Texture& texture, bool created, GraphicsFormat format)
{
    // Tested before the wrapper is touched, so a refused texture never becomes reachable from the
    // script and the wrapper stays unbound.
    if (!created)
    {
        // The caller allocated the object, but its life ends here. The caller's reference dangles
        // afterwards, so callers use nothing but the returned flag.
        Object::DestroyPersistentAware(&texture);
        return false;
    }
    // Color space 1 stands for sRGB. A linear format keeps the value the texture already had from
    // its reset.
    if (IsSRGBFormat(format))
        texture.SetColorSpace(1);
    // Connected before OnLoaded, so the texture already has its script side when it is told that
    // it was created.
    Scripting::ConnectScriptingWrapper(self, &texture);
    texture.OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return true;
}

// Graphics formats outside the table have no texture format (0), which creation refuses.
TextureFormat TextureFormatOf(GraphicsFormat format)
{
    // The range test has to come before the table lookup, since the number arrives straight from
    // the script. Both 0 and -7 give TextureFormat(0), and so does kGraphicsFormatCount itself, as
    // the upper bound is exclusive.
    return format > 0 && format < kGraphicsFormatCount ? GetTextureFormatFromGraphicsFormat(format) : TextureFormat(0);
}

// ---- Every texture -----------------------------------------------------------------------

int32_t Texture_GetDataWidth(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture>(self).GetDataWidth();
}

int32_t Texture_GetDataHeight(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture>(self).GetDataHeight();
}

bool Texture_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture>(self).GetIsReadable();
}

int32_t Texture_get_wrapMode(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture>(self).GetWrapMode();
}

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    // One mode serves all axes: after setting 1, the V and W settings are 1 as well.
    Scripting::GetNativeSelf<Texture>(self).SetWrapMode(mode);
}

void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    Scripting::GetNativeSelf<Texture>(self).SetFilterMode(mode);
}

void Texture_get_texelSize_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    // GetTexelSize answers through two references; a 16 x 8 texture gives 1/16 and 1/8.
    float x = 0.0f, y = 0.0f;
    Scripting::GetNativeSelf<Texture>(self).GetTexelSize(x, y);
    *result = Vector2f(x, y);
}

// ---- Texture2D ----------------------------------------------------------------------------

bool Texture2D_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, int32_t flags, intptr_t nativeTexture)
{
    Texture2D* texture = NewObject<Texture2D>(kMemBaseObject);
    // The reset comes before the storage is set up, so it cannot overwrite what InitializeStorage
    // stores. The other creation calls keep the same order.
    texture->ResetToDefaults();
    // The 1 after the flags is the number of faces, where Cubemap_Internal_CreateImpl passes 6.
    const bool created = texture->InitializeStorage(width, height, TextureFormatOf(format), uint32_t(flags), 1, -1, nativeTexture, kTexDim2D);
    // The graphics format goes along because only it tells sRGB from linear; the RGBA32 texture
    // format, for one, stands for both.
    return FinishScriptCreation(self, *texture, created, format);
}

int32_t Texture2D_get_format(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture2D>(self).GetTextureFormat();
}

// Null before the built-in textures are made.
ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    return Scripting::GetScriptingWrapper(GetBuiltinWhiteTexture());
}

bool Texture2D_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture2D>(self).GetIsReadable();
}

void Texture2D_ApplyImpl(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Scripting::GetNativeSelf<Texture2D>(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_ResizeImpl(ScriptingObjectPtr self, int32_t width, int32_t height)
{
    return Scripting::GetNativeSelf<Texture2D>(self).Resize(width, height);
}

bool Texture2D_ResizeWithFormatImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format, bool hasMipMap)
{
    return Scripting::GetNativeSelf<Texture2D>(self).Resize(width, height, format, hasMipMap);
}

void Texture2D_SetPixelImpl_Injected(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y, const ColorRGBAf* color)
{
    Scripting::GetNativeSelf<Texture2D>(self).SetPixel(image, x, y, *color);
}

void Texture2D_GetPixelImpl_Injected(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y, ColorRGBAf* result)
{
    *result = Scripting::GetNativeSelf<Texture2D>(self).GetPixel(image, x, y);
}

void Texture2D_GetPixelBilinearImpl_Injected(ScriptingObjectPtr self, int32_t image, float u, float v, ColorRGBAf* result)
{
    *result = Scripting::GetNativeSelf<Texture2D>(self).GetPixelBilinear(image, u, v);
}

// Script rectangles are floats; the read takes whole pixels (toward zero), and values
// that are not numbers or beyond int32 read as 0.
int32_t PixelOf(float value)
{
    // The test is made on the float, because casting a value outside int32 is undefined in C++. A
    // NaN fails both comparisons and takes the 0 branch. So -10.9 gives -10 and 3e9 gives 0. The
    // upper bound is 2^31 with a strict comparison, as a float can hold that number exactly but
    // not INT32_MAX.
    return value > -2147483648.0f && value < 2147483648.0f ? int32_t(value) : 0;
}

void Texture2D_ReadPixelsImpl_Injected(ScriptingObjectPtr self, const Rectf* source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    Texture2D& texture = Scripting::GetNativeSelf<Texture2D>(self);
    // Tells the read whether the device's projection is inverted. The device may be asked only
    // when there is one, so HasGfxDevice comes first; without a device the bit is 0.
    const uint32_t upsideDown = HasGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix() ? 1u : 0u;
    // The two options travel in one flag word: 0x100 for the mip maps and 1 for the inverted
    // projection, 0x101 with both. Position and size are truncated separately, so x 1.5 with width
    // 2.5 reads two columns starting at column 1.
    texture.ReadPixels(0, PixelOf(source->x), PixelOf(source->y), PixelOf(source->width), PixelOf(source->height), destX, destY,
                       (recalculateMipMaps ? 0x100u : 0u) | upsideDown);
}

ScriptRuntime::ArrayObject* NewByteArray(int64_t length)
{
    // An element is one byte, so the length is also the number of bytes that may be copied into
    // the array's data.
    return ScriptRuntime::AllocateArray(ScriptRuntime::FindCorlibClass("System", "Byte"), length);
}

ScriptingArrayPtr Texture2D_GetRawTextureData(ScriptingObjectPtr self)
{
    // Filled in by GetRawTextureBytes, and the size of both the array and the copy.
    uint64_t size = 0;
    const uint8_t* bytes = Scripting::GetNativeSelf<Texture2D>(self).GetRawTextureBytes(size);
    // Script arrays index with int32.
    if (size > uint64_t(INT32_MAX))
        Scripting::RaiseArgumentException("Texture data of %llu bytes does not fit in a script array", static_cast<unsigned long long>(size));
    // Allocated only after the limit was checked. The script gets a copy, so changes to its array
    // do not reach the texture.
    ScriptRuntime::ArrayObject* array = NewByteArray(int64_t(size));
    // No data still gives an empty array, not null. The copy is skipped then, since memcpy must
    // not be given a null pointer even for zero bytes.
    if (size != 0)
        std::memcpy(array->Data(), bytes, size_t(size));
    return array;
}

ScriptRuntime::Class* Color32Class()
{
    ScriptRuntime::Image* image = ScriptRuntime::OpenImage(ScriptRuntime::GetDomain(), "NuvroEngine.CoreModule.dll");
    // Null when either the assembly or the class is missing, which GetPixels32 has to test before
    // it allocates.
    return image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "Color32") : nullptr;
}

ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObjectPtr self, int32_t mip)
{
    const Texture2D& texture = Scripting::GetNativeSelf<Texture2D>(self);
    // An unreadable texture raises, whereas a bad mip level or a missing color class below logs an
    // error and returns null. Since this test comes first, an unreadable texture raises even when
    // the mip level is bad too.
    if (!texture.GetIsReadable())
        Scripting::RaiseNuvroException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.",
                                       texture.GetName());
    const int mipCount = texture.FullMipChainCount();
    // Valid levels run from 0 to mipCount - 1. Passing this test also keeps the shifts below from
    // getting a negative count.
    if (mip < 0 || mip >= mipCount)
    {
        ErrorStringObject(FormatString("GetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str(), texture.GetInstanceID());
        return nullptr;
    }
    const TextureFormat format = texture.GetTextureFormat();
    // The creation flag is tested besides the format, so either sign of compression leads to the
    // block size below.
    const bool compressed = IsCompressedTextureFormat(format) || (texture.GetCreationFlags() & kTex2DCreateCrunched) != 0;
    // A crunched format is first mapped to the format it unpacks to, since that one determines the
    // block. Uncompressed pixels count as blocks of 1.
    const int block = compressed ? GetTextureFormatBlockDimension(GetUncrunchedTextureFormat(format)) : 1;
    // A side is at least one block long, because small levels still hold a whole block. A 16 x 16
    // texture with 8 x 8 blocks has 16 >> 3 = 2 at mip 3, raised to 8, so the array gets 64
    // colors. Uncompressed, a side of 4 at mip 3 shifts to 0 and the block of 1 keeps it at 1.
    const int width = std::max(texture.GetDataWidth() >> mip, block), height = std::max(texture.GetDataHeight() >> mip, block);
    ScriptRuntime::Class* color32 = Color32Class();
    if (color32 == nullptr)
    {
        ErrorString("GetPixels32 failed: the script class NuvroEngine.Color32 is not loaded");
        return nullptr;
    }
    // One factor is widened first, so the product is computed in 64 bits.
    const int64_t count = int64_t(width) * height;
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(color32, count);
    // The texture writes straight into the array's storage, so the script's Color32 must have the
    // same layout as ColorRGBA32. The count tells the texture how many colors fit.
    texture.GetPixels32(mip, static_cast<ColorRGBA32*>(array->Data()), int(count));
    return array;
}

// ---- Arrays and volumes: any creation flag asks for mip maps -------------------------------

bool Texture2DArray_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t flags)
{
    Texture2DArray* texture = NewObject<Texture2DArray>(kMemBaseObject);
    texture->ResetToDefaults();
    // The flags shrink to a yes or no here, unlike in Texture2D creation, which passes all the
    // bits on.
    const bool created = texture->Create(width, height, depth, TextureFormatOf(format), flags != 0);
    return FinishScriptCreation(self, *texture, created, format);
}

bool Texture3D_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t flags)
{
    Texture3D* texture = NewObject<Texture3D>(kMemBaseObject);
    texture->ResetToDefaults();
    const bool created = texture->InitializeStorage(width, height, depth, TextureFormatOf(format), flags != 0);
    return FinishScriptCreation(self, *texture, created, format);
}

bool Texture3D_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture3D>(self).GetIsReadable();
}

bool Texture2DArray_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Texture2DArray>(self).GetIsReadable();
}

// ---- Cube textures: square faces of the edge size ----------------------------------------

// Six faces, the full mip chain when the flags ask for one, and the given native texture.
bool Cubemap_Internal_CreateImpl(ScriptingObjectPtr self, int32_t ext, int32_t format, int32_t flags, intptr_t nativeTexture)
{
    Cubemap* texture = NewObject<Cubemap>(kMemBaseObject);
    texture->ResetToDefaults();
    // The edge size serves as both width and height. The path is that of Texture2D creation, with
    // six faces and the cube dimension.
    const bool created = texture->InitializeStorage(ext, ext, TextureFormatOf(format), uint32_t(flags), 6, -1, nativeTexture, kTexDimCUBE);
    return FinishScriptCreation(self, *texture, created, format);
}

// Any creation flag asks for mip maps.
bool CubemapArray_Internal_CreateImpl(ScriptingObjectPtr self, int32_t ext, int32_t count, int32_t format, int32_t flags)
{
    CubemapArray* texture = NewObject<CubemapArray>(kMemBaseObject);
    texture->ResetToDefaults();
    const bool created = texture->InitializeStorage(ext, ext, count, TextureFormatOf(format), flags != 0);
    return FinishScriptCreation(self, *texture, created, format);
}

bool Cubemap_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Cubemap>(self).GetIsReadable();
}

bool CubemapArray_get_isReadable(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<CubemapArray>(self).GetIsReadable();
}

} // namespace

void RegisterTextureInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(Texture3DCalls, NUVRO_TEXTURE3_D_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(Texture2DArrayCalls, NUVRO_TEXTURE2_D_ARRAY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CubemapArrayCalls, NUVRO_CUBEMAP_ARRAY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(CubemapCalls, NUVRO_CUBEMAP_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(TextureCalls, NUVRO_TEXTURE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(Texture2DCalls, NUVRO_TEXTURE2_D_CALLS);
    // The neighbouring units are registered from here as well. Without its line, a unit's script
    // calls could not be found unless something else registers them.
    RegisterImageConversionInternalCalls();
    RegisterScreenCaptureInternalCalls();
    RegisterRenderTextureInternalCalls();
    RegisterGraphicsInternalCalls();
    RegisterQualitySettingsInternalCalls();
}

void AddTextureBindingsRegistrar()
{
    // Only stores the function. The calls cannot be found until the registrar has been run.
    AddInternalCallRegistrar(&RegisterTextureInternalCalls);
}
