/*
 * Turns a sprite definition from a collection into a quad mesh, built only when somebody asks for
 * it. Setters store a value and mark the mesh out of date; Mesh and Bounds then run Build, which
 * gets raw quads from BuildGeometry and applies anchor, scale, flips and color. The sliced and
 * clipped variants supply their own geometry, measured from the same corner at the origin, and
 * leave the rest to Build. A color change alone does not cause a rebuild.
 */
#include "Platform/Sprite2D/Sprite.h"

#include <algorithm>
#include <string>

namespace Sprite2D
{
namespace
{
// NaN is the one value that differs from itself; it becomes 0 here because std::clamp would let it
// through.
float Clamp01(float v)
{
    return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}

// An id the collection does not accept falls back to 0 without an error, unlike SetSprite, which
// logs and refuses.
Sprite::Sprite(const SpriteCollection* collection, int spriteId)
    : m_Collection(collection), m_SpriteId(collection && collection->IsValidId(spriteId) ? spriteId : 0)
{
}

// A null collection means the current one. A failed lookup logs and leaves the sprite showing what
// it did before.
bool Sprite::SetSprite(const SpriteCollection* collection, std::string_view name)
{
    const SpriteCollection* target = collection ? collection : m_Collection;
    int id = target ? target->FindId(name) : -1;
    if (id < 0)
    {
        LogError("Sprite \"" + std::string(name) + "\" not found in collection \"" +
                 (target ? target->Name() : std::string()) + "\"");
        return false;
    }
    return SetSprite(target, id);
}

// Validation comes before any assignment, so a refused id changes neither collection nor sprite.
bool Sprite::SetSprite(const SpriteCollection* collection, int spriteId)
{
    const SpriteCollection* target = collection ? collection : m_Collection;
    if (!target || !target->IsValidId(spriteId))
    {
        LogError("Sprite id " + std::to_string(spriteId) + " is outside collection \"" +
                 (target ? target->Name() : std::string()) + "\"");
        return false;
    }
    m_Collection = target;
    m_SpriteId = spriteId;
    const_cast<SpriteCollection*>(target)->MarkTextureUsed(target->Definition(spriteId)->texture);
    Invalidate();
    return true;
}

const SpriteDefinition* Sprite::CurrentDefinition() const
{
    return m_Collection ? m_Collection->Definition(m_SpriteId) : nullptr;
}

void Sprite::SetColor(Color color)
{
    m_Color = color;
    // A mesh that is up to date is recolored in place. One awaiting a rebuild is left alone, since
    // Build fills the colors from m_Color.
    if (!m_Dirty)
        std::fill(m_Mesh.colors.begin(), m_Mesh.colors.end(), m_Color);
}

void Sprite::SetAlpha(float alpha)
{
    Color color = m_Color;
    color.a = alpha;
    SetColor(color);
}

void Sprite::SetScale(Vector3 scale)
{
    m_Scale = scale;
    Invalidate();
}

void Sprite::SetFlipX(bool flip)
{
    m_FlipX = flip;
    Invalidate();
}

void Sprite::SetFlipY(bool flip)
{
    m_FlipY = flip;
    Invalidate();
}

void Sprite::SetAnchor(Anchor anchor)
{
    m_Anchor = anchor;
    Invalidate();
}

// The size in world units before scale; Bounds is the one that includes scale, flips and anchor.
Vector2 Sprite::Size() const
{
    const SpriteDefinition* definition = CurrentDefinition();
    if (!definition)
        return {};
    Rect bounds = definition->Bounds(PixelsPerUnit());
    return {bounds.width, bounds.height};
}

const MeshData& Sprite::Mesh() const
{
    if (m_Dirty)
        Build();
    return m_Mesh;
}

Rect Sprite::Bounds() const
{
    // Called for its side effect: it brings m_Mesh up to date before the positions are read.
    Mesh();
    if (m_Mesh.positions.empty())
        return {};
    float minX = m_Mesh.positions[0].x, maxX = minX, minY = m_Mesh.positions[0].y, maxY = minY;
    for (const Vector3& p : m_Mesh.positions)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void Sprite::Build() const
{
    // Cleared before the early return, so a sprite without a definition keeps an empty mesh and is
    // not rebuilt on each request.
    m_Dirty = false;
    ++m_BuildCount;
    m_Mesh.Clear();
    if (!CurrentDefinition())
        return;
    BuildGeometry(m_Mesh);
    // Anchor, then scale and flips about the anchor point.
    Vector2 size = Size();
    // Each anchor step moves the mesh by half its size: at width 4, a column of 1 shifts x by -2
    // and a column of 2 by -4. The shift precedes the scaling, which keeps the anchor point at the
    // origin.
    float offsetX = -size.x * 0.5f * static_cast<float>(AnchorColumn(m_Anchor));
    float offsetY = -size.y * 0.5f * static_cast<float>(AnchorRow(m_Anchor));
    float scaleX = m_FlipX ? -m_Scale.x : m_Scale.x;
    float scaleY = m_FlipY ? -m_Scale.y : m_Scale.y;
    for (Vector3& p : m_Mesh.positions)
    {
        p.x = (p.x + offsetX) * scaleX;
        p.y = (p.y + offsetY) * scaleY;
    }
    // A single flip turns the triangles over; swapping their winding keeps them facing.
    if (m_FlipX != m_FlipY)
        for (size_t i = 0; i + 2 < m_Mesh.indices.size(); i += 3)
            std::swap(m_Mesh.indices[i + 1], m_Mesh.indices[i + 2]);
    m_Mesh.colors.assign(m_Mesh.positions.size(), m_Color);
}

void Sprite::BuildGeometry(MeshData& mesh) const
{
    Vector2 size = Size();
    AddQuad(mesh, {0, 0, size.x, size.y}, CurrentDefinition()->uv);
}

// Appends four vertices and two triangles. Indices are offset by the vertices already present, so
// a second quad in the same mesh uses 4, 6, 5 and 5, 6, 7. Positions and uvs must be pushed in the
// same corner order.
void Sprite::AddQuad(MeshData& mesh, Rect position, Rect uv) const
{
    int32_t first = static_cast<int32_t>(mesh.positions.size());
    mesh.positions.push_back({position.x, position.y, 0});
    mesh.positions.push_back({position.x + position.width, position.y, 0});
    mesh.positions.push_back({position.x, position.y + position.height, 0});
    mesh.positions.push_back({position.x + position.width, position.y + position.height, 0});
    mesh.uvs.push_back({uv.x, uv.y});
    mesh.uvs.push_back({uv.x + uv.width, uv.y});
    mesh.uvs.push_back({uv.x, uv.y + uv.height});
    mesh.uvs.push_back({uv.x + uv.width, uv.y + uv.height});
    for (int32_t index : {0, 2, 1, 1, 2, 3})
        mesh.indices.push_back(first + index);
}

void SlicedSprite::SetDimensions(Vector2 dimensions)
{
    // Negative values become 0, and so does NaN, because std::max returns its first argument when
    // the comparison fails.
    m_Dimensions = {std::max(0.0f, dimensions.x), std::max(0.0f, dimensions.y)};
    Invalidate();
}

void SlicedSprite::SetBorders(Borders borders)
{
    m_Borders = {std::max(0.0f, borders.left), std::max(0.0f, borders.bottom), std::max(0.0f, borders.right),
                 std::max(0.0f, borders.top)};
    Invalidate();
}

// Dimensions are held in pixels and converted here, so Build anchors by the chosen size and not by
// the definition's own.
Vector2 SlicedSprite::Size() const
{
    return {m_Dimensions.x / PixelsPerUnit(), m_Dimensions.y / PixelsPerUnit()};
}

// Cuts the sprite into a 3 by 3 grid whose corners keep their pixel size while the middle
// stretches. Build has already made sure that a definition exists.
void SlicedSprite::BuildGeometry(MeshData& mesh) const
{
    const SpriteDefinition& definition = *CurrentDefinition();
    float ppu = PixelsPerUnit();
    // The borders shrink together when the dimensions are smaller than both of them.
    auto edges = [](float first, float second, float length, float* out) {
        // Borders of 6 and 2 in a length of 4 give a squeeze of 0.5 and edges 0, 3, 3, 4, leaving
        // a middle of zero width. The second test avoids dividing by zero.
        float squeeze = first + second > length && first + second > 0 ? length / (first + second) : 1.0f;
        out[0] = 0;
        out[1] = first * squeeze;
        out[2] = length - second * squeeze;
        out[3] = length;
    };
    float xs[4], ys[4];
    edges(m_Borders.left, m_Borders.right, m_Dimensions.x, xs);
    edges(m_Borders.bottom, m_Borders.top, m_Dimensions.y, ys);
    float sourceWidth = std::max(definition.pixelSize.x, 1.0f), sourceHeight = std::max(definition.pixelSize.y, 1.0f);
    // Texture cuts use the unsqueezed borders as a share of the source: a left border of 8 in a
    // 32-pixel source with uv width 0.5 lies 0.125 in.
    float us[4] = {definition.uv.x, definition.uv.x + definition.uv.width * m_Borders.left / sourceWidth,
                   definition.uv.x + definition.uv.width * (1 - m_Borders.right / sourceWidth),
                   definition.uv.x + definition.uv.width};
    float vs[4] = {definition.uv.y, definition.uv.y + definition.uv.height * m_Borders.bottom / sourceHeight,
                   definition.uv.y + definition.uv.height * (1 - m_Borders.top / sourceHeight),
                   definition.uv.y + definition.uv.height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            AddQuad(mesh,
                    {xs[column] / ppu, ys[row] / ppu, (xs[column + 1] - xs[column]) / ppu, (ys[row + 1] - ys[row]) / ppu},
                    {us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]});
}

void Bar::SetLength(float length)
{
    // The length never drops below both end caps: with borders of 4 and 4, a request for 5 gives
    // 8. NaN gives that minimum too.
    float minimum = m_Borders.left + m_Borders.right;
    SetDimensions({length != length ? minimum : std::max(length, minimum), m_Dimensions.y});
}

void ClippedSprite::SetClipRect(Rect clip)
{
    float x = Clamp01(clip.x), y = Clamp01(clip.y);
    // Width and height are limited to what remains past the corner, so x 0.75 with width 0.5 keeps
    // 0.25 and the clip stays inside the sprite.
    m_ClipRect = {x, y, std::min(Clamp01(clip.width), 1 - x), std::min(Clamp01(clip.height), 1 - y)};
    Invalidate();
}

void ClippedSprite::BuildGeometry(MeshData& mesh) const
{
    const SpriteDefinition& definition = *CurrentDefinition();
    Vector2 size = Size();
    // The same fractions cut both position and uv, so the visible part keeps its place and texture
    // scale instead of stretching over the whole sprite.
    AddQuad(mesh,
            {size.x * m_ClipRect.x, size.y * m_ClipRect.y, size.x * m_ClipRect.width, size.y * m_ClipRect.height},
            {definition.uv.x + definition.uv.width * m_ClipRect.x, definition.uv.y + definition.uv.height * m_ClipRect.y,
             definition.uv.width * m_ClipRect.width, definition.uv.height * m_ClipRect.height});
}
}
