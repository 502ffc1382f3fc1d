/*
 * Draws a string as a GUI element placed by its Transform in viewport coordinates, and reports the
 * screen rect that the string covers. Drawing and measuring both resolve a font and material, then
 * request a layout with the same settings, and only then work out the position, each in its own
 * code. In pixel-correct mode the anchor point is rounded to whole pixels; otherwise the text is
 * sized in viewport units and follows the Transform's scale.
 */
#include "Modules/IMGUI/GUIText.h"

#include <cmath>
#include <vector>

#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/UTF8.h"

using TextRendering::Font;
using TextRendering::TextGenerationCacheEntry;
using TextRendering::TextGenerationRequest;

namespace
{
constexpr int kGUITextVersion = 3;
constexpr uint32_t kPixelOffsetMeta = 0x200000;
constexpr uint32_t kFontStyleMeta = 0x800000;
constexpr int32_t kGUITextCacheLifetime = 5;
// Layout units are points; a font's pixel scale times this gives viewport units.
constexpr float kViewportUnitsPerScaledPoint = 0.05f;

// These flags limit each error to one log line for all GUI texts together, since the lookup runs
// again on every draw and measure. ResetGUITextDefaultFontReports clears them.
bool s_DefaultFontReported = false;
bool s_DefaultMaterialReported = false;

// An element without a GameObject or Transform sits at the origin; LossyScaleOf gives such an
// element scale 1, so its text keeps its size.
Vector3f PositionOf(const GUIElement& element)
{
    GameObject* gameObject = element.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f LossyScaleOf(const GUIElement& element)
{
    GameObject* gameObject = element.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, 0.0f));
    return matrix;
}

Matrix4x4f Scaling(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(x, y, 1.0f));
    return matrix;
}

// In a product the right-hand factor reaches the vertices first, so Product(Translation, Scaling)
// scales and then moves.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}
} // namespace

