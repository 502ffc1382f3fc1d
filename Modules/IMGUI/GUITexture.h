#pragma once
// GUITexture: a legacy GUI element that draws one texture as a nine-slice over the
// rectangle its transform gives in the camera's viewport, offset by its pixel inset.
//
// Serialized form, after the Behaviour part: m_Texture ("PPtr<Texture>"), m_Color
// ("ColorRGBA"), m_PixelInset ("Rectf"), m_LeftBorder, m_RightBorder, m_TopBorder,
// m_BottomBorder ("int"), without alignment between them.

#include <cstdint>
#include <memory>

#include "Modules/IMGUI/GUIElement.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class ShaderPropertySheet;
class Texture;

class GUITexture : public GUIElement
{
public:
    GUITexture(MemLabelId label, int creationMode);
    ~GUITexture() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    void RenderGUIElement(const Rectf& cameraRect, Camera& camera) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Setting the texture or the colour rebuilds the draw's property block.
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);

    // The property block of the draw and how often it was rebuilt.
    const ShaderPropertySheet* GetPropertyBlock() const { return m_PropertyBlock.get(); }
    int GetPropertyBlockRebuilds() const { return m_PropertyBlockRebuilds; }

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    void CacheTextureSize();
    void RebuildPropertyBlock();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset;
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    std::unique_ptr<ShaderPropertySheet> m_PropertyBlock;
    int m_PropertyBlockRebuilds = 0;
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipLimit = 0;
};

void RegisterGUITextureClass();
