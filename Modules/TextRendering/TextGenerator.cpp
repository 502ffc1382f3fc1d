/*
 * Turns one set of generation settings into finished vertex, character and line records. Populate
 * derives a start size and limits, runs a TextLayoutState over the text once, or several times
 * when best fit searches for a size, and copies out the results of the last run. The layout works
 * y-down with its lines aligned to x 0, so the copy adds the anchor and pivot offset and negates
 * y. Vertices stay in character order, four per character, because nothing here groups them by
 * material.
 */
#include "Modules/TextRendering/TextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextLayout.h"

namespace TextRendering
{
namespace
{
// Extents get a hair more room so that a text exactly as wide as its rectangle fits.
constexpr float kExtentsSlack = 0.0001f;

// Rounds down before capping, so 12.9 gives 12.
int32_t CappedSize(float size)
{
    return std::min(int32_t(std::floor(size)), kMaxFontSize);
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
float RoundToUnit(float value)
{
    return std::floor(value + 0.5f);
}

} // namespace

bool TextGenerator::Populate(const TextGenerationSettings& settings, uint32_t& errorFlags)
{
    errorFlags = 0;
    // Cleared before the font check, so after a failed call the count getters return 0 although
    // the arrays still hold the former result.
    m_Valid = false;
    Font* font = settings.font;
    if (font == nullptr)
    {
        errorFlags = kTextGenerationNoFont;
        return false;
    }

    const int32_t alignment = AnchorColumn(settings.anchor);
    const float scaledWidth = settings.extents.x * settings.scale + kExtentsSlack;
    const float scaledHeight = settings.extents.y * settings.scale + kExtentsSlack;
    // Extents of 0 still leave a limit of 0.0001, which matters because the layout takes a wrap
    // width of exactly 0 as no wrapping.
    const float wrapWidth = settings.widthMode == 1 ? FLT_MAX : scaledWidth;
    const float heightLimit = settings.heightMode == 1 ? FLT_MAX : scaledHeight;

    // A static font keeps a size of 0 here; the layout then falls back to the font's own size,
    // while the applied size is reported as 0.
    const int32_t fontSize = settings.fontSize == 0 && font->IsDynamic() ? font->m_FontSize : settings.fontSize;
    const int32_t baseSize = CappedSize(float(fontSize) * settings.scale);
    int32_t low = CappedSize(float(settings.bestFitMinSize) * settings.scale);
    int32_t high = CappedSize(float(std::max(settings.bestFitMinSize, settings.bestFitMaxSize)) * settings.scale);
    // With both directions free to overflow there is no limit to fit into, so the search is
    // skipped.
    const bool bestFit = settings.bestFit && !(settings.widthMode == 1 && settings.heightMode == 1);
    int32_t startSize = baseSize;
    if (bestFit)
        startSize = baseSize < low ? low : std::min(baseSize, high);

    TextLayoutSettings layout;
    layout.text = settings.text;
    layout.length = settings.length;
    layout.font = font;
    layout.color = ColorRGBA32::FromColorRGBAf(settings.color);
    layout.size = startSize;
    layout.wrapWidth = wrapWidth;
    layout.heightLimit = heightLimit;
    layout.richText = settings.richText;
    layout.style = settings.fontStyle;
    layout.scale = settings.scale;
    layout.lineSpacing = settings.lineSpacing;
    layout.roundingUnit = 1.0f;
    layout.alignment = alignment;
    layout.tabSize = 4;
    layout.pixelRounding = true;
    layout.keepOverflowingLines = settings.keepOverflowingLines;
    layout.alignByGlyphBounds = settings.alignByGlyphBounds;

    // Each probe is a fresh layout run; the bisection keeps the largest size that fitted.
    // The probes share one vertex array: each run refills it whole, and its storage is
    // kept from one probe to the next instead of being made anew for every size.
    int32_t probe = startSize;
    // Declared before the state, which writes into it by reference, so that it outlives the state.
    std::vector<TextLayoutVertex> vertices;
    std::unique_ptr<TextLayoutState> state;
    for (;;)
    {
        // The probe travels as a ratio so that sizes in rich text tags shrink along with the base
        // size: from a start of 40, probe 25 gives 0.625, and a tag size of 32 becomes 20 at scale
        // 1.
        layout.ratio = startSize != 0 ? float(probe) / float(startSize) : 1.0f;
        state.reset();
        state = std::make_unique<TextLayoutState>(layout, vertices);
        state->Prepare();
        const bool fits = state->Layout();
        if (!bestFit || low >= high)
            break;
        if (fits)
            low = probe;
        else
            high = probe - 1;
        // The results are read from the last run, so the loop may end only when that run used the
        // chosen size.
        if (low >= high && probe == low)
            break;
        // Rounding up keeps the search moving: with low 25 and high 26 the next probe is 26,
        // whereas rounding down would try 25 forever.
        probe = (low + high + 1) / 2;
    }
    errorFlags |= uint32_t(state->GetErrorFlags());

    m_AppliedFontSize = probe;
    const Rectf rect = state->GetTextRect();
    m_RectWidth = settings.measureBounds && settings.widthMode == 1 ? rect.width : scaledWidth;
    m_RectHeight = settings.measureBounds && settings.heightMode == 1 ? rect.height : scaledHeight;

    const int32_t anchor = settings.anchor;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        // The layout has put the left edge, centre or right edge of each line at x 0, so the
        // column needs just one shift for the block. Vertically the measured rectangle is used,
        // since its top need not be at 0.
        const int32_t column = anchor % 3, row = anchor / 3;
        offsetX = column == 0 ? 0.0f : column == 1 ? m_RectWidth / 2.0f : m_RectWidth;
        if (row == 0)
            offsetY = -rect.y;
        else if (row == 1)
            offsetY = (m_RectHeight - rect.height) / 2.0f - rect.y;
        else
            offsetY = m_RectHeight - (rect.y + rect.height);
    }
    // The pivot counts y from the bottom while the offsets still run downwards, hence 1 - y.
    // Whole-unit offsets keep the layout's pixel rounding intact.
    offsetX = RoundToUnit(offsetX - settings.pivot.x * m_RectWidth);
    offsetY = RoundToUnit(offsetY - (1.0f - settings.pivot.y) * m_RectHeight);

