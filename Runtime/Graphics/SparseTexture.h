#pragma once
// A 2D texture whose storage the device would hold in tiles. Here it is a serializable
// description (size, mip count, format, colour space, sampler settings) without CPU
// image data; nothing uploads into it.

#include "Runtime/Graphics/Texture.h"

class SparseTexture : public Texture
{
public:
    SparseTexture(MemLabelId label, int creationMode);
    ~SparseTexture() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int) const override { return false; }

    TextureFormat GetFormat() const { return m_Format; }
    bool IsDeviceTextureCreated() const { return m_DeviceTextureCreated; }
    void SetDeviceTextureCreated(bool created) { m_DeviceTextureCreated = created; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_Format = 5;
    bool m_DeviceTextureCreated = false;
};

void RegisterSparseTextureClass();
