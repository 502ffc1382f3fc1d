// The vertices of a placed element: its quad's positions, colours and UVs in its character
// record, the copy into its material's mesh buffer (with the back face of volumetric
// text), and the line strips and highlight quads cut from the underscore glyph.

#include <algorithm>
#include <cmath>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichTextExtensions.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
namespace
{
using NuvroEngine::Color;
using NuvroEngine::Color32;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

constexpr const char* kMissingUnderscoreWarning = "The font asset has no underscore character, so underlines, strike-throughs and highlights cannot be drawn.";

Color ToFloat(Color32 c) { return Color32::op_Implicit(c); }
Color32 ToBytes(Color c) { return Color32::op_Implicit(c); }
Color Product(Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The four corners in vertex order: bottom-left, top-left, top-right, bottom-right.
struct Corners
{
    Color bottomLeft;
    Color topLeft;
    Color topRight;
    Color bottomRight;
};

// Both overloads bring their gradient type into the same corner order, so colors[0] to colors[3]
// below can be matched with corners whatever the source was.
Corners CornersOf(const RichColorGradient& preset) { return Corners{preset.m_BottomLeft, preset.m_TopLeft, preset.m_TopRight, preset.m_BottomRight}; }
Corners CornersOf(const RichVertexGradient& gradient) { return Corners{gradient.bottomLeft, gradient.topLeft, gradient.topRight, gradient.bottomRight}; }

// Caps alpha instead of scaling it: with a limit of 128, an alpha of 200 becomes 128 and an alpha
// of 100 stays 100.
Color32 LimitAlpha(Color32 color, uint8_t alpha)
{
    color.a = std::min(color.a, alpha);
    return color;
}
} // namespace

// Packs two values from 0 to 1 into one float, 511 steps each. For u = 0.5 and v = 1 the result is
// 255 * 4096 + 511 = 1044991. The v part never reaches 4096, so it cannot spill into the u part,
// and the largest sum, 2093567, is small enough for a float to hold exactly.
float RichTextBase::PackUnitPair(float u, float v) { return std::trunc(u * 511.0f) * 4096.0f + std::trunc(v * 511.0f); }

// Fills the record at passCharacterCount and leaves the mesh alone; CopyQuadToMeshBuffer moves the
// result there later. The record's corner positions, currentTextElement and currentFontAsset must
// already describe this character.
void RichTextBase::FillGlyphQuad(float padding, float stylePadding, NuvroEngine::Color32 vertexColor)
{
    RichCharacterInfo& c = (*m_textInfo->characterInfo)[passCharacterCount];
    c.vertexBottomLeft.position = c.bottomLeft;
    c.vertexTopLeft.position = c.topLeft;
    c.vertexTopRight.position = c.topRight;
    c.vertexBottomRight.position = c.bottomRight;

    // The component's alpha is a ceiling: a colour tag can make a character more transparent than
    // the component, but not more opaque.
    const Color32 k = LimitAlpha(vertexColor, fontColor32.a);
    Color32 colors[4] = {k, k, k, k};
    // An open colour tag (a second item on the colour stack) wins over the gradient
    // unless the component overrides colour tags.
    if (m_enableVertexGradient && (m_overrideHtmlColors || colorStack.index <= 1))
    {
        // A gradient preset, when one is set, replaces the component's own four gradient colours.
        const Corners corners = m_fontColorGradientPreset.Get() != nullptr ? CornersOf(*m_fontColorGradientPreset) : CornersOf(m_fontColorGradient);
        const Color base = ToFloat(k);
        colors[0] = ToBytes(Product(base, corners.bottomLeft));
        colors[1] = ToBytes(Product(base, corners.topLeft));
        colors[2] = ToBytes(Product(base, corners.topRight));
        colors[3] = ToBytes(Product(base, corners.bottomRight));
    }
    // The tag's gradient multiplies whatever was computed above, flat colour or component
    // gradient. If both gradients have 0.5 in a channel at one corner, that channel ends at a
    // quarter of its base value.
    if (currentGradientPreset.Get() != nullptr)
    {
        const Corners tag = CornersOf(*currentGradientPreset);
        colors[0] = ToBytes(Product(ToFloat(colors[0]), tag.bottomLeft));
        colors[1] = ToBytes(Product(ToFloat(colors[1]), tag.topLeft));
        colors[2] = ToBytes(Product(ToFloat(colors[2]), tag.topRight));
        colors[3] = ToBytes(Product(ToFloat(colors[3]), tag.bottomRight));
    }
    c.vertexBottomLeft.color = colors[0];
    c.vertexTopLeft.color = colors[1];
    c.vertexTopRight.color = colors[2];
    c.vertexBottomRight.color = colors[3];

    // Read through the element's own reference: a copy of it per character costs more
    // than the rest of the quad.
    const NuvroEngine::TextCore::GlyphRect rect = currentTextElement->m_Glyph->glyphRect();
    const float atlasWidth = static_cast<float>(currentFontAsset->m_AtlasWidth);
    const float atlasHeight = static_cast<float>(currentFontAsset->m_AtlasHeight);
    // The UV rectangle grows by this much on every side, with the style part added for distance
    // field shaders only. For a glyph at x = 10 with a width of 20, padding 5 and style padding 1
    // in an atlas 512 wide, the UVs run from 4/512 to 36/512.
    const float reach = padding + (isSdfShader ? stylePadding : 0.0f);
    const float left = (static_cast<float>(rect.m_X) - reach) / atlasWidth;
    const float right = (static_cast<float>(rect.m_X) + reach + static_cast<float>(rect.m_Width)) / atlasWidth;
    const float bottom = (static_cast<float>(rect.m_Y) - reach) / atlasHeight;
    const float top = (static_cast<float>(rect.m_Y) + reach + static_cast<float>(rect.m_Height)) / atlasHeight;
    c.vertexBottomLeft.uv = Vector2{left, bottom};
    c.vertexTopLeft.uv = Vector2{left, top};
    c.vertexTopRight.uv = Vector2{right, top};
    c.vertexBottomRight.uv = Vector2{right, bottom};
}

// The sprite counterpart of FillGlyphQuad, with the same preconditions on the record and the
// current element. It blends in bytes, takes its UVs from the sprite sheet without padding, and
// needs currentSpriteAsset to have a sheet.
void RichTextBase::FillSpriteQuad(NuvroEngine::Color32 vertexColor)
{
    RichCharacterInfo& c = (*m_textInfo->characterInfo)[passCharacterCount];
    c.vertexBottomLeft.position = c.bottomLeft;
    c.vertexTopLeft.position = c.topLeft;
    c.vertexTopRight.position = c.topRight;
    c.vertexBottomRight.position = c.bottomRight;

    // This sets the member, not a local copy, so the tint stays on after this call until other
    // code resets it.
    if (m_tintAllSprites)
        tintSprite = true;
    Color32 k = tintSprite ? RichTextExtensions::Multiply(spriteColor, vertexColor) : spriteColor;
    // The vertex alpha is compared only when the sprite's own alpha lies below the component's.
    // With a component alpha of 200 and a vertex alpha of 80, a sprite alpha of 100 gives 80,
    // while 255 gives 200.
    k.a = k.a < fontColor32.a ? std::min(k.a, vertexColor.a) : fontColor32.a;
    Color32 colors[4] = {k, k, k, k};
    // Gradients reach tinted sprites only; an untinted sprite keeps its own colours. The colour
    // stack plays no part here, unlike in the glyph version.
    if (m_enableVertexGradient && tintSprite)
    {
        const Corners corners = m_fontColorGradientPreset.Get() != nullptr ? CornersOf(*m_fontColorGradientPreset) : CornersOf(m_fontColorGradient);
        colors[0] = RichTextExtensions::Multiply(k, ToBytes(corners.bottomLeft));
        colors[1] = RichTextExtensions::Multiply(k, ToBytes(corners.topLeft));
        colors[2] = RichTextExtensions::Multiply(k, ToBytes(corners.topRight));
        colors[3] = RichTextExtensions::Multiply(k, ToBytes(corners.bottomRight));
    }
    if (currentGradientPreset.Get() != nullptr && tintSprite)
    {
        const Corners tag = CornersOf(*currentGradientPreset);
        colors[0] = RichTextExtensions::Multiply(colors[0], ToBytes(tag.bottomLeft));
        colors[1] = RichTextExtensions::Multiply(colors[1], ToBytes(tag.topLeft));
        colors[2] = RichTextExtensions::Multiply(colors[2], ToBytes(tag.topRight));
        colors[3] = RichTextExtensions::Multiply(colors[3], ToBytes(tag.bottomRight));
    }
    c.vertexBottomLeft.color = colors[0];
    c.vertexTopLeft.color = colors[1];
    c.vertexTopRight.color = colors[2];
    c.vertexBottomRight.color = colors[3];

    const NuvroEngine::TextCore::GlyphRect rect = currentTextElement->m_Glyph->glyphRect();
    const ScriptRuntime::Ref<NuvroEngine::Texture> sheet = currentSpriteAsset->spriteSheet;
    const float sheetWidth = static_cast<float>(sheet->width());
    const float sheetHeight = static_cast<float>(sheet->height());
    const float left = static_cast<float>(rect.m_X) / sheetWidth;
    const float right = static_cast<float>(rect.m_X + rect.m_Width) / sheetWidth;
    const float bottom = static_cast<float>(rect.m_Y) / sheetHeight;
    const float top = static_cast<float>(rect.m_Y + rect.m_Height) / sheetHeight;
    c.vertexBottomLeft.uv = Vector2{left, bottom};
    c.vertexTopLeft.uv = Vector2{left, top};
    c.vertexTopRight.uv = Vector2{right, top};
    c.vertexBottomRight.uv = Vector2{right, bottom};
}

// Appends the record's four vertices to the buffer of its material and stores the place in
// vertexIndex. Glyph quads pass through here too, as the first step of CopyQuadToMeshBuffer.
void RichTextBase::CopySpriteQuadToMeshBuffer(int32_t i)
{
    RichCharacterInfo& c = (*m_textInfo->characterInfo)[i];
    RichMeshInfo& m = (*m_textInfo->meshInfo)[c.materialReferenceIndex];
    const int32_t v = m.vertexCount;
    c.vertexIndex = v;
    const RichVertex* corners[4] = {&c.vertexBottomLeft, &c.vertexTopLeft, &c.vertexTopRight, &c.vertexBottomRight};
    // The quad's last slot checked in each array once, then its four slots written in place.
    m.vertices->CheckIndex(v + 3);
    m.uv0->CheckIndex(v + 3);
    m.uv2->CheckIndex(v + 3);
    m.colors->CheckIndex(v + 3);
    // Plain pointers are enough from here on, because the checks above cover the last of the four
    // slots in each array.
    Vector3* positions = &(*m.vertices)[v];
    Vector2* uv0 = &(*m.uv0)[v];
    Vector2* uv2 = &(*m.uv2)[v];
    Color32* colors = &(*m.colors)[v];
    for (int32_t k = 0; k < 4; ++k)
    {
        positions[k] = corners[k]->position;
        uv0[k] = corners[k]->uv;
        uv2[k] = corners[k]->uv2;
        colors[k] = corners[k]->color;
    }
    // The count doubles as the next free slot, so the next quad with this material starts right
    // behind this one.
    m.vertexCount = v + 4;
}

// Volumetric text takes eight vertices per quad, front face first and back face after it, so the
// buffers must have been sized with eight per quad as well.
void RichTextBase::CopyQuadToMeshBuffer(int32_t i, bool volumetric)
{
    CopySpriteQuadToMeshBuffer(i);
    if (!volumetric)
        return;
    const RichCharacterInfo& c = (*m_textInfo->characterInfo)[i];
    RichMeshInfo& m = (*m_textInfo->meshInfo)[c.materialReferenceIndex];
    // The start comes from the record, because the copy above has already moved vertexCount past
    // the front face.
    const int32_t v = c.vertexIndex;
    const Vector3 depth{0.0f, 0.0f, m_fontSize * fontScaleValue};
    // Each back vertex is its front vertex shifted along z, with the same UVs and a fixed colour.
    // With v = 16 the front is 16 to 19, the back 20 to 23, and the count ends at 24.
    for (int32_t k = 0; k < 4; ++k)
    {
        const Vector3 front = (*m.vertices)[v + k];
        (*m.vertices)[v + 4 + k] = Vector3{front.x + depth.x, front.y + depth.y, front.z + depth.z};
        (*m.uv0)[v + 4 + k] = (*m.uv0)[v + k];
        (*m.uv2)[v + 4 + k] = (*m.uv2)[v + k];
        (*m.colors)[v + 4 + k] = Color32{255, 255, 128, 255};
    }
    m.vertexCount = v + 8;
}

namespace
{
// Without the underscore glyph there is nothing to cut lines from.
bool HasUnderscoreGlyph(RichTextBase& text)
{
    // The tests run from left to right, so m_Underline is known to be set before its glyph is
    // asked for. The font asset is included because the callers read the atlas size from it, and
    // the line strip its underline thickness.
    if (text.m_Underline.Get() != nullptr && text.m_Underline->glyph().Get() != nullptr && text.m_fontAsset.Get() != nullptr)
        return true;
    // Suppressing warnings silences the message only; the caller still draws nothing and leaves
    // its index unchanged.
    if (!RichTextSettings::suppressWarnings())
        NuvroEngine::Debug::LogWarning(System::String::New(kMissingUnderscoreWarning), ScriptRuntime::Ref<NuvroEngine::Object>(&text));
    return false;
}

// Resize counts in quads, so the needed vertex count has to be a multiple of four or the division
// would fall short. An index of 20 plus a strip of 12 asks for 32 / 4 = 8 quads.
void EnsureVertices(RichMeshInfo& buffer, int32_t needed)
{
    if (buffer.vertices.Get() == nullptr || buffer.vertices->Length() < needed)
        buffer.Resize(needed / 4);
}
} // namespace

// Builds a line from three quads: a start cap, a stretched middle and an end cap, each cut from
// the underscore glyph. They go into mesh buffer 0 from index onwards, and index moves on by 12 so
// that calls can be chained. The scales are divided by maxScale, which must not be zero.
void RichTextBase::AppendLineStrip(NuvroEngine::Vector3 start, NuvroEngine::Vector3 end, int32_t& index, float startScale, float endScale, float maxScale,
                                   float sdfScale, NuvroEngine::Color32 color)
{
    if (!HasUnderscoreGlyph(*this))
        return;
    RichMeshInfo& buffer = (*m_textInfo->meshInfo)[0];
    EnsureVertices(buffer, index + 12);

    // The lower of the two ends sets the height for the whole strip, which keeps it level when
    // start and end differ in y.
    const float y0 = std::min(start.y, end.y);
    const NuvroEngine::TextCore::Glyph& glyph = *m_Underline->glyph();
    const float g = glyph.metrics().m_Width;
    const float thickness = m_fontAsset->faceInfo().m_Numbers[kFaceUnderlineThickness];
    const float p = m_padding;
    const float d = end.x - start.x;
    // Each cap is half a glyph wide unless the line is too short for both. With a scaled glyph
    // width of 10, a line of 30 gets caps of 5 around a middle of 20; a line of 6 gets caps of 3
    // and a middle of no width.
    const float capWidth = d < g * maxScale ? d / 2.0f : g / 2.0f * maxScale;
    const float low = y0 - (thickness + p) * maxScale;
    const float high = y0 + p * maxScale;

    // Taken only after EnsureVertices, since a resize may put another array in the buffer.
    ScriptRuntime::Array<Vector3>& positions = *buffer.vertices;
    positions[index + 0] = Vector3{start.x, low, start.z};
    positions[index + 1] = Vector3{start.x, high, start.z};
    positions[index + 2] = Vector3{start.x + capWidth, high, start.z};
    positions[index + 3] = Vector3{start.x + capWidth, low, start.z};
    // Neighbouring quads repeat the positions of their common edge instead of sharing vertices,
    // because the UVs on the two sides of that edge differ.
    positions[index + 4] = positions[index + 3];
    positions[index + 5] = positions[index + 2];
    positions[index + 6] = Vector3{end.x - capWidth, high, end.z};
    positions[index + 7] = Vector3{end.x - capWidth, low, end.z};
    positions[index + 8] = positions[index + 7];
    positions[index + 9] = positions[index + 6];
    positions[index + 10] = Vector3{end.x, high, end.z};
    positions[index + 11] = Vector3{end.x, low, end.z};

    const NuvroEngine::TextCore::GlyphRect rect = glyph.glyphRect();
    const float atlasWidth = static_cast<float>(m_fontAsset->m_AtlasWidth);
    const float atlasHeight = static_cast<float>(m_fontAsset->m_AtlasHeight);
    const float x = static_cast<float>(rect.m_X);
    const float w = static_cast<float>(rect.m_Width);
    // Positions are padded at maxScale, so the UV margin at each end is scaled to that end's own
    // share: padding 4 with a start scale of 0.5 and a maxScale of 1 gives 2.
    const float startPadding = p * startScale / maxScale;
    const float endPadding = p * endScale / maxScale;
    const float bottom = (static_cast<float>(rect.m_Y) - p) / atlasHeight;
    const float top = (static_cast<float>(rect.m_Y + rect.m_Height) + p) / atlasHeight;
    const float outerLeft = (x - startPadding) / atlasWidth;
    const float middle = (x - startPadding + w / 2.0f) / atlasWidth;
    const float innerRight = (x + endPadding + w / 2.0f) / atlasWidth;
    const float outerRight = (x + endPadding + w) / atlasWidth;
    // The stretched quad samples only a sliver around the glyph's middle, 0.1 percent to each
    // side, so its length shows no change along the glyph. A middle of 0.5 gives 0.4995 to 0.5005.
    const float middleLeft = middle - 0.001f * middle;
    const float middleRight = middle + 0.001f * middle;
    // The entries follow the order of the positions above: bottom, top, top, bottom within each
    // quad.
    const Vector2 uvs[12] = {{outerLeft, bottom},   {outerLeft, top},   {middle, top},     {middle, bottom},     {middleLeft, bottom}, {middleLeft, top},
                             {middleRight, top},    {middleRight, bottom}, {innerRight, bottom}, {innerRight, top}, {outerRight, top},  {outerRight, bottom}};
    // The second channel packs the fraction along the line with 1 on the top edge; a
    // line of no length puts every inner vertex at its start.
    const float distanceField = std::fabs(sdfScale);
    const Color32 lineColor = LimitAlpha(color, fontColor32.a);
    for (int32_t k = 0; k < 12; ++k)
    {
        (*buffer.uv0)[index + k] = uvs[k];
        const bool topEdge = k == 1 || k == 2 || k == 5 || k == 6 || k == 9 || k == 10;
        // The outer vertices get exactly 0 and 1 without a division. For a line of 30 with caps of
        // 5, vertex 2 has the fraction 1/6, which packs to 85 * 4096 + 511 = 348671 on the top
        // edge.
        float fraction = k <= 1 ? 0.0f : k >= 10 ? 1.0f : d != 0.0f ? (positions[index + k].x - start.x) / d : 0.0f;
        (*buffer.uv2)[index + k] = Vector2{std::trunc(fraction * 511.0f) * 4096.0f + (topEdge ? 511.0f : 0.0f), distanceField};
        (*buffer.colors)[index + k] = lineColor;
    }
    index += 12;
}

// Adds one flat rectangle to mesh buffer 0, with start as its first corner and end as the opposite
// one. As with the line strip, index advances past the new vertices, or stays put when there is no
// underscore glyph.
void RichTextBase::AppendHighlightQuad(NuvroEngine::Vector3 start, NuvroEngine::Vector3 end, int32_t& index, NuvroEngine::Color32 color)
{
    if (!HasUnderscoreGlyph(*this))
        return;
    RichMeshInfo& buffer = (*m_textInfo->meshInfo)[0];
    EnsureVertices(buffer, index + 4);

    ScriptRuntime::Array<Vector3>& positions = *buffer.vertices;
    positions[index + 0] = start;
    positions[index + 1] = Vector3{start.x, end.y, 0.0f};
    positions[index + 2] = end;
    positions[index + 3] = Vector3{end.x, start.y, 0.0f};

    const NuvroEngine::TextCore::GlyphRect rect = m_Underline->glyph()->glyphRect();
    // All four vertices use the centre of the underscore glyph, so the whole rectangle samples a
    // single atlas point and is filled evenly at any size. A glyph at x = 10 with a width of 20
    // gives 20 divided by the atlas width.
    const Vector2 centre{(static_cast<float>(rect.m_X) + static_cast<float>(rect.m_Width) / 2.0f) / static_cast<float>(m_fontAsset->m_AtlasWidth),
                         (static_cast<float>(rect.m_Y) + static_cast<float>(rect.m_Height) * 0.5f) / static_cast<float>(m_fontAsset->m_AtlasHeight)};
    // The highlight obeys the same alpha ceiling as the text, so it fades with the component.
    const Color32 quadColor = LimitAlpha(color, fontColor32.a);
    for (int32_t k = 0; k < 4; ++k)
    {
        (*buffer.uv0)[index + k] = centre;
        (*buffer.uv2)[index + k] = Vector2{0.0f, 1.0f};
        (*buffer.colors)[index + k] = quadColor;
    }
    index += 4;
}
} // namespace RichText
