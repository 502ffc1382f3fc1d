/*
 * Implements the shared half of a texture object: its device id, its sampler settings, and the
 * ways its pixels reach the device or are dropped from it. Setters store a value and push it
 * through ApplySettings, while the static controls walk the live textures and re-apply or reload
 * them. Streamed pixels take a two-step path: StartAsyncUpload queues a read and keeps its ticket,
 * then UploadFromAsyncLoad waits for that ticket and reports whether the read failed. The reading
 * thread answers through an atomic flag per texture and one semaphore shared between textures. The
 * id map, that semaphore and the upload functions live between InitializeClass and CleanupClass,
 * so code that uses them checks for null first.
 */
#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/File/StreamDataPath.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Texture::s_Type;

namespace
{
// Main-thread state: the id map, the master limit and the aniso mode.
std::map<uint32_t, Texture*>* s_TextureIDMap = nullptr;
int s_MasterTextureLimit = 0;
int s_AnisoFilteringMode = 1;
constexpr int kForcedMinimumAniso = 9;
constexpr int kMaximumAniso = 16;
// One semaphore serves the uploads of every texture, so a wake-up alone doesn't say whose read has
// ended; a waiter has to look at its own m_UploadDone again.
Semaphore* s_UploadCompletion = nullptr;
// With the default null functions, StartAsyncUpload returns false and IsAsyncUploadIdle returns
// true, so nothing waits on a missing upload manager.
Texture::AsyncUploadFunctions s_AsyncUpload;

bool IsLinearProject() { return GetGfxDeviceServices().getActiveColorSpace() == 1; }

void CollectTextures(dynamic_array<Object*>& textures, bool sorted)
{
    Object::FindAllDerivedObjects(Texture::GetTypeStatic(), textures, sorted);
}
}

Texture::Texture(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_StreamData()
{
    // Without a device the id stays at its default, and CleanupBeforeDestroy tests IsValid before
    // it hands an id back.
    if (HasGfxDevice())
        m_TextureID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture() = default;

void Texture::InitializeClass()
{
    // The null checks let this run again without leaking or replacing a map that is already
    // filled.
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = NuvroNew<std::map<uint32_t, Texture*>>(kMemTexture);
    if (s_UploadCompletion == nullptr)
        s_UploadCompletion = NuvroNew<Semaphore>(kMemTexture);
    // Streamed data goes through the process's asynchronous upload manager, when one is set.
    InstallTextureAsyncUpload();
}

void Texture::CleanupClass()
{
    NuvroDelete(s_TextureIDMap, kMemTexture);
    // Null pointers turn the mapping functions into no-ops and make FindTextureByID return null,
    // so textures destroyed after this point can still call them. The settings below return to
    // their start values for a later InitializeClass.
    s_TextureIDMap = nullptr;
    NuvroDelete(s_UploadCompletion, kMemTexture);
    s_UploadCompletion = nullptr;
    s_MasterTextureLimit = 0;
    s_AnisoFilteringMode = 1;
    s_AsyncUpload = AsyncUploadFunctions();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (s_TextureIDMap == nullptr)
        return nullptr;
    auto found = s_TextureIDMap->find(id.m_ID);
    return found != s_TextureIDMap->end() ? found->second : nullptr;
}

void Texture::AddTextureIDMapping(TextureID id, Texture* texture)
{
    if (s_TextureIDMap != nullptr)
        s_TextureIDMap->emplace(id.m_ID, texture);
}

void Texture::RemoveTextureIDMapping(TextureID id)
{
    if (s_TextureIDMap != nullptr)
        s_TextureIDMap->erase(id.m_ID);
}

void Texture::CleanupBeforeDestroy()
{
    // The upload is told to forget the texture first, while the ticket still names it; otherwise
    // the reading thread could call OnAsyncUploadDone on a destroyed object.
    if (!IsAsyncUploadIdle() && s_AsyncUpload.forget != nullptr)
        s_AsyncUpload.forget(*this, m_PendingTicket);
    m_PendingTicket = AsyncUploadTicket();
    // The mapping goes before the id is freed and reset: the erase needs the old id, and a freed
    // id must not still lead to this texture.
    RemoveTextureIDMapping(m_TextureID);
    if (m_TextureID.IsValid() && HasGfxDevice())
        GetGfxDevice().FreeTextureID(m_TextureID);
    m_TextureID = TextureID();
    NamedObject::CleanupBeforeDestroy();
}

void Texture::CheckConsistency() { m_TextureSettings.CheckConsistency(); }

void Texture::ResetToDefaults()
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // The comparison needs the old name, so the device is told before the base class stores the
    // new one. An unchanged name costs no device call.
    if (m_TextureID.IsValid() && std::strcmp(name, GetName()) != 0 && HasGfxDevice())
        GetGfxDevice().SetTextureName(m_TextureID, name);
    NamedObject::SetName(name);
}

// The int takes 4 bytes and the bool 1, and Align pads the bool to the next 4-byte boundary, 8
// bytes in all. ReadFromStream and BuildTypeTree repeat the same order and alignment; a field
// added to one has to be added to the others at the same place.
void Texture::WriteToStream(StreamWriteTransfer& transfer)
{
    NamedObject::WriteToStream(transfer);
    transfer.Write<int32_t>(m_ForcedFallbackFormat);
    transfer.Write<uint8_t>(m_DownscaleFallback ? 1 : 0);
    transfer.Align();
}

void Texture::ReadFromStream(StreamReadTransfer& transfer)
{
    NamedObject::ReadFromStream(transfer);
    m_ForcedFallbackFormat = transfer.Read<int32_t>();
    m_DownscaleFallback = transfer.Read<uint8_t>() != 0;
    transfer.Align();
}

void Texture::BuildTypeTree(TypeTreeTransfer& transfer)
{
    NamedObject::BuildTypeTree(transfer);
    transfer.TransferBasic("m_ForcedFallbackFormat", "int", &m_ForcedFallbackFormat, 4);
    transfer.TransferBasic("m_DownscaleFallback", "bool", &m_DownscaleFallback, 1);
    transfer.Align();
}

void Texture::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    NamedObject::ReadWithTypeTree(transfer);
    transfer.TransferBasic(m_ForcedFallbackFormat, "m_ForcedFallbackFormat", "int");
    TransferCheckedBool(transfer, m_DownscaleFallback, "m_DownscaleFallback");
}

