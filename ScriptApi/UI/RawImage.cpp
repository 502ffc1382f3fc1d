/*
 * Draws a texture, or the part that a rectangle in texture coordinates selects, as four vertices
 * and two triangles. The setters store a changed value and flag what has to be rebuilt, and
 * OnPopulateMesh reads the stored values when the mesh is built. Sizing and drawing both ask
 * mainTexture() for the texture, so the white fallback applies to both.
 */
#include "ScriptApi/UI/RawImage.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::UI
{
Ref<NuvroEngine::Texture> RawImage::mainTexture()
{
    // Tests whether the texture is live and not merely whether the reference is set, so a
    // destroyed texture also falls back to white.
    if (NuvroEngine::Object::op_Implicit(m_Texture.Get()))
        return m_Texture;
    return Ref<NuvroEngine::Texture>(NuvroEngine::Texture2D::whiteTexture().Get());
}

void RawImage::set_texture(Ref<NuvroEngine::Texture> value)
{
    if (m_Texture.Get() == value.Get())
        return;
    m_Texture = std::move(value);
    // The vertices depend on the texture as well, because their coordinates are scaled by its size
    // and texel size.
    FlagVerticesDirty();
    FlagMaterialDirty();
}

void RawImage::set_uvRect(NuvroEngine::Rect value)
{
    if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width && m_UVRect.height == value.height)
        return;
    m_UVRect = value;
    FlagVerticesDirty();
}

void RawImage::SnapToNativeSize()
{
    Ref<NuvroEngine::Texture> shown = mainTexture();
    if (!NuvroEngine::Object::op_Implicit(shown.Get()))
        return;
    // Halves go to the even neighbour, as the default rounding mode has it.
    float width = std::nearbyint(static_cast<float>(shown->width()) * m_UVRect.width);
    // A height of 7 with a rectangle height of 0.5 gives 3.5, which becomes 4.
    float height = std::nearbyint(static_cast<float>(shown->height()) * m_UVRect.height);
    NuvroEngine::RectTransform* rect = rectTransform();
    // With both anchors at one point, the size delta set next is the size itself and no longer
    // depends on the parent's.
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(NuvroEngine::Vector2{width, height});
}

void RawImage::OnPopulateMesh(VertexHelper* vh)
{
    Ref<NuvroEngine::Texture> shown = mainTexture();
    // Cleared before the check, so that without a live texture the mesh ends up empty and keeps no
    // old quad.
    vh->Clear();
    if (!NuvroEngine::Object::op_Implicit(shown.Get()))
        return;
    NuvroEngine::Rect r = GetPixelAdjustedRect();
    float left = r.x;
    float bottom = r.y;
    float right = r.x + r.width;
    float top = r.y + r.height;
    NuvroEngine::Vector2 texel = shown->texelSize();
    // Gives 1 when the texel size is the inverse of the width, as in 64 * 1/64; any other texel
    // size scales the coordinates.
    float scaleX = static_cast<float>(shown->width()) * texel.x;
    float scaleY = static_cast<float>(shown->height()) * texel.y;
    float uMin = m_UVRect.x * scaleX;
    float uMax = (m_UVRect.x + m_UVRect.width) * scaleX;
    float vMin = m_UVRect.y * scaleY;
    float vMax = (m_UVRect.y + m_UVRect.height) * scaleY;
    NuvroEngine::Color32 color = NuvroEngine::Color32::op_Implicit(m_Color);
    // The vertices go round from bottom left by top left and top right to bottom right; the
    // triangle indices below rely on this order.
    vh->AddVert(NuvroEngine::Vector3{left, bottom, 0}, color, NuvroEngine::Vector2{uMin, vMin});
    vh->AddVert(NuvroEngine::Vector3{left, top, 0}, color, NuvroEngine::Vector2{uMin, vMax});
    vh->AddVert(NuvroEngine::Vector3{right, top, 0}, color, NuvroEngine::Vector2{uMax, vMax});
    vh->AddVert(NuvroEngine::Vector3{right, bottom, 0}, color, NuvroEngine::Vector2{uMax, vMin});
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::RawImage;
NUVRO_SCRIPT_CLASS(RawImage, NuvroEngine::UI::Graphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "RawImage")
{
    // Lets data saved under the name m_Tex still load into m_Texture.
    NuvroEngine::Serialization::FormerlySerializedAs(c.Field("m_Texture", &RawImage::m_Texture), "m_Tex");
    c.Field("m_UVRect", &RawImage::m_UVRect);
    c.Method("get_mainTexture", &RawImage::mainTexture).Virtual();
    c.Method("get_texture", &RawImage::texture);
    c.Method("set_texture", &RawImage::set_texture);
    c.Method("get_uvRect", &RawImage::uvRect);
    c.Method("set_uvRect", &RawImage::set_uvRect);
    c.Method("SnapToNativeSize", &RawImage::SnapToNativeSize);
}
