/*
 * Moves sampler settings between their stored record and the device. The type tree, the stream
 * read and the stream write go through the same six values in the same order, while the checked
 * read looks fields up by name and takes older data too. ApplyTextureSettings builds a separate
 * sampler description from the stored values, the device's capabilities and the global anisotropy
 * limits, so a fallback for one device does not change what is saved. CheckFilterSupport does
 * change the stored filter mode.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// The anisotropy level and mip bias stay as read: the level is limited when it is sent, so a
// stored 0 or 40 survives a save.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapU = std::clamp(m_WrapU, 0, 3);
    m_WrapV = std::clamp(m_WrapV, 0, 3);
    m_WrapW = std::clamp(m_WrapW, 0, 3);
}

// The order and types here must match TransferFastRead and TransferWrite, which put no names in
// the data: a field moved in one alone shifts the values that follow.
void GLTextureSettings::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    transfer.BeginField(name, "GLTextureSettings", this, metaFlags);
    transfer.SetVersion(2);
    transfer.TransferBasic("m_FilterMode", "int", &m_FilterMode, 4);
    transfer.TransferBasic("m_Aniso", "int", &m_Aniso, 4);
    transfer.TransferBasic("m_MipBias", "float", &m_MipBias, 4);
    transfer.TransferBasic("m_WrapU", "int", &m_WrapU, 4);
    transfer.TransferBasic("m_WrapV", "int", &m_WrapV, 4);
    transfer.TransferBasic("m_WrapW", "int", &m_WrapW, 4);
    transfer.EndField();
}

void GLTextureSettings::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "GLTextureSettings", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    transfer.TransferBasic(m_FilterMode, "m_FilterMode", "int");
    transfer.TransferBasic(m_Aniso, "m_Aniso", "int");
    transfer.TransferBasic(m_MipBias, "m_MipBias", "float");
    if (transfer.IsStoredVersionAtMost(1))
    {
        // Starts from the current mode so that the three copies below get a defined value even if
        // the read sets nothing.
        int32_t wrap = m_WrapU;
        transfer.TransferBasic(wrap, "m_WrapMode", "int");
        m_WrapU = m_WrapV = m_WrapW = wrap;
    }
    else
    {
        transfer.TransferBasic(m_WrapU, "m_WrapU", "int");
        transfer.TransferBasic(m_WrapV, "m_WrapV", "int");
        transfer.TransferBasic(m_WrapW, "m_WrapW", "int");
    }
    transfer.EndField();
}

// Takes 24 bytes in order and checks no version or range, so the data must be in the current
// layout. CheckConsistency is a separate step.
void GLTextureSettings::TransferFastRead(StreamReadTransfer& transfer)
{
    m_FilterMode = transfer.Read<int32_t>();
    m_Aniso = transfer.Read<int32_t>();
    m_MipBias = transfer.Read<float>();
    m_WrapU = transfer.Read<int32_t>();
    m_WrapV = transfer.Read<int32_t>();
    m_WrapW = transfer.Read<int32_t>();
}

void GLTextureSettings::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.Write<int32_t>(m_FilterMode);
    transfer.Write<int32_t>(m_Aniso);
    transfer.Write<float>(m_MipBias);
    transfer.Write<int32_t>(m_WrapU);
    transfer.Write<int32_t>(m_WrapV);
    transfer.Write<int32_t>(m_WrapW);
}

namespace
{
int s_UserMinAniso = 1;
int s_UserMaxAniso = 16;
}

void SetUserAnisoLimits(int minimum, int maximum)
{
    // Bad limits are reported and kept: Apply raises a level to the minimum first.
    if (minimum < 1)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
}

void GetUserAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}

void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, TextureDimension dimension, bool hasMipMaps)
{
    // Passing false here means no clamp fallback for sizes: a caller with a non-power-of-two 2D
    // texture needs the full form.
    ApplyTextureSettings(settings, texture, dimension, hasMipMaps, false, nullptr);
}

void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, TextureDimension dimension, bool hasMipMaps, bool nonPowerOfTwo,
                          GfxDevice* device, int colorSpace, int shadowSamplingMode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureSamplerSettings sampler;
    int32_t* wraps[3] = {&sampler.wrapU, &sampler.wrapV, &sampler.wrapW};
    // Clamped again because a record may arrive without CheckConsistency: a stored 7 becomes 3,
    // mirror-once, and can then take the fallback below.
    sampler.wrapU = std::clamp(settings.m_WrapU, 0, 3);
    sampler.wrapV = std::clamp(settings.m_WrapV, 0, 3);
    sampler.wrapW = std::clamp(settings.m_WrapW, 0, 3);
    // Repeat needs full non-power-of-two support on 2D textures.
    if (nonPowerOfTwo && dimension == kTexDim2D && caps.npotSupport < 2)
        sampler.wrapU = sampler.wrapV = sampler.wrapW = kTexWrapClamp;
    // Comes after the clamp fallback, so a texture already forced to clamp gives no warning. One
    // warning covers the three axes.
    if (!caps.hasMirrorOnceWrap && (sampler.wrapU == kTexWrapMirrorOnce || sampler.wrapV == kTexWrapMirrorOnce || sampler.wrapW == kTexWrapMirrorOnce))
    {
        WarningString("Using mirror once texture wrap mode which is not supported by the platform. Using mirror wrap mode instead, check "
                      "SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int32_t* wrap : wraps)
            if (*wrap == kTexWrapMirrorOnce)
                *wrap = kTexWrapMirror;
    }
    sampler.filterMode = settings.m_FilterMode;
    if (sampler.filterMode == kTexFilterTrilinear && !hasMipMaps)
        sampler.filterMode = kTexFilterBilinear;
    // The first test keeps level 0 at 1 even when the minimum is higher: with limits 9 to 16,
    // level 0 sends 1, level 2 sends 9 and level 20 sends 16.
    if (settings.m_Aniso == 0 || settings.m_FilterMode == kTexFilterNearest)
        sampler.anisoLevel = 1;
    else if (settings.m_Aniso < s_UserMinAniso)
        sampler.anisoLevel = s_UserMinAniso;
    else
        sampler.anisoLevel = std::min(settings.m_Aniso, s_UserMaxAniso);
    sampler.mipBias = settings.m_MipBias;
    sampler.hasMipMaps = hasMipMaps;
    sampler.colorSpace = colorSpace;
    sampler.shadowSamplingMode = shadowSamplingMode;
    if (device == nullptr && HasGfxDevice())
        device = &GetGfxDevice();
    if (device != nullptr)
        device->SetTextureParams(texture, dimension, sampler);
}

bool GLTextureSettings::CheckFilterSupport(TextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device may sample another format in place of this one, so linear filtering is asked of
    // the format it would really use.
    const GraphicsFormat sampled = caps.FindFallbackFormatWithUsage(GetGraphicsFormat(format, false), kUsageSample);
    if (caps.IsFormatSupported(sampled, kUsageLinear, 0))
        return true;
    m_FilterMode = kTexFilterNearest;
    return false;
}
