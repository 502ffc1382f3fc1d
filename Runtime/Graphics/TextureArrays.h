#pragma once
// The textures that keep their pixels in one plain buffer: Texture2DArray (slices of one
// size, each with its mip chain), CubemapArray (cubes of six square faces) and Texture3D
// (a volume whose levels halve all three sizes). Creation checks every limit before
// anything is stored, so a refused request leaves the texture as it was.
//
// Stored forms, after the Texture part (each ends with the image bytes as "TypelessData"
// and m_StreamData):
//   Texture2DArray (v1): m_Width, m_Height, m_Depth, m_Format, m_MipCount, m_DataSize,
//                        m_TextureSettings, m_ColorSpace, m_IsReadable (aligned).
//   CubemapArray (v1):   m_Width, m_CubemapCount, m_Format, m_MipCount, m_DataSize,
//                        m_TextureSettings, m_ColorSpace, m_IsReadable (aligned).
//   Texture3D (v2):      m_Width, m_Height, m_Depth, m_Format, m_MipCount (aligned),
//                        m_DataSize, m_TextureSettings, m_IsReadable (aligned); version 1
//                        holds a bool "m_MipMap" in place of m_MipCount.

#include <cstdint>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

// Base of the three: the buffer, readability and the device texture's life cycle.
class PixelBufferTexture : public Texture
{
public:
    PixelBufferTexture(MemLabelId label, int creationMode) : Texture(label, creationMode) {}
    ~PixelBufferTexture() override;

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    // Pixels kept in a resource file start their asynchronous upload (all mip levels).
    void ApplyQualitySettings() override;
    void ResetToDefaults() override;
    size_t GetExtraMemoryBytes() const override { return size_t(m_DataSize); }
    void RemapReferences(RemapTransfer& transfer) override;

    bool GetIsReadable() const override { return m_IsReadable; }
    // With CPU pixels; else the file's.
    bool HasReloadableData() const override { return m_Data != nullptr || Texture::HasReloadableData(); }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // Blits mip 0 of the first slice or face.
    bool ExtractImage(ImageReference& destination, int blitMode) const override;
    void ApplySettings() override;

    virtual void UploadToDevice() = 0;
    virtual void RebuildMipChain() = 0;
    void Apply(bool updateMipmaps);

    const uint8_t* GetImageData() const { return m_Data; }
    // The pixel buffer for filling from code (null before storage exists).
    uint8_t* GetWritableImageData() { return m_Data; }
    uint64_t GetDataSize() const { return m_DataSize; }
    TextureFormat GetFormat() const { return m_Format; }
    bool IsCreatedOnDevice() const { return m_CreatedOnDevice; }

protected:
    void DeleteDeviceTexture();
    void FreeData();
    // Installs a buffer made by AllocatePixelBuffer in place of the old one.
    void InstallData(uint8_t* data, uint64_t size);
    void AfterUpload();
    // The shared end of every read: the byte count, the buffer and the resource path.
    void ReadPixelData(StreamReadTransfer& transfer, uint64_t extraBytes);
    void ReadPixelData(CheckedReadTransfer& transfer, uint64_t extraBytes);
    // After a read: the data is kept only when the header's elements (slices, faces or the
    // volume) fit in it and each holds the mip chain the device is handed, so no upload
    // or pixel read runs past it; otherwise the texture has no pixels (reported).
    void KeepStoredDataIfSound(int width, int height, int depth, uint64_t elementSize, uint64_t elementCount);
    // Whether the stored sizes, mip count and format describe a texture at all.
    bool HasSoundHeader(int width, int height, int depth) const;
    // The shared part of the upload requests: format, sizes and the has-mips bit; the
    // texture counts as created on the device. Nothing is filled (the request then has no
    // bytes to read) when the header is unsound.
    bool FillPixelBufferUploadDesc(TextureUploadRequest& request, int height, int depth, uint64_t sliceSize, uint64_t dataSize);
    void WritePixelData(StreamWriteTransfer& transfer) const;
    void BuildPixelDataTypeTree(TypeTreeTransfer& transfer);

    int32_t m_Width = 0;
    TextureFormat m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    bool m_IsReadable = true;
    bool m_DataReleased = false;
    bool m_CreatedOnDevice = false;
};

// A 32-byte aligned buffer of the Texture label with every byte set to fill; null when
// the allocation fails.
uint8_t* AllocatePixelBuffer(uint64_t size, uint8_t fill);
// Array textures need a device with array slices; cube arrays six of them per cube.
bool DeviceHasTexture2DArrays();
bool DeviceHasCubemapArrays();

class Texture2DArray : public PixelBufferTexture
{
public:
    Texture2DArray(MemLabelId label, int creationMode) : PixelBufferTexture(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override { return m_Depth; }
    TextureDimension GetDimension() const override { return kTexDim2DArray; }

    bool Create(int width, int height, int depth, TextureFormat format, bool mipChain);
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;
    void UploadToDevice() override;
    void RebuildMipChain() override;
    uint64_t GetSliceSize() const { return m_SliceSize; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields, uint32_t& storedSize);
    void FinishRead(uint32_t storedSize);

    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint64_t m_SliceSize = 0;
};

class CubemapArray : public PixelBufferTexture
{
public:
    CubemapArray(MemLabelId label, int creationMode) : PixelBufferTexture(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Width; }
    int GetImageCount() const override { return m_CubemapCount * 6; }
    TextureDimension GetDimension() const override { return kTexDimCubeArray; }

    bool InitializeStorage(int width, int height, int cubemapCount, TextureFormat format, bool mipmaps);
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;
    void UploadToDevice() override;
    void RebuildMipChain() override;
    uint64_t GetFaceSize() const { return m_FaceSize; }
    int GetCubemapCount() const { return m_CubemapCount; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields, uint32_t& storedSize);
    template<typename Transfer>
    void ReadAfterFields(Transfer& transfer, uint32_t storedSize);

    int32_t m_CubemapCount = 0;
    uint64_t m_FaceSize = 0;
};

class Texture3D : public PixelBufferTexture
{
public:
    Texture3D(MemLabelId label, int creationMode) : PixelBufferTexture(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDataDepth() const { return m_Depth; }
    TextureDimension GetDimension() const override { return kTexDim3D; }

    bool InitializeStorage(int width, int height, int depth, TextureFormat format, bool mipmaps);
    void FillAsyncUploadDesc(TextureUploadRequest& request) override;
    void UploadToDevice() override;
    void RebuildMipChain() override;
    // One level as float colours (x fastest, then y, then the slice).
    bool GetPixels(int level, ColorRGBAf* out, int outCount) const;

private:
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
};

// Bytes of the first levels of a volume whose levels halve all three sizes.
uint64_t ComputeMipChainSize3D(int levels, int width, int height, int depth, TextureFormat format);

void RegisterTextureArrayClasses();
