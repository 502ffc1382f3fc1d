/*
 * Answers script queries about the graphics device from the global capability record and the
 * format tables. Functions that index a table check the format number first and answer false, 0 or
 * kFormatNone for one outside it. Support questions end in the record's own IsFormatSupported,
 * sometimes with more conditions on top. The two functions at the end make the queries callable
 * from scripts, one at once and one through a registrar.
 */
#include "Runtime/Shaders/Bindings/GraphicsCapsBindings.h"

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsFormatUtilityCalls.h"
#include "ScriptApi/Calls/CoreModule/SystemInfoCalls.h"

namespace
{
// Usages from 13 on need the exact test alone. The "none" render-texture format equals the count,
// 29, so it is one past the last valid number.
enum
{
    kUsageLastRender = 12,
    kUsageFirstPlain = 13,
    kRenderTextureFormatCount = 29,
    kRenderTextureFormatNone = 29,
    kExactMatch = 0,
    kAllowFallback = 1,
};

// Leaves out 0, which is kFormatNone; the sRGB and render-texture queries further down let 0
// through.
bool IsKnownGraphicsFormat(GraphicsFormat format)
{
    return format > 0 && format < kGraphicsFormatCount;
}

// True for 3, 4 and 7 to 12; 5 and 6 lie between them but are not render usages.
bool IsRenderUsage(int usage)
{
    return usage == 3 || usage == 4 || (usage >= 7 && usage <= kUsageLastRender);
}

// Script-side wrappers: the runtime passes plain values and takes script strings.
System::Ref<System::String> SystemInfo_GetGraphicsDeviceName()
{
    // The local keeps the characters alive while the view over them is copied into the script
    // string.
    const core::string name = SystemInfo::GetGraphicsDeviceName();
    return System::String::New(std::string_view(name.c_str(), name.size()));
}

} // namespace

namespace SystemInfo
{
int GetGraphicsMemorySize()
{
    const float megabytes = GetGraphicsCaps().videoMemoryMB;
    // A size beyond int32 (or not a number) is a broken record, not a huge card.
    if (!(megabytes > -2147483648.0f && megabytes < 2147483648.0f))
        return 0;
    // Converting a float outside the range of int is undefined, so this is reached only after the
    // check. The fraction is dropped: 511.9 gives 511.
    return int(megabytes);
}

core::string GetGraphicsDeviceName()
{
    return GetGraphicsCaps().rendererString;
}

int GetGraphicsShaderLevel()
{
    return GetShaderLevel(GetGraphicsCaps().shaderCaps);
}

bool SupportsImageEffects()
{
    return GetGraphicsCaps().renderTextureSupport > 0;
}

int GetMaxTextureSize()
{
    return GetGraphicsCaps().maxTextureSize;
}

bool HasRenderTextureNative(RenderTextureFormat format)
{
    if (format < 0 || format >= kRenderTextureFormatCount)
        return false;
    const GraphicsFormat graphicsFormat = GetRenderTextureFormatTable()[format].linear;
    return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kUsageRender, kExactMatch);
}

bool SupportsTextureFormatNative(TextureFormat format)
{
    if (format < 0 || format >= kTextureFormatCount)
        return false;
    const GraphicsFormat graphicsFormat = GetTextureFormatTable()[format].linear;
    if (!IsKnownGraphicsFormat(graphicsFormat))
        return false;
    const bool exactOnly = IsCompressedFormat(graphicsFormat) || IsFloatFormat(graphicsFormat);
    return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kUsageSample, exactOnly ? kExactMatch : kAllowFallback);
}

bool IsFormatSupported(GraphicsFormat format, int usage)
{
    if (!IsKnownGraphicsFormat(format))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Every branch needs this exact answer; the later ones only add conditions to it.
    const bool supported = caps.IsFormatSupported(format, usage, kExactMatch);
    if (usage >= kUsageFirstPlain)
        return supported;
    // Usage 4, for example, needs support for both 4 and 3, plus a matching render-texture format.
    if (IsRenderUsage(usage))
        return supported && caps.IsFormatSupported(format, kUsageRender, kExactMatch) && GetRenderTextureFormatFromGraphicsFormat(format) != kRenderTextureFormatNone;
    if (usage == kUsageSample || usage == kUsageLinear)
        return supported && caps.IsFormatSupported(format, kUsageSample, kExactMatch) && GetTextureFormatFromGraphicsFormat(format) != 0;
    // Usages 2, 5 and 6 end up here.
    return supported;
}
} // namespace SystemInfo

namespace GraphicsFormatUtility
{
GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB)
{
    if (format < 0 || format >= kTextureFormatCount)
        return kFormatNone;
    const GraphicsFormatPair& pair = GetTextureFormatTable()[format];
    // A format without an sRGB partner has kFormatNone in that place and answers with its linear
    // format, even when sRGB was asked for.
    return sRGB && pair.srgb != kFormatNone ? pair.srgb : pair.linear;
}

bool IsSRGBFormat(GraphicsFormat format)
{
    // The leading :: selects the global function; without it this function would call itself
    // without end.
    return format >= 0 && format < kGraphicsFormatCount && ::IsSRGBFormat(format);
}

RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format)
{
    return format >= 0 && format < kGraphicsFormatCount ? GetRenderTextureFormatFromGraphicsFormat(format) : 0;
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    // The number is passed on unchecked, so the global function has to answer false for numbers
    // outside its table.
    return ::IsCompressedTextureFormat(format);
}
} // namespace GraphicsFormatUtility

void RegisterGraphicsCapsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GraphicsFormatUtilityCalls, NUVRO_GRAPHICS_FORMAT_UTILITY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(SystemInfoCalls, NUVRO_SYSTEM_INFO_GRAPHICS_CAPS_CALLS);
}

void AddGraphicsCapsBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterGraphicsCapsInternalCalls);
}