void Texture::ApplySettings()
{
    ApplyTextureSettings(m_TextureSettings, m_TextureID, GetDimension(), HasMipMap(), false, nullptr, GetSamplerColorSpace(), GetShadowSamplingMode());
}

int Texture::GetSamplerColorSpace() const { return IsLinearProject() ? m_ColorSpace : 0; }

void Texture::Release()
{
    // The count starts at 0, so the first Retain makes it 1 and the matching Release destroys the
    // texture. Callers must not touch the texture after giving up their reference.
    if (--m_UsageCount == 0)
        Object::DestroyPersistentAware(this);
}

void* Texture::GetNativeTexturePtr() const { return HasGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TextureID) : nullptr; }

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    GLTextureSettings& s = m_TextureSettings;
    // All three axes are compared because they can differ from one another; GetWrapMode reports
    // only U and would miss a change in V or W.
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    // Normalizing before the comparison makes 1 and 3 the same setting, and 0 and -1 likewise, so
    // switching between such values doesn't re-apply anything.
    const int normalized = colorSpace > 0 ? 1 : 0;
    if (m_ColorSpace == normalized)
        return;
    m_ColorSpace = normalized;
    ApplySettings();
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_MasterTextureLimit)
        return;
    // The limit is stored before any reload, so an upload that asks GetMasterTextureLimit sees the
    // new value. Without reloadTextures, textures already on the device stay as they are.
    s_MasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Object*> all(kMemTempAlloc);
    CollectTextures(all, false);
    // Unloading and uploading are separate passes so that the fence can stand between them. The
    // list keeps exactly the textures that were unloaded; those without mips or unable to upload
    // again are left alone.
    dynamic_array<Texture*> reloaded(kMemTempAlloc);
    for (Object* object : all)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (texture->HasMipMap() && texture->CanReupload())
        {
            texture->UnloadFromGfxDevice(false);
            reloaded.push_back(texture);
        }
    }
    // Every unload reaches the device before the first upload.
    if (HasGfxDevice())
        GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
    for (Texture* texture : reloaded)
        texture->UploadToGfxDevice();
}