    m_Vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const TextLayoutVertex& in = vertices[i];
        TextGeneratorVertex& out = m_Vertices[i];
        // Zeroes the record first; uv1 to uv3 and the unset normal and tangent parts stay 0.
        out = TextGeneratorVertex{};
        out.position[0] = in.position.x + offsetX;
        out.position[1] = -(in.position.y + offsetY);
        out.position[2] = in.position.z;
        out.normal[2] = -1.0f;
        out.tangent[0] = 1.0f;
        out.tangent[3] = -1.0f;
        out.color[0] = in.color.r;
        out.color[1] = in.color.g;
        out.color[2] = in.color.b;
        out.color[3] = in.color.a;
        out.uv0[0] = in.uv.x;
        out.uv0[1] = in.uv.y;
    }
    // Cursors and widths have equal length even after a cut, because the layout shortens them
    // together.
    const std::vector<Vector2f>& cursors = state->GetCursorPositions();
    const std::vector<float>& widths = state->GetCharacterWidths();
    m_Characters.resize(cursors.size());
    for (size_t i = 0; i < cursors.size(); ++i)
        m_Characters[i] = TextGeneratorCharacter{Vector2f(cursors[i].x + offsetX, -(cursors[i].y + offsetY)), widths[i]};
    const std::vector<TextLineInfo>& lines = state->GetLines();
    m_Lines.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        m_Lines[i] = TextGeneratorLine{lines[i].startCharacter, lines[i].height, -(lines[i].topY + offsetY), lines[i].leading};

    m_Valid = true;
    return true;
}
} // namespace TextRendering
