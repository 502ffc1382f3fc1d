/*
 * Keeps the process-wide record of device capabilities and answers questions from it. The record
 * is built with defaults on first access; once its fields are filled, FinishGraphicsCaps derives
 * the last flags and tells listeners. Format queries read one bitmask per format and may walk a
 * fallback chain supplied by the device services. The requirement check and the shader level are
 * computed from values already filled in and change nothing.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <new>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/Word.h"

namespace
{
alignas(GraphicsCaps) unsigned char s_CapsStorage[sizeof(GraphicsCaps)];
GraphicsCaps* s_Caps = nullptr;

bool HasAllBits(uint32_t caps, uint32_t bits) { return (caps & bits) == bits; }
}

GraphicsCaps::GraphicsCaps()
    : rendererString(kMemGfxDevice), vendorString(kMemGfxDevice), versionString(kMemGfxDevice), driverVersionString(kMemGfxDevice), apiName("n/a", kMemGfxDevice)
{
    // formatUsage has no initialiser in the class, so its entries would be indeterminate without
    // this loop.
    for (uint32_t& usage : formatUsage)
        usage = kDefaultFormatUsage;
}

GraphicsCaps& GetGraphicsCaps()
{
    if (s_Caps == nullptr)
        s_Caps = new (s_CapsStorage) GraphicsCaps();
    return *s_Caps;
}

void ResetGraphicsCaps()
{
    // The new record takes the same address, so references from GetGraphicsCaps stay usable but
    // now read defaults; anything a backend filled in is gone.
    if (s_Caps != nullptr)
        s_Caps->~GraphicsCaps();
    s_Caps = new (s_CapsStorage) GraphicsCaps();
}

void ReleaseGraphicsCapsStrings(GraphicsCaps& caps)
{
    caps.rendererString = core::string(kMemGfxDevice);
    caps.vendorString = core::string(kMemGfxDevice);
    caps.versionString = core::string(kMemGfxDevice);
    caps.driverVersionString = core::string(kMemGfxDevice);
    caps.apiName = core::string(kMemGfxDevice);
}

bool GraphicsCaps::IsFormatSupported(GraphicsFormat format, int usage, int mode) const
{
    // usage is a bit number, not a mask. Shifting a 32-bit value by 32 or more is undefined, hence
    // the upper limit.
    if (format < 0 || format >= kGraphicsFormatCount || usage < 0 || usage >= 32)
        return false;
    if ((formatUsage[format] & (1u << usage)) != 0)
        return true;
    if (mode == 1)
        return FindFallbackFormatWithUsage(format, usage) != 0;
    return false;
}

GraphicsFormat GraphicsCaps::FindFallbackFormatWithUsage(GraphicsFormat format, int usage) const
{
    if (format < 0 || format >= kGraphicsFormatCount || usage < 0 || usage >= 32)
        return 0;
    GfxDeviceServices& services = GetGfxDeviceServices();
    const GraphicsFormat start = format;
    GraphicsFormat current = format;
    // The chain ends when it returns to its start or a format falls back to itself; the
    // step bound keeps a malformed table from looping.
    for (int step = 0; step <= kGraphicsFormatCount; ++step)
    {
        if ((formatUsage[current] & (1u << usage)) != 0)
            return current;
        const GraphicsFormat next = services.getFallbackFormat(current);
        // The range test must come before next is used as an index. A loop that misses the start,
        // such as 5 to 6 to 7 to 6, passes these tests and ends only at the step bound.
        if (next == start || next == current || next < 0 || next >= kGraphicsFormatCount)
            return 0;
        current = next;
    }
    return 0;
}

void GraphicsCaps::InitFormatUsageFromTables(uint32_t deviceBits, const uint8_t textureFormatUsage[66], const uint8_t renderTextureFormatSupported[29])
{
    // Assignment, not OR: earlier usage bits are dropped, so anything added by hand has to come
    // after this call.
    for (uint32_t& usage : formatUsage)
        usage = deviceBits | kDefaultFormatUsage;
    GfxDeviceServices& services = GetGfxDeviceServices();
    const GraphicsFormatPair* textureTable = services.getTextureFormatTable();
    const GraphicsFormatPair* renderTable = services.getRenderTextureFormatTable();
    // Format 0 is rejected, so blank table rows leave entry 0 alone.
    auto valid = [](GraphicsFormat f) { return f > 0 && f < kGraphicsFormatCount; };
    if (textureTable != nullptr)
    {
        for (int i = 0; i < 66; ++i)
        {
            if (valid(textureTable[i].linear))
                formatUsage[textureTable[i].linear] |= textureFormatUsage[i];
            if (valid(textureTable[i].srgb))
                formatUsage[textureTable[i].srgb] |= textureFormatUsage[i];
        }
    }
    if (renderTable != nullptr)
    {
        for (int i = 0; i < 29; ++i)
        {
            if (!renderTextureFormatSupported[i])
                continue;
            if (valid(renderTable[i].linear))
                formatUsage[renderTable[i].linear] |= 1u << kUsageRender;
            // Only these rows mark both formats. With {30, 31} in row 3, format 30 gains the
            // render bit and 31 does not.
            const bool pairOfTwo = i == 0 || i == 20 || i == 26 || i == 27;
            if (pairOfTwo && valid(renderTable[i].srgb))
                formatUsage[renderTable[i].srgb] |= 1u << kUsageRender;
        }
    }
}

core::string GraphicsCaps::CheckMinimumRequirements(GfxDeviceRenderer renderer) const
{
    const char* name = rendererString.c_str();
    if (!hasLinearRendering && renderer != kGfxRendererNull && GetGfxDeviceServices().getActiveColorSpace() == 1)
        return FormatString("Your GPU (%s) or driver doesn't support linear rendering", name);
    const int version = glMajorVersion * 10 + glMinorVersion;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        if (glesLevel == 3 || glesLevel == 4)
        {
            if (version < 31)
                return FormatString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, glMajorVersion, glMinorVersion);
        }
        else if (glesLevel == 1)
        {
            if (version < 20)
                return FormatString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, glMajorVersion, glMinorVersion);
        }
        else if (glesLevel == 2)
        {
            // Zero is also below 30, so it has to be tested first to get its own message.
            if (version == 0)
                return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
            if (version < 30)
                return FormatString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, glMajorVersion, glMinorVersion);
        }
    }
    else if (renderer == kGfxRendererOpenGLCore)
    {
        if (version < 32)
            return FormatString("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, glMajorVersion, glMinorVersion);
    }
    return core::string();
}

GraphicsFormat GetDepthFormatForRenderSurface(DepthBufferFormat format)
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    const GraphicsFormat* candidates = services.getDepthFormatCandidates(format);
    // The first of three candidates that has the render usage itself wins; mode 0 keeps fallback
    // formats out. The default is returned without a caps check.
    if (candidates != nullptr)
    {
        for (int i = 0; i < 3; ++i)
            if (GetGraphicsCaps().IsFormatSupported(candidates[i], kUsageRender, 0))
                return candidates[i];
    }
    return services.getDepthFormatDefault(format);
}

int GetShaderLevel(uint32_t caps)
{
    static const int kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    int index;
    // Full feature sets are tried from the richest down. Each richer mask contains the poorer
    // ones, so the opposite order would stop too early.
    if (HasAllBits(caps, 0x13DFEB))
        index = 7;
    else if (HasAllBits(caps, 0x1FEB))
        index = 4;
    else if (HasAllBits(caps, 0xFEB))
        index = 3;
    else if (HasAllBits(caps, 0xE3))
        index = 2;
    else if (HasAllBits(caps, 0x21))
        index = 1;
    else
        index = (caps & 1) != 0 ? 0 : -1;
    if (index < 4 && HasAllBits(caps, 0x10CFEB))
        index = 5;
    if (index <= 6)
    {
        if (HasAllBits(caps, 0x131FEB))
            index = 6;
        // From here a few bits are enough to raise the level, and no step lowers it. 0x401 starts
        // at index 0, bit 10 lifts it to 3, and the result is 35; 0x24001 has bits 14 and 17
        // together and goes straight to 50.
        if (HasAllBits(caps, 0x24000))
            index = 7;
        else
        {
            if (index < 2 && (caps & (1u << 3)) != 0)
                index = 2;
            if (index < 3 && (caps & ((1u << 10) | (1u << 11))) != 0)
                index = 3;
            if (index < 4 && (caps & (1u << 12)) != 0)
                index = 4;
            if (index < 5 && (caps & ((1u << 14) | (1u << 20))) != 0)
                index = 5;
            if (index < 6 && (caps & (1u << 17)) != 0)
                index = 6;
            if (index < 7 && (caps & (1u << 18)) != 0)
                index = 7;
        }
    }
    // With no bits set the index is still -1, which would read before the table. The result is
    // then 30, above the 20 that bit 0 alone gives.
    if (index == -1)
        index = 2;
    return kLevels[index];
}

void FinishGraphicsCaps(GraphicsCaps& caps, GfxDeviceRenderer renderer)
{
    const int memoryMB = GetGfxDeviceServices().getPhysicalMemoryMB();
    if ((caps.shaderCaps & (1u << 7)) != 0 && (caps.backendFlags & (1u << 3)) != 0)
    {
        // 450 MB or more qualifies, and so does a reported size of 0. The second flag also needs
        // at least four render targets and is never set without the first.
        caps.hasDeferredFinishFirst = memoryMB > 449 || memoryMB == 0;
        caps.hasDeferredFinishSecond = caps.hasDeferredFinishFirst && caps.maxMRTs > 3;
    }
    else
    {
        caps.hasDeferredFinishFirst = false;
        caps.hasDeferredFinishSecond = false;
    }
    if (renderer == kGfxRendererMetal)
        caps.hasDeferredFinishSecond = caps.hasDeferredFinishSecond && caps.metalSupportsDeferredSecond;
    // Comes last so that callbacks see the final flags; it fires on every call, not just the
    // first.
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Invoke();
}
