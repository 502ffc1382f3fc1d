#pragma once
// The text module's one layout engine: a UTF-16 text, a font and the layout settings become
// one quad per character (four layout vertices: top-left, top-right, bottom-right,
// bottom-left), a cursor position and width per character and a record per line. It
// applies rich-text tags, wraps words at a width, places tab stops, kerns pairs, aligns
// each line, takes line metrics from the font and stops at a height limit.
//
// The layout space is y-down; its origin is the left end of the alignment line at the
// top of the text block. Character i owns vertices 4i .. 4i + 3; one more character (a
// newline at the end) always finishes the last line, so a text of n characters has
// n + 1 of everything. Main thread only.

#include <cstdint>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TextRendering
{
class Font;

// Materials a text may address with its tags.
constexpr int32_t kMaxTextMaterials = 8;

struct TextLayoutVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(TextLayoutVertex) == 24);

struct TextLineInfo
{
    int32_t startCharacter = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
};

enum TextHorizontalAlignment : int32_t
{
    kTextAlignLeft = 0,
    kTextAlignCenter = 1,
    kTextAlignRight = 2,
};

// The column of a text anchor (0 .. 8, row by row from the upper left); other values left.
int32_t AnchorColumn(int32_t anchor);

struct TextLayoutSettings
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;
    ColorRGBA32 color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    int32_t size = 0;  // 0: the font's size
    float wrapWidth = 0.0f;  // 0 or less: no wrapping
    float heightLimit = 0.0f;
    bool richText = true;
    int32_t style = 0;
    float scale = 1.0f;
    float lineSpacing = 1.0f;
    float roundingUnit = 1.0f;
    float ratio = 1.0f;
    int32_t alignment = kTextAlignLeft;
    int32_t tabSize = 4;  // in space widths
    bool pixelRounding = true;
    bool keepOverflowingLines = false;
    bool alignByGlyphBounds = false;
};

class TextLayoutState
{
public:
    // The vertex array is the caller's; the layout overwrites it.
    TextLayoutState(const TextLayoutSettings& settings, std::vector<TextLayoutVertex>& vertices);

    // Scans the tags, requests the characters from the font and sizes the arrays.
    void Prepare();
    // Lays out every character; false when the text did not fit (a word wider than the
    // wrap width, or lines beyond the height limit).
    bool Layout();
    // Rebuilds the vertex array from the material lists in material order; characters
    // that belong to no material (whitespace, newlines, tags) drop out.
    void GroupByMaterial();
    // (x, y, width, height) of the laid-out block in layout space.
    Rectf GetTextRect() const;

    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const std::vector<TextLineInfo>& GetLines() const { return m_Lines; }
    const std::vector<std::vector<int32_t>>& GetMaterialCharacters() const { return m_MaterialCharacters; }
    // The bits of size and style overrides a static font ignored.
    int32_t GetErrorFlags() const { return m_ErrorFlags; }
    int32_t GetEffectiveSize() const { return m_EffectiveSize; }

private:
    struct Style
    {
        int32_t style;
        ColorRGBA32 color;
        int32_t size;
        int32_t material;
    };

    float Round(float value) const;
    float ScaledMetric(float metric, float size) const;
    bool ApplyTags();
    bool EmitInlineQuad(const RichTextTag& tag);
    bool PlaceGlyph(uint16_t character);
    bool PlaceAdvance(float advance);  // word start and wrap of a glyph, then the pen moves
    void PlaceSpace();
    bool PlaceTab();
    bool PlaceNewline();
    bool BreakLine();
    bool FinishLine(int32_t first, int32_t end, float& advance);
    void AlignLine(int32_t first, int32_t last, int32_t lastVisible);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void WriteDegenerateQuad(int32_t index);
    TextLayoutVertex* QuadOf(int32_t index) { return &m_Vertices[size_t(index) * 4]; }

    TextLayoutSettings m_Settings;
    std::vector<TextLayoutVertex>& m_Vertices;
    dynamic_array<RichTextTag> m_Tags;
    std::vector<std::vector<int32_t>> m_MaterialCharacters;
    std::vector<Style> m_StyleStack;

    int32_t m_EffectiveSize = 0;
    float m_Ascent = 0.0f;  // the font's, unscaled
    float m_TabWidth = 0.0f;
    int32_t m_ErrorFlags = 0;

    int32_t m_NextTag = 0;
    int32_t m_Index = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordMark = 0;
    int32_t m_LineStart = 0;
    int32_t m_EndOfLastWord = -1;
    float m_MinY = 0.0f;
    float m_MaxY = 0.0f;
    float m_PreviousDescent = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    int32_t m_WhitespaceCount = 0;
    float m_MaxLineWidth = 0.0f;
    float m_PenX = 0.0f;
    float m_PenY = 0.0f;
    float m_PenZ = 0.0f;
    bool m_Fits = true;

    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_CharacterWidths;
    std::vector<float> m_CharacterSizes;
    std::vector<TextLineInfo> m_Lines;
};
} // namespace TextRendering
