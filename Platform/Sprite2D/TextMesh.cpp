/*
 * Lays text out on a grid of equal cells and caches the quads and the box around them. The setters
 * store their value and raise m_Dirty; the next Bounds or Mesh call runs Build, which refreshes
 * both results at once, so a run of changes costs one build. Build is const but writes mutable
 * members, so a read may change the object, and a reference got from Mesh shows the new contents
 * after a rebuild.
 */
#include "Platform/Sprite2D/TextMesh.h"

#include <algorithm>
#include <vector>

namespace Sprite2D
{
namespace
{
// Code points per line, continuation bytes not counted.
std::vector<std::vector<bool>> TextLines(const std::string& text)
{
    std::vector<std::vector<bool>> lines(1);
    for (unsigned char c : text)
    {
        // UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte character adds one cell.
        // False marks blank characters, which keep their cell but get no quad.
        if (c == '\n')
            lines.emplace_back();
        else if ((c & 0xC0) != 0x80)
            lines.back().push_back(c != ' ' && c != '\t' && c != '\r');
    }
    return lines;
}
}

void TextMesh::SetText(std::string text)
{
    m_Text = std::move(text);
    m_Dirty = true;
}

void TextMesh::SetScale(Vector3 scale)
{
    m_Scale = scale;
    m_Dirty = true;
}

void TextMesh::SetAnchor(Anchor anchor)
{
    m_Anchor = anchor;
    m_Dirty = true;
}

int TextMesh::LineCount() const
{
    return static_cast<int>(TextLines(m_Text).size());
}

Rect TextMesh::Bounds() const
{
    if (m_Dirty)
        Build();
    return m_Bounds;
}

const MeshData& TextMesh::Mesh() const
{
    if (m_Dirty)
        Build();
    return m_Mesh;
}

void TextMesh::Build() const
{
    m_Dirty = false;
    m_Mesh.Clear();
    std::vector<std::vector<bool>> lines = TextLines(m_Text);
    size_t longest = 0;
    for (const auto& line : lines)
        longest = std::max(longest, line.size());
    float width = static_cast<float>(longest) * m_Font.advance;
    // Empty text still yields one empty line, which would otherwise give the box a height.
    float height = m_Text.empty() ? 0 : static_cast<float>(lines.size()) * m_Font.lineHeight;
    // The text's box before scale, lower left at the origin, moved so the anchor is at 0.
    float left = -width * 0.5f * static_cast<float>(AnchorColumn(m_Anchor));
    float bottom = -height * 0.5f * static_cast<float>(AnchorRow(m_Anchor));
    m_Bounds = {left * m_Scale.x, bottom * m_Scale.y, width * m_Scale.x, height * m_Scale.y};
    // A negative scale makes the extent negative; shifting the corner describes the same box with
    // a positive size: x 1, width 2 at scale -1 gives {-1, -2}, then {-3, 2}.
    if (m_Scale.x < 0)
        m_Bounds = {m_Bounds.x + m_Bounds.width, m_Bounds.y, -m_Bounds.width, m_Bounds.height};
    if (m_Scale.y < 0)
        m_Bounds = {m_Bounds.x, m_Bounds.y + m_Bounds.height, m_Bounds.width, -m_Bounds.height};
    for (size_t row = 0; row < lines.size(); ++row)
    {
        // Rows run downwards: with bottom -2, height 2 and line height 1, row 0 starts at -1 and
        // row 1 at -2.
        float y = bottom + height - static_cast<float>(row + 1) * m_Font.lineHeight;
        for (size_t column = 0; column < lines[row].size(); ++column)
        {
            if (!lines[row][column])
                continue;
            float x = left + static_cast<float>(column) * m_Font.advance;
            int32_t first = static_cast<int32_t>(m_Mesh.positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                float cx = x + (corner & 1 ? m_Font.advance : 0), cy = y + (corner & 2 ? m_Font.lineHeight : 0);
                m_Mesh.positions.push_back({cx * m_Scale.x, cy * m_Scale.y, 0});
                m_Mesh.uvs.push_back({corner & 1 ? 1.0f : 0.0f, corner & 2 ? 1.0f : 0.0f});
                m_Mesh.colors.push_back(m_Color);
            }
            // Bit 0 of a corner means right and bit 1 top, so the two triangles share the diagonal
            // from corner 1 to corner 2.
            for (int32_t index : {0, 2, 1, 1, 2, 3})
                m_Mesh.indices.push_back(first + index);
        }
    }
}
}
