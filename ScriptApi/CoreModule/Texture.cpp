#include "ScriptApi/CoreModule/Texture.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/GraphicsFormatUtilityCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DArrayCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture2DCalls.h"
#include "ScriptApi/Calls/CoreModule/Texture3DCalls.h"
#include "ScriptApi/Calls/CoreModule/TextureCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine
{
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;
using Experimental::Rendering::TextureCreationFlags;

namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;
using ArrayPointer = ScriptRuntime::Object*;

ScriptCall<TextureCalls::GetDataWidth> s_GetDataWidth;
ScriptCall<TextureCalls::GetDataHeight> s_GetDataHeight;
ScriptCall<TextureCalls::get_isReadable> s_TextureIsReadable;
ScriptCall<TextureCalls::get_wrapMode> s_GetWrapMode;
ScriptCall<TextureCalls::set_wrapMode> s_SetWrapMode;
ScriptCall<TextureCalls::set_filterMode> s_SetFilterMode;
ScriptCall<TextureCalls::get_texelSize_Injected> s_GetTexelSize;

ScriptCall<Texture2DCalls::Internal_CreateImpl> s_Create2D;
ScriptCall<Texture2DCalls::get_format> s_GetFormat;
ScriptCall<Texture2DCalls::get_isReadable> s_Texture2DIsReadable;
ScriptCall<Texture2DCalls::get_whiteTexture> s_GetWhiteTexture;
ScriptCall<Texture2DCalls::ApplyImpl> s_Apply;
ScriptCall<Texture2DCalls::ResizeImpl> s_Resize;
ScriptCall<Texture2DCalls::ResizeWithFormatImpl> s_ResizeWithFormat;
ScriptCall<Texture2DCalls::SetPixelImpl_Injected> s_SetPixel;
ScriptCall<Texture2DCalls::GetPixelImpl_Injected> s_GetPixel;
ScriptCall<Texture2DCalls::GetPixelBilinearImpl_Injected> s_GetPixelBilinear;
ScriptCall<Texture2DCalls::ReadPixelsImpl_Injected> s_ReadPixels;
ScriptCall<Texture2DCalls::GetRawTextureData> s_GetRawTextureData;
ScriptCall<Texture2DCalls::GetPixels32> s_GetPixels32;

ScriptCall<Texture2DArrayCalls::Internal_CreateImpl> s_CreateArray;
ScriptCall<Texture2DArrayCalls::get_isReadable> s_ArrayIsReadable;
ScriptCall<Texture3DCalls::Internal_CreateImpl> s_Create3D;
ScriptCall<Texture3DCalls::get_isReadable> s_VolumeIsReadable;

ScriptCall<GraphicsFormatUtilityCalls::GetGraphicsFormat_Native_TextureFormat> s_GetGraphicsFormat;
ScriptCall<GraphicsFormatUtilityCalls::IsCompressedTextureFormat> s_IsCompressedTextureFormat;
ScriptCall<GraphicsFormatUtilityCalls::IsSRGBFormat> s_IsSRGBFormat;
ScriptCall<GraphicsFormatUtilityCalls::GetRenderTextureFormat> s_GetRenderTextureFormat;

// Formats are named by their number: the engine's own tables name them.
std::string FormatName(const char* kind, int32_t value)
{
    return std::string(kind) + " " + std::to_string(value);
}

void LogWithContext(LogType type, const std::string& message, Texture* context)
{
    DebugLogHandler::Internal_Log(type, System::String::New(message), Ref<Object>(context));
}

void RaiseCreationFailure(const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroException>(), message).Get());
}

constexpr const char* kCreationFailed = "Failed to create texture because of invalid parameters.";
constexpr const char* kArrayCreationFailed = "Failed to create 2D array texture because of invalid parameters.";

constexpr int32_t kExtraCreationFlag = 0x40;
} // namespace

// ---- GraphicsFormatUtility ------------------------------------------------------------

GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(TextureFormat format, bool isSRGB)
{
    return static_cast<GraphicsFormat>(s_GetGraphicsFormat(static_cast<int32_t>(format), isSRGB));
}

bool GraphicsFormatUtility::IsSRGBFormat(GraphicsFormat format)
{
    return s_IsSRGBFormat(static_cast<int32_t>(format));
}

RenderTextureFormat GraphicsFormatUtility::GetRenderTextureFormat(GraphicsFormat format)
{
    return static_cast<RenderTextureFormat>(s_GetRenderTextureFormat(static_cast<int32_t>(format)));
}

bool GraphicsFormatUtility::IsCompressedFormat(TextureFormat format)
{
    return s_IsCompressedTextureFormat(static_cast<int32_t>(format));
}

// ---- Texture --------------------------------------------------------------------------

int32_t Texture::width()
{
    return s_GetDataWidth(this);
}