namespace TextRenderingPrivate
{
TypeRecord GUIText::s_Type;

GUIText::GUIText(MemLabelId label, int creationMode) : GUIElement(label, creationMode) {}

GUIText::~GUIText() = default;

void GUIText::ResetToDefaults()
{
    GUIElement::ResetToDefaults();
    m_Anchor = 0;
    m_PixelCorrect = true;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// The order of the calls is the order in which the fields are transferred, so moving or adding one
// changes the data layout.
template<typename Fields>
void GUIText::TransferFields(Fields& fields)
{
    fields.Version(kGUITextVersion);
    fields.String("m_Text", m_Text);
    fields.Align();
    fields.Basic("m_Anchor", m_Anchor);
    fields.Basic("m_Alignment", m_Alignment);
    fields.Value("m_PixelOffset", m_PixelOffset, kPixelOffsetMeta);
    fields.Basic("m_LineSpacing", m_LineSpacing);
    fields.Basic("m_TabSize", m_TabSize);
    fields.Reference("m_Font", m_Font, "Font");
    fields.Reference("m_Material", m_Material, "Material");
    fields.Basic("m_FontSize", m_FontSize);
    fields.Basic("m_FontStyle", m_FontStyle, kFontStyleMeta);
    fields.Value("m_Color", m_Color);
    fields.Basic("m_PixelCorrect", m_PixelCorrect);
    fields.Basic("m_RichText", m_RichText);
}

NUVRO_DEFINE_FIELD_TRANSFERS(GUIText)

Font* GUIText::GetFont() const { return m_Font; }
void GUIText::SetFont(Font* font) { m_Font = PPtr<Font>(font); }
Material* GUIText::GetMaterial() const { return m_Material; }
void GUIText::SetMaterial(Material* material) { m_Material = PPtr<Material>(material); }

// The material is the element's own, else that of its own font, else that of the built-in font. A
// font whose default material is missing is still kept and only the material is borrowed. On false
// the outputs may be half filled, so callers must not use them.
bool GUIText::ResolveFontAndMaterial(Font*& font, Material*& material) const
{
    font = m_Font;
    material = m_Material;
    if (material == nullptr && font != nullptr)
        material = font->m_DefaultMaterial;
    if (font != nullptr && material != nullptr)
        return true;
    // Reached only when something is still missing, so a text with its own font and material works
    // even without a built-in font.
    Font* builtin = TextRendering::GetBuiltinDefaultFont();
    if (builtin == nullptr)
    {
        if (!s_DefaultFontReported)
            ErrorString("Couldn't load default font!");
        s_DefaultFontReported = true;
        return false;
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtin->m_DefaultMaterial;
    if (material == nullptr)
    {
        if (!s_DefaultMaterialReported)
            ErrorString("Couldn't load default font material!");
        s_DefaultMaterialReported = true;
        return false;
    }
    return true;
}

TextGenerationCacheEntry* GUIText::RequestLayout(Font& font) const
{
    // One UTF-16 unit per UTF-8 byte is always enough: a two-byte character becomes one unit and a
    // four-byte one becomes two. The length passed on is the count converted, not the size of this
    // buffer.
    std::vector<uint16_t> text(m_Text.size());
    size_t count = 0;
    ConvertUTF8ToUTF16(m_Text.c_str(), m_Text.size(), text.data(), &count);
    TextGenerationRequest request;
    request.text = text.data();
    request.length = int32_t(count);
    request.font = &font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.pixelCorrect = m_PixelCorrect;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.wrapWidth = 0.0f;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    request.roundingUnit = 1.0f;
    request.style = m_FontStyle;
    request.lifetime = kGUITextCacheLifetime;
    return TextRendering::GetTextGenerator(request);
}

// The y scale is negative because layout y runs down while viewport y runs up. With a Transform
// scale and pixel scale of 1 the result is (0.05, -0.05), so 20 layout units span the whole
// viewport.
Vector2f GUIText::ViewportScale(const Font& font) const
{
    const Vector3f scale = LossyScaleOf(*this);
    return Vector2f(scale.x * font.m_PixelScale * kViewportUnitsPerScaledPoint, scale.y * font.m_PixelScale * -kViewportUnitsPerScaledPoint);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect, Camera&)
{
    if (m_Text.empty())
        return;
    Font* font = nullptr;
    Material* material = nullptr;
    if (!ResolveFontAndMaterial(font, material))
        return;
    TextGenerationCacheEntry* entry = RequestLayout(*font);
    // Only the first material's quads are drawn, so a layout without any has nothing to show.
    if (entry == nullptr || entry->quadsPerMaterial.empty() || entry->quadsPerMaterial[0] == 0)
        return;
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (context == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    // Opened before the projection, view and world matrices are replaced below, and held until the
    // function returns.
    GfxDeviceMatricesScope matrices(device);
    const float width = entry->textRect.width;
    const float height = entry->textRect.height;
    // GetScreenRect passes the same rect, so both start from the same offset.
    Vector2f origin = TextRendering::GetTextOffset(*entry, Rectf(0.0f, 0.0f, -width, 2.0f * height));
    // Centred text moves right by half its width and right-aligned text by all of it.
    // Pixel-correct mode rounds the half: a width of 15 gives 8, not 7.5.
    if (m_Alignment == 1)
        origin.x += m_PixelCorrect ? std::floor(width / 2.0f + 0.5f) : width / 2.0f;
    else if (m_Alignment == 2)
        origin.x += width;

    const Vector3f position = PositionOf(*this);
    Matrix4x4f world;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true);
        // Adding 0.5 before floor rounds to the nearest pixel: 0.25 of an 802-pixel width is 200.5
        // and becomes 201.
        const float x = std::floor(position.x * cameraRect.width + m_PixelOffset.x + 0.5f);
        const float y = std::floor(position.y * cameraRect.height + m_PixelOffset.y + 0.5f);
        // Read from the right: the layout moves by its origin, flips from y down to y up, and then
        // goes to the rounded pixel position.
        world = Product(Product(Translation(x, y), Scaling(1.0f, -1.0f)), Translation(origin.x, -origin.y));
    }
    else
    {
        Matrix4x4f projection;
        // This projection spans 0 to 1 on both axes, so the Transform's position can be used
        // directly as a viewport position. The pixel offset has no part in this mode.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        const Vector2f scale = ViewportScale(*font);
        // The origin is multiplied by the scale here because the translation is applied after the
        // scaling.
        world = Product(Translation(position.x + origin.x * scale.x, position.y - origin.y * scale.y), Scaling(scale.x, scale.y));
    }
    device.SetWorldMatrix(world);

    // Materials after the first (rich-text material tags) are not drawn by GUI texts.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (material->SetPass(pass, *context, 0) != 0xFFFFFFFFu)
            TextRendering::DrawTextMaterial(*entry, device, device.GetVertexDeclaration(GetGUITextureVertexLayout()), 0);
}

// The rect passed in is ignored; the size comes from the screen manager. Empty text, an unresolved
// font or material, or a failed layout gives an empty rect.
Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = nullptr;
    Material* material = nullptr;
    if (!ResolveFontAndMaterial(font, material))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const TextGenerationCacheEntry* entry = RequestLayout(*font);
    if (entry == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const float width = entry->textRect.width;
    const float height = entry->textRect.height;
    const Vector2f origin = TextRendering::GetTextOffset(*entry, Rectf(0.0f, 0.0f, -width, 2.0f * height));
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the size counts as 0, so the position contributes nothing to the
    // result.
    const float screenWidth = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const Vector3f position = PositionOf(*this);
    if (m_PixelCorrect)
    {
        const float x = std::floor(screenWidth * position.x + m_PixelOffset.x + 0.5f) + origin.x;
        const float y = std::floor(screenHeight * position.y + m_PixelOffset.y + 0.5f) + origin.y;
        // The text hangs down from y while the rect starts at its lower edge: y 100 and height 20
        // give 80 to 100. The other branch turns a negative height positive.
        return height > 0.0f ? Rectf(x, y - height, width, height) : Rectf(x, y, width, -height);
    }
    const Vector2f scale = ViewportScale(*font);
    const float x = (position.x + origin.x * scale.x) * screenWidth;
    const float y = (position.y - origin.y * scale.y) * screenHeight;
    const float rectWidth = width * scale.x * screenWidth;
    // Negative for an upright text, as the y scale is negative; a Transform mirrored in y makes it
    // positive.
    const float depth = height * scale.y * screenHeight;
    // Either sign ends in a non-negative height: y 300 with depth -40 gives a rect from 260 to
    // 300.
    return depth < 0.0f ? Rectf(x, y + depth, rectWidth, -depth) : Rectf(x, y, rectWidth, depth);
}
} // namespace TextRenderingPrivate

// Allows each of the two errors to be logged once more.
void ResetGUITextDefaultFontReports()
{
    s_DefaultFontReported = false;
    s_DefaultMaterialReported = false;
}

// Ties the type record to its GUIElement base and supplies the size and factory function used to
// create instances.
void RegisterGUITextClass()
{
    using TextRenderingPrivate::GUIText;
    RegisterObjectClass({&GUIText::s_Type, GUIElement::GetTypeStatic(), "GUIText", "TextRenderingPrivate", "TextRendering", 132, sizeof(GUIText),
                         &ProduceObjectOfType<GUIText>});
}
