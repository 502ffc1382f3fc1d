#pragma once
// A native plug-in's texture update (GfxDevice::IssuePluginCustomTextureUpdate): the
// plug-in's callback and 48 bytes of parameters in one of two layouts, chosen by the first
// byte. The callback receives the address of byte 8 and sees, from there:
//   first byte 0 (events 7, then 8):   data pointer, user data (32 bits), texture id
//     (32 bits), then format, width, height and bytes per pixel (32 bits each)
//   first byte not 0 (events 9, then 10): data pointer, texture id (64 bits, the low 32
//     used), user data (32 bits), then format, width, height and bytes per pixel
// Before the first event the device fills format, width, height and bytes per pixel and
// clears the data pointer; a pointer the plug-in leaves there is uploaded as level 0 of the
// whole texture (of the width and height the record then holds) before the second event.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxPluginCustomTextureUpdateParams
{
    NativePluginRenderEventAndDataFunc callback = nullptr;
    alignas(8) uint8_t parameters[48] = {};
};

// What the plug-in sees of the first layout.
struct PluginTextureUpdateV1
{
    void* data;
    uint32_t userData;
    uint32_t textureID;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
};
static_assert(sizeof(PluginTextureUpdateV1) <= 40, "the first layout fits the record");

// What the plug-in sees of the second layout.
struct PluginTextureUpdateV2
{
    void* data;
    uint64_t textureID;
    uint32_t userData;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t bytesPerPixel;
};
static_assert(sizeof(PluginTextureUpdateV2) <= 40, "the second layout fits the record");

inline constexpr int kPluginTextureUpdateBeginV1 = 7;
inline constexpr int kPluginTextureUpdateEndV1 = 8;
inline constexpr int kPluginTextureUpdateBeginV2 = 9;
inline constexpr int kPluginTextureUpdateEndV2 = 10;
