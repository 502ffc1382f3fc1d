#pragma once
// The script-visible text generator: lays out a text with the settings of one Populate
// call (best-fit size search, anchoring of the block inside the generation rectangle
// around its pivot) and keeps the vertices, characters and lines in the y-up space of
// that rectangle, whose pivot point is the origin. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace TextRendering
{
class Font;

// Bits of a Populate result.
enum TextGenerationError : uint32_t
{
    kTextGenerationSizeIgnored = 1u << 0,   // a static font served another size
    kTextGenerationStyleIgnored = 1u << 1,  // a static font served style 0
    kTextGenerationNoFont = 1u << 2,
};

struct TextGenerationSettings
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t fontSize = 0;
    float scale = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = true;
    bool bestFit = false;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    int32_t heightMode = 0;  // 1: the text may overflow the height
    int32_t widthMode = 0;   // 1: no wrapping
    bool measureBounds = false;
    int32_t anchor = 0;
    Vector2f extents = Vector2f(0.0f, 0.0f);
    Vector2f pivot = Vector2f(0.0f, 0.0f);
    bool keepOverflowingLines = false;
    bool alignByGlyphBounds = false;
};

// The script's vertex, character and line records, field for field.
struct TextGeneratorVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float uv2[2];
    float uv3[2];
};
static_assert(sizeof(TextGeneratorVertex) == 76);

struct TextGeneratorCharacter
{
    Vector2f cursorPosition;
    float width;
};
static_assert(sizeof(TextGeneratorCharacter) == 12);

struct TextGeneratorLine
{
    int32_t startCharacter;
    int32_t height;
    float topY;
    float leading;
};
static_assert(sizeof(TextGeneratorLine) == 16);

class TextGenerator
{
public:
    // False without a font (error bit 4, the arrays kept); otherwise the arrays are
    // replaced and the generator is valid.
    bool Populate(const TextGenerationSettings& settings, uint32_t& errorFlags);

    bool IsValid() const { return m_Valid; }
    const std::vector<TextGeneratorVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<TextGeneratorCharacter>& GetCharacters() const { return m_Characters; }
    const std::vector<TextGeneratorLine>& GetLines() const { return m_Lines; }
    int32_t GetCharacterCount() const { return m_Valid ? int32_t(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Valid ? int32_t(m_Lines.size()) : 0; }
    Rectf GetRectExtents() const { return Rectf(0.0f, 0.0f, m_RectWidth, m_RectHeight); }
    int32_t GetAppliedFontSize() const { return m_AppliedFontSize; }

private:
    std::vector<TextGeneratorVertex> m_Vertices;
    std::vector<TextGeneratorCharacter> m_Characters;
    std::vector<TextGeneratorLine> m_Lines;
    bool m_Valid = false;
    float m_RectWidth = 0.0f;
    float m_RectHeight = 0.0f;
    int32_t m_AppliedFontSize = 0;
};
} // namespace TextRendering
