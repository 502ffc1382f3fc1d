#pragma once
// GUIText: the text kind of the legacy GUI elements. Its game object's transform position
// gives a point in the camera's viewport (0 to 1) where its text is drawn, laid out by
// the text generation cache, either on whole pixels (pixel correct) or scaled with the
// transform and the font's pixel scale. Only the layout's first material is drawn.
//
// Serialized form, version 3, after the Behaviour part: m_Text ("string", aligned),
// m_Anchor, m_Alignment ("SInt16"), m_PixelOffset ("Vector2f"), m_LineSpacing,
// m_TabSize ("float"), m_Font ("PPtr<Font>"), m_Material ("PPtr<Material>"), m_FontSize,
// m_FontStyle ("int"), m_Color ("ColorRGBA"), m_PixelCorrect, m_RichText ("bool"),
// nothing aligned after the last.

#include <cstdint>

#include "Modules/IMGUI/GUIElement.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/CoreString.h"

class Material;

namespace TextRendering
{
class Font;
struct TextGenerationCacheEntry;
} // namespace TextRendering

namespace TextRenderingPrivate
{
class GUIText : public GUIElement
{
public:
    typedef GUIElement Super;

    GUIText(MemLabelId label, int creationMode);
    ~GUIText() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    void RenderGUIElement(const Rectf& cameraRect, Camera& camera) override;
    // In screen pixels; the camera rect is not used. A zero rect without text or font.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    const core::string& GetText() const { return m_Text; }
    void SetText(const core::string& text) { m_Text = text; }
    TextRendering::Font* GetFont() const;
    void SetFont(TextRendering::Font* font);
    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    int16_t GetAnchor() const { return m_Anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    int32_t GetFontSize() const { return m_FontSize; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    const ColorRGBA32& GetColor() const { return m_Color; }
    bool GetRichText() const { return m_RichText; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetFontStyle(int32_t style) { m_FontStyle = style; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    void SetRichText(bool richText) { m_RichText = richText; }

private:
    // The font and material to draw with, the built-in default font filling the gaps;
    // false when even that is missing.
    bool ResolveFontAndMaterial(TextRendering::Font*& font, Material*& material) const;
    TextRendering::TextGenerationCacheEntry* RequestLayout(TextRendering::Font& font) const;
    // The transform's scale and the font's pixel scale, in viewport units per layout unit.
    Vector2f ViewportScale(const TextRendering::Font& font) const;

    core::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    PPtr<TextRendering::Font> m_Font;
    PPtr<Material> m_Material;
};
} // namespace TextRenderingPrivate

// Forgets that the built-in default font or its material was reported missing.
void ResetGUITextDefaultFontReports();
void RegisterGUITextClass();
