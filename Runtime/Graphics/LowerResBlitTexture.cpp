/*
 * Keeps the size and texel size of a texture whose image lives elsewhere, and drops its
 * native-resource entry on destruction.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"

TypeRecord LowerResBlitTexture::s_Type;

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    if (m_TextureID.IsValid())
        UpdateNativeResource(m_TextureID.m_ID, nullptr);
    Super::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSize(int width, int height, bool negateTexelHeight)
{
    // The size is stored even when it is zero or negative, but the texel size then keeps its
    // former value, which avoids a division by zero.
    m_Width = width;
    m_Height = height;
    if (width <= 0 || height <= 0)
        return;
    const float texelHeight = 1.0f / float(height);
    SetTexelSize(1.0f / float(width), negateTexelHeight ? -texelHeight : texelHeight);
}

void RegisterLowerResBlitTextureClass()
{
    RegisterObjectClass({&LowerResBlitTexture::s_Type, Texture::GetTypeStatic(), "LowerResBlitTexture", "", "Core", 1480428607, sizeof(LowerResBlitTexture),
                         &ProduceObjectOfType<LowerResBlitTexture>});
}
