#pragma once
// Texture: the base of every texture object. It owns the device texture id, the sampler
// settings and the rule by which they reach the device, the fields common to all
// textures, the global texture id map, the master texture limit and the anisotropic
// filtering mode, the asynchronous-upload hand-shake and the shared 2D upload step.
//
// Serialized part (after the NamedObject fields): m_ForcedFallbackFormat (int),
// m_DownscaleFallback (bool), aligned to 4 bytes. The concrete classes continue with
// their own fields and serialize m_TextureSettings themselves.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTicket.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Serialization/StreamingInfo.h"

class ImageReference;
class GfxDevice;
struct TextureUploadRequest;

class Texture : public NamedObject
{
public:
    Texture(MemLabelId label, int creationMode);
    ~Texture() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void SetName(const char* name) override;
    bool QueryFlag12() const override { return true; }
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // Pushes the sampler settings to the device.
    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TextureID; }
    // The id the texture was given, whatever a derived class answers in GetTextureID.
    TextureID GetStoredTextureID() const { return m_TextureID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual void GetTexelSize(float& x, float& y) const { x = m_TexelSizeX; y = m_TexelSizeY; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    // 2 none; 0 compare depth, 1 raw depth (shadow-map render textures).
    virtual int GetShadowSamplingMode() const { return 2; }
    virtual bool IsDepthTexture() const { return false; }
    virtual bool CanUseNPOT() const { return false; }
    virtual bool CanReupload() const { return true; }
    virtual bool IsMemoryless() const { return false; }
    virtual bool IsBoundMultisampled() const { return false; }
    virtual bool HasRandomWrite() const { return false; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetImageCount() const { return 1; }
    virtual TextureDimension GetDimension() const = 0;
    virtual int GetXRUsage() const { return 0; }
    // The concrete class adds its format, file path and offset to an upload request.
    virtual void FillAsyncUploadDesc(TextureUploadRequest& request) { (void)request; }
    virtual bool UploadFromAsyncLoad();
    virtual bool GetIsReadable() const { return true; }
    // The texture format GPU readbacks of this texture deliver (0 when it has none).
    virtual TextureFormat GetReadbackTextureFormat() const { return 0; }
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    // Copies the top image into destination; false without an image.
    virtual bool ExtractImage(ImageReference& destination, int blitMode) const = 0;

    static Texture* FindTextureByID(TextureID id);
    // Adds the texture under its id unless the id already has one.
    static void AddTextureIDMapping(TextureID id, Texture* texture);
    static void RemoveTextureIDMapping(TextureID id);

    void Retain() { ++m_UsageCount; }
    void Release();
    void* GetNativeTexturePtr() const;

    // Sampler settings: each keeps the value and re-applies only when it changed.
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForLoading() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipBias(float bias);
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_TextureSettings.m_WrapU; }
    void SetUsageMode(int mode);
    int GetUsageMode() const { return m_LightmapFormat; }
    void SetColorSpace(int colorSpace);
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace > 0 ? 1 : 0; }
    int GetColorSpace() const { return m_ColorSpace; }
    // The colour space the sampler is given: the texture's when rendering in linear, else 0.
    int GetSamplerColorSpace() const;
    int GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    void SetMipCount(int count) { m_MipCount = count; }
    void SetTexelSize(float x, float y) { m_TexelSizeX = x; m_TexelSizeY = y; }
    StreamingInfo& GetStreamData() { return m_StreamData; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // The file the upload manager opens for m_StreamData: bundle paths ("archive:/") as
    // stored, other paths through the file system (relative ones against its current
    // folder, the data folder in the player).
    core::string GetResolvedStreamDataPath() const;

    // Global controls over every texture.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void SetAnisoFilteringMode(int mode, bool force = false);
    static int GetAnisoFilteringMode();
    static void ReloadAllTextures(bool unload, bool upload, bool forceUnloadAll);
    // Called once ReloadAllTextures has been through every texture (the sprites install
    // their refresh); null calls nothing.
    static void SetAllTexturesReloadedCallback(void (*callback)());

    // Asynchronous upload: the request is queued through the installed functions (see
    // TextureAsyncUpload.h); flags bit 0 asks to be told when the data was read.
    struct AsyncUploadFunctions
    {
        bool (*queue)(Texture& texture, int mipsToSkip, int flags, AsyncUploadTicket& ticket) = nullptr;
        bool (*isFinished)(const AsyncUploadTicket& ticket) = nullptr;
        // Runs the pending upload until its ticket is finished.
        void (*wait)(const AsyncUploadTicket& ticket) = nullptr;
        // The texture goes away with its upload pending: the upload must not tell it.
        void (*forget)(Texture& texture, const AsyncUploadTicket& ticket) = nullptr;
    };
    static void SetAsyncUploadFunctions(const AsyncUploadFunctions& functions);
    bool StartAsyncUpload(int mipsToSkip, int flags);
    bool HasPendingAsyncUpload() const { return !m_PendingTicket.IsNull(); }
    // The ticket of the pending upload; null when none is pending.
    const AsyncUploadTicket& GetPendingAsyncUpload() const { return m_PendingTicket; }
    bool IsAsyncUploadIdle() const;
    void FillAsyncUploadRequest(TextureUploadRequest& request, int mipsToSkip, bool notifyTexture);
    // The packed sampler word of upload requests.
    uint32_t GetPackedUploadSettings() const;
    // Runs on the reading thread when the request's data was read, or its read or
    // preparation failed. A failure is recorded before the completion flag is set and
    // the completion semaphore released, so a waiter never takes it for data.
    void OnAsyncUploadDone(bool success);
    bool TryReloadFromDisk(const void* cpuData, bool isReadable);
    bool CanReloadFromDisk() const;
    // Whether the pixels can be had again after the device copy goes: the base answers
    // whether the texture is persistent and its file can reload it.
    virtual bool HasReloadableData() const { return CanReloadFromDisk(); }
    // Whether a transfer with these options must keep the image data.
    bool CanDropImageData(int transferOptions) const { return !GetIsReadable() && IsImageDataKeptByOptions(transferOptions); }

    // Class start-up and clean-up: the texture id map and the completion semaphore.
    static void InitializeClass();
    static void CleanupClass();

protected:
    // Resource files named by stored data lie in the data folder (relative paths) or in a
    // mounted bundle ("archive:/"); any other path is reported and m_StreamData cleared.
    void ConfineStreamDataPath(const char* className);

    GLTextureSettings m_TextureSettings;
    TextureID m_TextureID;
    void* m_CPUData = nullptr;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_UsageCount = 0;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    // Completion flag of the pending upload's read: 0 pending, 1 read, 2 failed.
    enum : uint32_t
    {
        kUploadReadPending = 0,
        kUploadReadDone = 1,
        kUploadReadFailed = 2,
    };
    AsyncUploadTicket m_PendingTicket;
    std::atomic<uint32_t> m_UploadDone{kUploadReadPending};
};

void RegisterTextureClass();

// The checked read of a stored "bool": read as a byte, so a stored value other than 0 or 1
// becomes true instead of an invalid bool.
void TransferCheckedBool(CheckedReadTransfer& transfer, bool& value, const char* name);

// The record the shared 2D upload step works from.
struct Texture2DUploadRequest
{
    TextureID texture;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    int width = 0;
    int height = 0;
    int mipCount = 1;
    TextureFormat format = 0;
    uint32_t uploadFlags = 0;  // bit 2: the data is crunched
    int usageMode = 0;
    int colorSpace = 0;        // 1: sRGB wanted
    int mipsToSkip = 0;
    GfxDevice* device = nullptr;
    bool skipOneMoreLevel = false;
};
bool UploadTexture2DData(const Texture2DUploadRequest& request);

// The shader decode values of a texture usage mode (x, y, z, w).
struct TextureDecodeValues
{
    float x, y, z, w;
};
TextureDecodeValues GetTextureDecodeValues(int usageMode, bool sRGBInLinear, bool linearProject, float intensity);
inline TextureDecodeValues GetTextureDecodeValuesDefault(int usageMode, bool sRGBInLinear, bool linearProject)
{
    return GetTextureDecodeValues(usageMode, sRGBInLinear, linearProject, 1.0f);
}
TextureDecodeValues GetTextureDecodeValuesForTexture(const Texture* texture, float intensity);

// The 1 x 1 texel uploaded when no mip fits the device: bytes A, R, G, B of format 5.
inline constexpr uint8_t kFallbackTexel[4] = {255, 128, 128, 255};
