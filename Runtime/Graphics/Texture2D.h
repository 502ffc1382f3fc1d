#pragma once
// Texture2D: a CPU image with an optional mip chain (several images of one size for the
// derived classes) and the device texture made from it. The CPU image lives in a
// reference-counted SharedTextureData so that copies and the upload share one buffer;
// every writer unshares it first.
//
// Serialized form "Texture2D" (version 2), after the Texture part: m_Width, m_Height,
// m_CompleteImageSize, m_TextureFormat, m_MipCount (ints), m_IsReadable,
// m_StreamingMipmaps (bools, then aligned), m_StreamingMipmapsPriority, m_ImageCount,
// m_TextureDimension (ints), m_TextureSettings, m_LightmapFormat, m_ColorSpace (ints),
// the image bytes ("TypelessData") and m_StreamData. Version 1 data has a bool "m_MipMap"
// in place of m_MipCount.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

// The CPU image record: images one after the other, each with its mip chain, top mip
// first. Uncompressed formats carry one spare pixel after the images.
class SharedTextureData
{
public:
    // Allocates the buffer when allocation has bit 8 (256); a non-zero low byte fills it
    // with 0xCD. Null when the buffer cannot be allocated.
    static SharedTextureData* Create(MemLabelId label, int width, int height, TextureFormat format, uint64_t imageSize, int imageCount, int mipCount,
                                     uint32_t allocation);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // A copy with its own buffer and a count of 1.
    SharedTextureData* Clone() const;