int Texture::GetMasterTextureLimit() { return s_MasterTextureLimit; }

void Texture::SetAnisoFilteringMode(int mode, bool force)
{
    // With force, an unchanged mode still sets the limits and re-applies the settings of every
    // texture found.
    if (mode == s_AnisoFilteringMode && !force)
        return;
    s_AnisoFilteringMode = mode;
    // Mode 0 pins the limits to 1 and 1, mode 2 raises the minimum to 9 with a maximum of 16, and
    // other values give 1 to 16. The limits are set before the loop because they take effect on a
    // texture when its settings are applied again.
    if (mode == 0)
        SetUserAnisoLimits(1, 1);
    else if (mode == 2)
        SetUserAnisoLimits(kForcedMinimumAniso, kMaximumAniso);
    else
        SetUserAnisoLimits(1, kMaximumAniso);
    dynamic_array<Object*> all(kMemTempAlloc);
    CollectTextures(all, false);
    for (Object* object : all)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisoFilteringMode() { return s_AnisoFilteringMode; }

namespace
{
void (*s_AllTexturesReloaded)() = nullptr;
} // namespace

void Texture::SetAllTexturesReloadedCallback(void (*callback)()) { s_AllTexturesReloaded = callback; }

void Texture::ReloadAllTextures(bool unload, bool upload, bool forceUnloadAll)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Ids are collected instead of pointers, and each is looked up again at its turn, so a texture
    // that disappears while another one reloads is skipped rather than reached through a dangling
    // pointer.
    Object::FindAllDerivedObjectIDs(Texture::GetTypeStatic(), ids, true);
    for (int32_t id : ids)
    {
        Object* object = Object::FindOrLoad(id, false);
        if (object == nullptr || !object->Is<Texture>())
            continue;
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (upload)
            texture->UploadToGfxDevice();
    }
    if (s_AllTexturesReloaded != nullptr)
        s_AllTexturesReloaded();
}

void Texture::SetAsyncUploadFunctions(const AsyncUploadFunctions& functions)
{
    s_AsyncUpload = functions;
}

bool Texture::StartAsyncUpload(int mipsToSkip, int flags)
{
    if (m_StreamData.path.empty() || s_AsyncUpload.queue == nullptr)
        return false;
    // A texture that still has an upload in flight lets that one go first.
    if (!IsAsyncUploadIdle() && s_AsyncUpload.wait != nullptr)
        s_AsyncUpload.wait(m_PendingTicket);
    // The flag is reset before the request is queued, because the reading thread may finish before
    // queue returns; a later reset would wipe out its result. Clearing the ticket as well keeps
    // the previous upload's ticket from passing for the new one.
    m_UploadDone.store(kUploadReadPending, std::memory_order_release);
    m_PendingTicket = AsyncUploadTicket();
    return s_AsyncUpload.queue(*this, mipsToSkip, flags, m_PendingTicket);
}

bool Texture::IsAsyncUploadIdle() const
{
    return m_PendingTicket.IsNull() || s_AsyncUpload.isFinished == nullptr || s_AsyncUpload.isFinished(m_PendingTicket);
}

uint32_t Texture::GetPackedUploadSettings() const
{
    const GLTextureSettings& s = m_TextureSettings;
    // Bits from the lowest: mip count 8, aniso 6, dimension 4, usage mode 4, filter 3, then 2 each
    // for wrap U, V and W, ending at bit 30. Each value is masked so that a large one can't spill
    // into its neighbour. Ten mips with aniso 1 and zeros elsewhere give 10 + 256 = 266.
    return (uint32_t(CountMipmaps()) & 0xFF) | ((uint32_t(s.m_Aniso) & 0x3F) << 8) | ((uint32_t(GetDimension()) & 0xF) << 14) |
           ((uint32_t(m_LightmapFormat) & 0xF) << 18) | ((uint32_t(s.m_FilterMode) & 0x7) << 22) | ((uint32_t(s.m_WrapU) & 0x3) << 25) |
           ((uint32_t(s.m_WrapV) & 0x3) << 27) | ((uint32_t(s.m_WrapW) & 0x3) << 29);
}