int32_t Texture::height()
{
    return s_GetDataHeight(this);
}

void Texture::set_width(int32_t)
{
    ScriptRuntime::RaiseCorlibException("System", "NotImplementedException", "The method or operation is not implemented.");
}

void Texture::set_height(int32_t)
{
    ScriptRuntime::RaiseCorlibException("System", "NotImplementedException", "The method or operation is not implemented.");
}

bool Texture::isReadable()
{
    return s_TextureIsReadable(this);
}

TextureWrapMode Texture::wrapMode()
{
    return static_cast<TextureWrapMode>(s_GetWrapMode(this));
}

void Texture::set_wrapMode(TextureWrapMode mode)
{
    s_SetWrapMode(this, static_cast<int32_t>(mode));
}

void Texture::set_filterMode(FilterMode mode)
{
    s_SetFilterMode(this, static_cast<int32_t>(mode));
}

Vector2 Texture::texelSize()
{
    Vector2 size{};
    s_GetTexelSize(this, AsEngine<Vector2f>(&size));
    return size;
}

bool Texture::ValidateFormat(TextureFormat format)
{
    const int32_t value = static_cast<int32_t>(format);
    if (SystemInfo::SupportsTextureFormat(format))
        return true;
    if (GraphicsFormatUtility::IsCompressedFormat(format))
    {
        LogWithContext(LogType::Warning, "'" + FormatName("TextureFormat", value) + "' is not supported on this platform. Decompressing texture. Use a texture format supported by the platform to avoid this.", this);
        return true;
    }
    LogWithContext(LogType::Error, "Texture creation failed. '" + FormatName("TextureFormat", value) + "' is not supported on this platform.", this);
    return false;
}

bool Texture::ValidateFormat(GraphicsFormat format, FormatUsage usage)
{
    if (SystemInfo::IsFormatSupported(static_cast<int32_t>(format), static_cast<int32_t>(usage)))
        return true;
    LogWithContext(LogType::Error, "Texture creation failed. '" + FormatName("GraphicsFormat", int32_t(format)) + "' is not supported for " + FormatName("FormatUsage", int32_t(usage)) + " usage on this platform.", this);
    return false;
}

bool Texture::ValidateFormat(RenderTextureFormat format)
{
    if (SystemInfo::SupportsRenderTextureFormat(format))
        return true;
    LogWithContext(LogType::Error, "RenderTexture creation failed. '" + FormatName("RenderTextureFormat", int32_t(format)) + "' is not supported on this platform.", this);
    return false;
}

Ref<System::Exception> Texture::CreateNonReadableException(Texture* texture)
{
    const Ref<System::String> name = texture->name();
    const std::string text = System::String::Utf8Of(name);
    return ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroException>(),
                                          "Texture '" + text + "' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.");
}

bool Texture::NeedsExtraCreationFlag(TextureFormat)
{
    return false;
}

TextureCreationFlags Texture::CreationFlagsFor(TextureFormat format, bool mipChain)
{
    int32_t flags = static_cast<int32_t>(mipChain ? TextureCreationFlags::MipChain : TextureCreationFlags::None);
    if (NeedsExtraCreationFlag(format))
        flags |= kExtraCreationFlag;
    return static_cast<TextureCreationFlags>(flags);
}

// ---- Texture2D ------------------------------------------------------------------------

void Texture2D::ctor(int32_t width, int32_t height)
{
    Create(width, height, TextureFormat::RGBA32, true, false, 0);
}

void Texture2D::ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain)
{
    Create(width, height, format, mipChain, false, 0);
}

void Texture2D::Create(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear, intptr_t nativeTexture)
{
    if (!ValidateFormat(format))
        return;
    const GraphicsFormat graphicsFormat = GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
    if (!s_Create2D(this, width, height, static_cast<int32_t>(graphicsFormat), static_cast<int32_t>(CreationFlagsFor(format, mipChain)), nativeTexture))
        RaiseCreationFailure(kCreationFailed);
}

void Texture2D::CheckReadable()
{
    if (!isReadable())
        ScriptRuntime::Raise(CreateNonReadableException(this).Get());
}

Ref<Texture2D> Texture2D::whiteTexture()
{
    return Ref<Texture2D>(static_cast<Texture2D*>(s_GetWhiteTexture()));
}

bool Texture2D::isReadable()
{
    return s_Texture2DIsReadable(this);
}

TextureFormat Texture2D::format()
{
    return static_cast<TextureFormat>(s_GetFormat(this));
}

Ref<ScriptRuntime::Array<uint8_t>> Texture2D::GetRawTextureData()
{
    return Ref<ScriptRuntime::Array<uint8_t>>(static_cast<ScriptRuntime::Array<uint8_t>*>(s_GetRawTextureData(this)));
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    CheckReadable();
    s_SetPixel(this, 0, x, y, AsEngine<ColorRGBAf>(&color));
}