    uint8_t* GetData() const { return m_Data; }
    uint64_t GetBufferSize() const { return m_BufferSize; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    // Width, height, format, image size, image count and mip count all equal.
    bool HasSameHeader(const SharedTextureData& other) const;
    TextureImageData GetImageData() const;

    // Made and freed only through Create and Release.
    SharedTextureData() = default;
    ~SharedTextureData() = default;
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

private:
    MemLabelId m_Label = kMemTexture;
    std::atomic<int> m_RefCount{1};
    uint8_t* m_Data = nullptr;
    uint64_t m_BufferSize = 0;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = 0;
    uint64_t m_ImageSize = 0;
    int m_ImageCount = 0;
    int m_MipCount = 0;
};

// Bytes of padding after the images of a buffer of this format.
int GetTextureDataPadding(TextureFormat format);
// The device size of one texture side: rounded to whole blocks, then to a power of two
// where the device's non-power-of-two support (GraphicsCaps) asks for it.
int GetDeviceTextureDimension(int size, bool hasMips, TextureFormat format);
int NextPowerOfTwo(int value);
// A copy of the images of source at the device size, each mip scaled (bilinear) or, when
// not scaled, copied into the top-left corner; mips the source lacks stay filled. Null
// when the buffer cannot be allocated.
SharedTextureData* MakeDeviceSizeCopy(const TextureImageData& source, int deviceWidth, int deviceHeight, TextureFormat format, int mipCount, bool scaled);

enum Texture2DCreationFlags : uint32_t
{
    kTex2DCreateMips = 1u << 0,
    kTex2DCreateNoFill = 1u << 2,
    kTex2DCreateKeepDeviceTexture = 1u << 3,
    kTex2DCreateExternal = 1u << 4,
    kTex2DCreateUploadFlag8 = 1u << 5,
    kTex2DCreateCrunched = 1u << 6,
};

class Texture2D : public Texture
{
public:
    Texture2D(MemLabelId label, int creationMode);
    ~Texture2D() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    // A texture whose data stays in a resource file starts its asynchronous upload: all
    // mips, or for a streamed texture while mip streaming is active, without as many top
    // mips as the streaming may leave out.
    void ApplyQualitySettings() override;
    // Registers the texture with the mip streaming, then the streamed load.
    bool UploadFromAsyncLoad() override;
    void ResetToDefaults() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    void ApplySettings() override;
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    void GetTexelSize(float& x, float& y) const override;
    bool CanUseNPOT() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_ImageCount; }
    TextureDimension GetDimension() const override { return TextureDimension(m_TextureDimension); }
    bool GetIsReadable() const override { return m_IsReadable; }
    TextureFormat GetReadbackTextureFormat() const override { return GetTextureFormat(); }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, int blitMode) const override;
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;
    // Never once the data was released or for an external texture; always with CPU
    // pixels or while readable; else the file's.
    bool HasReloadableData() const override;
    // Streams the data from m_StreamData leaving out `mip` top mips (clamped to the chain);
    // the texture streaming's entry.
    bool RequestStreamedUpload(int mip);

    // Creates the storage; false (with an error) for sizes above 16384, formats that are
    // not texture formats or not sampleable here, and sizes whose bytes overflow. The
    // texture keeps its previous storage on failure.
    virtual bool InitializeStorage(int width, int height, TextureFormat format, uint32_t creationFlags, int imageCount = 1, int mipCount = -1,
                           intptr_t nativeTexture = 0, int dimension = kTexDim2D);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int width, int height, TextureFormat format, bool hasMipMap);
    bool Resize(int width, int height) { return Resize(width, height, GetTextureFormat(), (m_CreationFlags & kTex2DCreateMips) != 0); }
    virtual void RebuildMipChain();
    virtual void UploadToDevice();
    bool UploadImageDirect(const ImageReference& image, uint32_t uploadFlags);

    // The image data's format, else the stored one (-1 reads as 5).
    TextureFormat GetTextureFormat() const;
    TextureFormat GetStoredFormat() const { return m_TextureFormat; }
    int FullMipChainCount() const;
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    bool IsDataReleased() const { return m_DataReleased; }
    bool IsCreatedOnDevice() const { return m_CreatedOnDevice; }
    bool HasUnscaledTexture() const { return m_HasUnscaled; }
    TextureID GetUnscaledTextureID() const { return m_HasUnscaled ? m_UnscaledTextureID : m_TextureID; }
    uint32_t GetImageContentsCount() const { return m_ImageContentsCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    // Mip streaming: the slot in the streaming manager, kNotStreamed when not registered
    // and kNonStreamedSlot when registered without streaming its mips.
    static constexpr int kNotStreamed = -1;
    static constexpr int kNonStreamedSlot = -2;
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    void SetStreamingMipmaps(bool streaming) { m_StreamingMipmaps = streaming; }
    int GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    void SetStreamingMipmapsPriority(int priority) { m_StreamingMipmapsPriority = priority; }
    int GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int index) { m_StreamingIndex = index; }
    static void InitializeClass();
    static void CleanupClass();

    // The CPU image record (null without one).
    const SharedTextureData* GetImageDataRecord() const { return m_ImageData; }
    SharedTextureData* AcquireImageData() const;
    bool SetImageData(SharedTextureData* data);
    void UnshareImageData();
    // A writable view of one image and mip; false without data or for compressed data.
    bool ExtractImage(ImageReference& out, int imageIndex, int mip);

    // Pixel access (main thread). Failures log and return white or false.
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mip, int image);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* out, int image) const;
    bool GetPixelBlock32(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBA32* out, int image) const;
    bool GetPixels32(int mip, ColorRGBA32* out, int bufferPixels) const;
    void SetPixels32(int mip, const ColorRGBA32* colors, int count);
    // Reads the current render target; flags: low byte the device's upside-down flag, bit 8
    // rebuilds the mip chain.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags);
    // The image bytes (image size x image count), empty without data.
    std::vector<uint8_t> GetRawTextureData() const;
    // The same bytes in place (null and size 0 without data); valid until the next write.
    const uint8_t* GetRawTextureBytes(uint64_t& size) const;

protected:
    void ResetStorage(int width, int height, TextureFormat format, uint64_t imageSize, uint32_t creationFlags, int imageCount, int mipCount);
    void DeleteDeviceTextures();
    void DropImageData();
    bool CheckPixelAccess() const;
    // The checks both block reads make first (access, mip, image), each with its message.
    bool CanReadPixelBlock(int mip, int image) const;
    MemLabelId GetImageDataLabel() const;
    void UploadImage(SharedTextureData* image, TextureID id, uint32_t uploadFlags);
    // Reads the stored image bytes into a new record; shared by both read forms.
    void InstallLoadedHeader(int width, int height, TextureFormat format, int completeImageSize, int imageCount, int mipCount, uint32_t byteCount);
    bool CheckLoadedByteCount(uint32_t byteCount, bool mayStayEmpty);

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_HasUnscaled = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    int32_t m_StreamingIndex = kNotStreamed;
    bool m_DataReleased = false;
    bool m_CreatedOnDevice = false;
    TextureID m_UnscaledTextureID;
    SharedTextureData* m_ImageData = nullptr;
    uint32_t m_ImageContentsCount = 0;
};

// Allocates, resets and loads a Texture2D for engine code.
Texture2D* CreateTexture2DObject(int loadMode, MemLabelId label);
void RegisterTexture2DClass();