void Texture::FillAsyncUploadRequest(TextureUploadRequest& request, int mipsToSkip, bool notifyTexture)
{
    request.name = GetName();
    request.width = GetDataWidth();
    request.height = GetDataHeight();
    request.settings = GetPackedUploadSettings();
    request.skippedMips = mipsToSkip;
    request.texture = notifyTexture ? this : nullptr;
    request.path = GetResolvedStreamDataPath();
    request.fileOffset = m_StreamData.offset;
    // The concrete class comes last, so it can add to or replace what was filled in above.
    FillAsyncUploadDesc(request);
}

void Texture::OnAsyncUploadDone(bool success)
{
    // The release store pairs with the acquire loads in UploadFromAsyncLoad, and it precedes the
    // signal so that a woken waiter finds the result.
    m_UploadDone.store(success ? kUploadReadDone : kUploadReadFailed, std::memory_order_release);
    if (s_UploadCompletion != nullptr)
        s_UploadCompletion->Signal();
}

bool Texture::UploadFromAsyncLoad()
{
    if (m_StreamData.path.empty())
        return false;
    AddTextureIDMapping(m_TextureID, this);
    if (m_PendingTicket.IsNull())
    {
        ErrorStringObject("No texture data available. Please mark the texture readable or don't instantiate it.", GetInstanceID());
        return false;
    }
    // The upload runs to its end here: there is no render thread to hand it to.
    if (!IsAsyncUploadIdle() && s_AsyncUpload.wait != nullptr)
        s_AsyncUpload.wait(m_PendingTicket);
    // The flag is tested again after each wake-up since the signal may belong to another texture.
    // The idle test ends the loop for an upload that finishes without setting the flag; such an
    // upload counts as a success below.
    while (m_UploadDone.load(std::memory_order_acquire) == kUploadReadPending && s_UploadCompletion != nullptr && !IsAsyncUploadIdle())
        s_UploadCompletion->Wait();
    // A failed read or preparation leaves the device texture as it was.
    return m_UploadDone.load(std::memory_order_acquire) != kUploadReadFailed;
}

bool Texture::TryReloadFromDisk(const void* cpuData, bool isReadable)
{
    if (cpuData != nullptr || isReadable)
        return false;
    // Reading the object again overwrites the sampler settings with the stored ones, so values
    // changed at run time are saved around the read and then applied.
    const GLTextureSettings saved = m_TextureSettings;
    if (IsPersistent())
        GetPersistentManager().ReadObject(GetInstanceID());
    m_TextureSettings = saved;
    ApplySettings();
    return true;
}

bool Texture::CanReloadFromDisk() const
{
    return IsPersistent() && GetPersistentManager().IsInstanceIDLoadable(GetInstanceID());
}

void Texture::ConfineStreamDataPath(const char* className)
{
    if (IsStreamDataPathAllowed(m_StreamData.path))
        return;
    ErrorStringObject(FormatString("%s '%s' names a resource file outside the data and bundle folders", className, GetName()).c_str(), GetInstanceID());
    // With the path cleared, StartAsyncUpload and UploadFromAsyncLoad both return false, so the
    // refused file is never requested through them.
    m_StreamData = StreamingInfo();
}

core::string Texture::GetResolvedStreamDataPath() const
{
    return ResolveStreamDataPath(m_StreamData.path);
}

void TransferCheckedBool(CheckedReadTransfer& transfer, bool& value, const char* name)
{
    // Starting from the current value means a transfer that leaves the byte unwritten also leaves
    // the bool unchanged.
    uint8_t byte = value ? 1 : 0;
    transfer.TransferBasic(byte, name, "bool");
    value = byte != 0;
}

void RegisterTextureClass()
{
    // The null after the size stands where concrete classes pass their producer function: Texture
    // has pure virtual methods and can't be created itself.
    RegisterObjectClass({&Texture::s_Type, NamedObject::GetTypeStatic(), "Texture", "", "Core", 27, sizeof(Texture), nullptr, &Texture::InitializeClass,
                         nullptr, &Texture::CleanupClass});
}