Color Texture2D::GetPixel(int32_t x, int32_t y)
{
    CheckReadable();
    Color color{};
    s_GetPixel(this, 0, x, y, AsEngine<ColorRGBAf>(&color));
    return color;
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    CheckReadable();
    Color color{};
    s_GetPixelBilinear(this, 0, u, v, AsEngine<ColorRGBAf>(&color));
    return color;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    CheckReadable();
    s_Apply(this, updateMipmaps, makeNoLongerReadable);
}

bool Texture2D::Resize(int32_t width, int32_t height)
{
    CheckReadable();
    return s_Resize(this, width, height);
}

bool Texture2D::Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap)
{
    CheckReadable();
    return s_ResizeWithFormat(this, width, height, static_cast<int32_t>(format), hasMipMap);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    CheckReadable();
    s_ReadPixels(this, AsEngine<Rectf>(&source), destX, destY, recalculateMipMaps);
}

Ref<ScriptRuntime::Array<Color32>> Texture2D::GetPixels32(int32_t mipLevel)
{
    return Ref<ScriptRuntime::Array<Color32>>(static_cast<ScriptRuntime::Array<Color32>*>(s_GetPixels32(this, mipLevel)));
}

// ---- Texture2DArray -------------------------------------------------------------------

void Texture2DArray::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    Create(width, height, depth, format, flags);
}

void Texture2DArray::ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear)
{
    if (!ValidateFormat(format))
        return;
    Create(width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), CreationFlagsFor(format, mipChain));
}

void Texture2DArray::Create(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!s_CreateArray(this, width, height, depth, static_cast<int32_t>(format), static_cast<int32_t>(flags)))
        RaiseCreationFailure(kArrayCreationFailed);
}

bool Texture2DArray::isReadable()
{
    return s_ArrayIsReadable(this);
}

// ---- Texture3D ------------------------------------------------------------------------

void Texture3D::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    Create(width, height, depth, format, flags);
}

void Texture3D::ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
{
    if (!ValidateFormat(format))
        return;
    Create(width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, false), CreationFlagsFor(format, mipChain));
}

void Texture3D::Create(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!s_Create3D(this, width, height, depth, static_cast<int32_t>(format), static_cast<int32_t>(flags)))
        RaiseCreationFailure(kCreationFailed);
}

bool Texture3D::isReadable()
{
    return s_VolumeIsReadable(this);
}
} // namespace NuvroEngine

using NuvroEngine::FilterMode;
using NuvroEngine::FormatUsage;
using NuvroEngine::GraphicsFormat;
using NuvroEngine::GraphicsFormatUtility;
using NuvroEngine::RenderTextureFormat;
using NuvroEngine::Texture2D;
using NuvroEngine::Texture2DArray;
using NuvroEngine::Texture3D;
using NuvroEngine::Texture;
using NuvroEngine::TextureCreationFlags;
using NuvroEngine::TextureFormat;
using NuvroEngine::TextureWrapMode;

#define NUVRO_TEXTURE_ENUM(Type, nameSpace, name) NUVRO_SCRIPT_STRUCT(Type, "NuvroEngine.CoreModule.dll", nameSpace, name) {}
NUVRO_TEXTURE_ENUM(TextureFormat, "NuvroEngine", "TextureFormat")
NUVRO_TEXTURE_ENUM(RenderTextureFormat, "NuvroEngine", "RenderTextureFormat")
NUVRO_TEXTURE_ENUM(TextureWrapMode, "NuvroEngine", "TextureWrapMode")
NUVRO_TEXTURE_ENUM(FilterMode, "NuvroEngine", "FilterMode")
NUVRO_TEXTURE_ENUM(GraphicsFormat, "NuvroEngine.Experimental.Rendering", "GraphicsFormat")
NUVRO_TEXTURE_ENUM(TextureCreationFlags, "NuvroEngine.Experimental.Rendering", "TextureCreationFlags")
NUVRO_TEXTURE_ENUM(FormatUsage, "NuvroEngine.Experimental.Rendering", "FormatUsage")
#undef NUVRO_TEXTURE_ENUM

NUVRO_SCRIPT_CLASS(GraphicsFormatUtility, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", "GraphicsFormatUtility") {}
NUVRO_SCRIPT_CLASS(Texture, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Texture")
{
    c.Method("get_width", &Texture::width).Virtual();
    c.Method("get_height", &Texture::height).Virtual();
}
NUVRO_SCRIPT_CLASS(Texture2D, Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Texture2D")
{
    c.Method("Apply", static_cast<void (Texture2D::*)(bool, bool)>(&Texture2D::Apply));
}
NUVRO_SCRIPT_CLASS(Texture2DArray, Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Texture2DArray") {}
NUVRO_SCRIPT_CLASS(Texture3D, Texture, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Texture3D") {}
