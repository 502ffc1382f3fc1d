#pragma once
// The sampler settings every texture carries, serialized as "GLTextureSettings"
// (version 2): m_FilterMode, m_Aniso, m_MipBias, m_WrapU, m_WrapV, m_WrapW, each a 4-byte
// value ("int", the bias "float"), without alignment inside the record. Data of version 1
// or lower holds one m_WrapMode for all three wrap modes.

#include <cstdint>

class GfxDevice;

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialization/TransferFwd.h"

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3,
};

struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapU = kTexWrapRepeat;
    int32_t m_WrapV = kTexWrapRepeat;
    int32_t m_WrapW = kTexWrapRepeat;

    // Filter mode into 0-2, wrap modes into 0-3.
    void CheckConsistency();
    // Point filtering when the device cannot filter the format; whether it can.
    bool CheckFilterSupport(TextureFormat format);

    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;

    bool operator==(const GLTextureSettings& other) const = default;
};

// The value-type forms the shared field lists (FieldTransfer.h) call.
inline void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, GLTextureSettings& settings, uint32_t metaFlags)
{
    settings.TransferTypeTree(transfer, name, metaFlags);
}
inline void TransferWrite(StreamWriteTransfer& transfer, GLTextureSettings& settings) { settings.TransferWrite(transfer); }
inline void TransferFastRead(StreamReadTransfer& transfer, GLTextureSettings& settings) { settings.TransferFastRead(transfer); }
inline void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, GLTextureSettings& settings) { settings.TransferCheckedRead(transfer, name); }

// Whether a transfer's options leave image data alone (bit 0x1000000 clear).
inline constexpr int kTransferKeepsImageDataOption = 0x1000000;
inline bool IsImageDataKeptByOptions(int options) { return (options & kTransferKeepsImageDataOption) == 0; }

// The global anisotropy limits every texture's level is clamped to (normally 1 to 16;
// limits outside that are reported and stored as given).
void SetUserAnisoLimits(int minimum, int maximum);
void GetUserAnisoLimits(int& minimum, int& maximum);
// Sends the settings to the device: wraps clamped to 0-3, trilinear without mipmaps
// becomes bilinear, the aniso level 1 for point filtering or level 0, else clamped to
// the global limits.
void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, TextureDimension dimension, bool hasMipMaps);
// The full form: a 2D non-power-of-two texture on a device without full support samples
// clamped; mirror-once becomes mirror (with a warning) where the device lacks it. A null
// device means the main-thread one. The colour space (the texture's when rendering in
// linear, else 0) and the shadow sampling mode go to the device as given.
void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, TextureDimension dimension, bool hasMipMaps, bool nonPowerOfTwo,
                          GfxDevice* device, int colorSpace = 0, int shadowSamplingMode = 2);