// Decompresses crunched data if needed, drops the top mips that are unwanted or too large, and
// uploads the rest. False means that crunched data was absent or could not be decompressed;
// without a device the function still returns true.
bool UploadTexture2DData(const Texture2DUploadRequest& request)
{
    const uint8_t* data = request.data;
    uint64_t dataSize = request.dataSize;
    TextureFormat format = request.format;
    uint32_t flags = request.uploadFlags;
    uint8_t* decompressed = nullptr;
    if (IsCrunchedTextureFormat(format) || (flags & 4) != 0)
    {
        if (data == nullptr)
            return false;
        // The decompressor takes a 32-bit size, so a larger 64-bit size is clamped instead of
        // wrapping round to a small number.
        uint32_t size = uint32_t(std::min<uint64_t>(dataSize, UINT32_MAX));
        decompressed = DecompressCrunchedTexture(data, size, format, request.mipCount, request.width, request.height, 1, kMemTempAlloc, 0);
        if (decompressed == nullptr)
        {
            ErrorString(FormatString("Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", request.width, request.height, int(format),
                                     request.mipCount).c_str());
            return false;
        }
        flags &= ~1u;
        data = decompressed;
        dataSize = size;
    }
    GraphicsFormat graphicsFormat = GetGraphicsFormat(format, request.colorSpace == 1);
    int width = request.width, height = request.height, mipCount = request.mipCount, skipped = 0;
    size_t offset = 0;
    // At least one mip is kept: asking to skip 12 of 10 mips gives 9, which leaves the smallest.
    const int requested = std::min(request.mipsToSkip, mipCount - 1);
    const bool fits = SkipMipsToFitMaxTextureSize(requested, mipCount, width, height, graphicsFormat, request.skipOneMoreLevel, offset, skipped);
    GfxDevice* device = request.device != nullptr ? request.device : (HasGfxDevice() ? &GetGfxDevice() : nullptr);
    if (device != nullptr)
    {
        // When no level fits, the single fallback texel is uploaded so that the texture id still
        // has an image.
        if (!fits)
            device->UploadTexture2D(request.texture, kTexDim2D, kFallbackTexel, 4, 1, 1, GetGraphicsFormat(kTexFormatARGB32, false), 1, flags);
        else
            device->UploadTexture2D(request.texture, kTexDim2D, data + std::min<uint64_t>(offset, dataSize), size_t(dataSize - std::min<uint64_t>(offset, dataSize)),
                                    width, height, graphicsFormat, mipCount - skipped, flags);
    }
    // The buffer is freed only after the device call, because data points into it when the input
    // was crunched.
    if (decompressed != nullptr)
        NUVRO_FREE(kMemTempAlloc, decompressed);
    return true;
}

TextureDecodeValues GetTextureDecodeValues(int usageMode, bool sRGBInLinear, bool linearProject, float intensity)
{
    // The intensity is converted to linear only in a linear project. At intensity 1, usage mode 1
    // without sRGB gives x = 2 and mode 2 gives x = 5; mode 4 and unlisted modes ignore the
    // intensity.
    const float intensityPrime = linearProject ? GammaToLinearSpace(intensity) : intensity;
    switch (usageMode)
    {
        case 0:
            return {intensityPrime, 1, 0, 0};
        case 1: case 7:
            return sRGBInLinear ? TextureDecodeValues{GammaToLinearSpace(2.0f * intensity), 1, 0, 0} : TextureDecodeValues{2.0f * intensity, 1, 0, 0};
        case 2: case 5: case 9:
            return sRGBInLinear ? TextureDecodeValues{GammaToLinearSpace(intensity) * 34.493244f, 2.2f, 0, 1} : TextureDecodeValues{5.0f * intensityPrime, 1, 0, 1};
        case 4:
            return {2, 1, -1, 0};
        default:
            return {1, 1, 0, 0};
    }
}

TextureDecodeValues GetTextureDecodeValuesForTexture(const Texture* texture, float intensity)
{
    const bool linear = IsLinearProject();
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false, linear, intensity);
    // The sRGB variant needs both a linear project and a texture in colour space 1; in a gamma
    // project the texture's own colour space has no effect.
    return GetTextureDecodeValues(texture->GetUsageMode(), linear && texture->GetColorSpace() == 1, linear, intensity);
}
