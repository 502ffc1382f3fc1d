#pragma once
// The texture that stands for the shell's lower-resolution colour buffer while it is
// copied to the display: it has no image and no device texture of its own; the
// platform layer points its texture ID at the native buffer before each copy and sets
// its size. The screen manager makes the one instance on first request.

#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    typedef Texture Super;

    LowerResBlitTexture(MemLabelId label, int creationMode) : Texture(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // Clears the native-resource entry of the texture ID, then the texture clean-up.
    void CleanupBeforeDestroy() override;
    void ApplySettings() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int) const override { return false; }

    // The platform layer's preparation before a copy: the buffer's size and texel size,
    // the texel height negated where the renderer's texture origin needs it.
    void SetSize(int width, int height, bool negateTexelHeight);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

void RegisterLowerResBlitTextureClass();
