#pragma once
// A sprite: one definition of a collection drawn as a quad, with colour, scale, flips,
// a sorting order and an anchor (the point of the sprite at its origin). Changes that move
// vertices mark the geometry for a rebuild, done once when it is next read; a colour
// change rewrites only the colours.
// Sliced sprites stretch their middle and keep their borders, clipped sprites show a part
// of their definition, bars are sliced sprites whose length is set along x.

#include <string_view>

#include "Platform/Sprite2D/SpriteCollection.h"

namespace Sprite2D
{
class Sprite
{
public:
    explicit Sprite(const SpriteCollection* collection = nullptr, int spriteId = 0);
    virtual ~Sprite() = default;

    // Switches to the named sprite of a collection (null: the current one). A name the
    // collection lacks logs an error line and keeps the sprite as it was; answers whether
    // the sprite was set.
    bool SetSprite(const SpriteCollection* collection, std::string_view name);
    bool SetSprite(std::string_view name) { return SetSprite(nullptr, name); }
    // The same by id, which is checked against the collection.
    bool SetSprite(const SpriteCollection* collection, int spriteId);
    bool SetSprite(int spriteId) { return SetSprite(nullptr, spriteId); }

    const SpriteCollection* Collection() const { return m_Collection; }
    int SpriteId() const { return m_SpriteId; }
    // Null while the sprite has no collection.
    const SpriteDefinition* CurrentDefinition() const;

    Color GetColor() const { return m_Color; }
    void SetColor(Color color);
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float alpha);

    Vector3 Scale() const { return m_Scale; }
    void SetScale(Vector3 scale);
    bool FlipX() const { return m_FlipX; }
    bool FlipY() const { return m_FlipY; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    Anchor GetAnchor() const { return m_Anchor; }
    void SetAnchor(Anchor anchor);

    // The drawn size in units before scale and flips.
    virtual Vector2 Size() const;
    // The local bounds of the geometry, scale and flips applied.
    Rect Bounds() const;
    const MeshData& Mesh() const;
    // How often the geometry was rebuilt (a change of colour alone does not count).
    int BuildCount() const { return m_BuildCount; }

protected:
    void Invalidate() { m_Dirty = true; }
    void Build() const;
    // Fills the geometry of the unscaled sprite with its lower left corner at the origin.
    virtual void BuildGeometry(MeshData& mesh) const;
    void AddQuad(MeshData& mesh, Rect position, Rect uv) const;
    float PixelsPerUnit() const { return m_Collection ? m_Collection->PixelsPerUnit() : 100.0f; }

    const SpriteCollection* m_Collection;
    int m_SpriteId;
    Color m_Color;
    Vector3 m_Scale{1, 1, 1};
    bool m_FlipX = false, m_FlipY = false;
    int m_SortingOrder = 0;
    Anchor m_Anchor = Anchor::kMiddleCenter;
    mutable MeshData m_Mesh;
    mutable int m_BuildCount = 0;
    mutable bool m_Dirty = true;
};

// Borders in texture pixels of the definition: they keep their size while the middle
// stretches to the dimensions (pixels).
struct Borders
{
    float left = 0, bottom = 0, right = 0, top = 0;
};

class SlicedSprite : public Sprite
{
public:
    using Sprite::Sprite;

    Vector2 Dimensions() const { return m_Dimensions; }
    void SetDimensions(Vector2 dimensions);
    Borders GetBorders() const { return m_Borders; }
    void SetBorders(Borders borders);
    Vector2 Size() const override;

protected:
    void BuildGeometry(MeshData& mesh) const override;

    Vector2 m_Dimensions{100, 100};
    Borders m_Borders;
};

// A sliced sprite as a bar: its length is its width in pixels, never below its borders.
class Bar : public SlicedSprite
{
public:
    using SlicedSprite::SlicedSprite;

    float Length() const { return m_Dimensions.x; }
    void SetLength(float length);
};

class ClippedSprite : public Sprite
{
public:
    using Sprite::Sprite;

    // The part shown, as fractions of the definition (0, 0, 1, 1 is all of it); clamped
    // into the definition.
    Rect ClipRect() const { return m_ClipRect; }
    void SetClipRect(Rect clip);

protected:
    void BuildGeometry(MeshData& mesh) const override;

    Rect m_ClipRect{0, 0, 1, 1};
};
}
