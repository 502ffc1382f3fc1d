#pragma once
// A text drawn as one quad per glyph from a fixed-advance font: the text's lines, its
// scale and anchor, and its bounds. Glyph images are the font's business; the geometry
// here gives each character its cell.

#include <string>

#include "Platform/Sprite2D/Sprite2DTypes.h"

namespace Sprite2D
{
struct FixedFont
{
    float advance = 0.5f;    // units per character
    float lineHeight = 1.0f; // units per line
};

class TextMesh
{
public:
    explicit TextMesh(FixedFont font = {}) : m_Font(font) {}

    const std::string& Text() const { return m_Text; }
    void SetText(std::string text);
    Vector3 Scale() const { return m_Scale; }
    void SetScale(Vector3 scale);
    Anchor GetAnchor() const { return m_Anchor; }
    void SetAnchor(Anchor anchor);
    Color GetColor() const { return m_Color; }
    void SetColor(Color color)
    {
        m_Color = color;
        m_Dirty = true;
    }

    // Lines split at '\n'; characters counted as UTF-8 code points.
    int LineCount() const;
    Rect Bounds() const;
    // Quads of the visible (non-space) characters.
    const MeshData& Mesh() const;

private:
    void Build() const;

    FixedFont m_Font;
    std::string m_Text;
    Vector3 m_Scale{1, 1, 1};
    Anchor m_Anchor = Anchor::kUpperLeft;
    Color m_Color;
    mutable MeshData m_Mesh;
    mutable Rect m_Bounds;
    mutable bool m_Dirty = true;
};
}
