/*
 * Places a text character by character and builds its quads, cursor positions, widths and line
 * records. The order is construct, Prepare, Layout, then the getters, with GroupByMaterial last
 * because it gives up the match between quads and characters. A line's height depends on its
 * largest character, so characters are first placed around the baseline of the line before, and
 * FinishLine moves them down once the line is complete. Layout space is y-down, and each finished
 * line is aligned to x 0. The place functions return false when a line is cut for height, and that
 * ends the whole layout.
 */
#include "Modules/TextRendering/TextLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace TextRendering
{
namespace
{
constexpr uint16_t kTab = 9;
constexpr uint16_t kNewline = 10;
constexpr uint16_t kSpace = 32;
// A text of one space, so that its glyph can be requested even if the text has none; the tab width
// depends on it.
constexpr uint16_t kSpaceText[] = {kSpace};

// Adds the layout's own restriction to those in force for the time of the font requests.
class ScopedLayoutRestriction
{
public:
    // Saving the former value instead of clearing the bit afterwards keeps nested use correct when
    // the bit was already set.
    ScopedLayoutRestriction() : m_Previous(GetExecutionRestrictions()) { SetExecutionRestrictions(m_Previous | 1u); }
    ~ScopedLayoutRestriction() { SetExecutionRestrictions(m_Previous); }
    ScopedLayoutRestriction(const ScopedLayoutRestriction&) = delete;
    ScopedLayoutRestriction& operator=(const ScopedLayoutRestriction&) = delete;

private:
    uint32_t m_Previous;
};
} // namespace

// Anchors run row by row, three to a row, so anchor 5 gives column 2. Values outside 0 to 8 count
// as left.
int32_t AnchorColumn(int32_t anchor)
{
    return anchor >= 0 && anchor <= 8 ? anchor % 3 : kTextAlignLeft;
}

TextLayoutState::TextLayoutState(const TextLayoutSettings& settings, std::vector<TextLayoutVertex>& vertices)
    : m_Settings(settings), m_Vertices(vertices)
{
    DebugAssert(settings.font != nullptr);
    const int32_t size = settings.size != 0 ? settings.size : settings.font->m_FontSize;
    // Rounding to the nearest size absorbs float error in the ratio: 40 * (25 / 40) has to come
    // out as 25, not 24.
    m_EffectiveSize = int32_t(std::floor(float(size) * settings.ratio + 0.5f));
    m_Ascent = settings.font->GetFaceSource().ascent;
}

// The unit is the number of steps per layout unit: with 2, a value of 1.3 becomes 1.5. Halves
// round up.
float TextLayoutState::Round(float value) const
{
    if (!m_Settings.pixelRounding)
        return value;
    const float unit = m_Settings.roundingUnit;
    return std::floor(value * unit + 0.5f) / unit;
}

// Scales a metric given at the font's own size: an ascent of 8 at font size 10 is 20 at size 25.
// If either size is 0 the metric is used unscaled.
float TextLayoutState::ScaledMetric(float metric, float size) const
{
    const int32_t fontSize = m_Settings.font->m_FontSize;
    if (size != 0.0f && fontSize != 0)
        metric = metric * std::min(size, float(kMaxFontSize)) / float(fontSize);
    return Round(metric);
}

// Resets the whole state for one run: reads the tags, requests the glyphs, and sizes the output
// arrays. It must come before Layout, which indexes those arrays without checks.
void TextLayoutState::Prepare()
{
    Font& font = *m_Settings.font;
    m_Tags.clear();
    if (m_Settings.richText)
        ScanRichTextTags(m_Settings.text, m_Settings.length, m_Tags);

    int32_t materialCount = 1;
    for (RichTextTag& tag : m_Tags)
    {
        if ((tag.kind & kRichTextSize) != 0)
        {
            // Tag sizes are resolved here once, so the style stack later holds final sizes. The
            // ratio makes them follow the best-fit probe; the fraction is dropped, so 20 at ratio
            // 0.625 gives 12.
            if (tag.size != 0)
                tag.size = int32_t(float(tag.size) * m_Settings.scale * m_Settings.ratio);
            else
                tag.size = int32_t(float(m_EffectiveSize) * m_Settings.scale);
        }
        if ((tag.kind & (kRichTextMaterial | kRichTextQuad)) != 0)
        {
            // An index outside the range falls back to material 0, since it later selects a list
            // directly. Only one that is too high logs a warning; a negative one is replaced
            // silently.
            if (tag.materialIndex >= kMaxTextMaterials || tag.materialIndex < 0)
            {
                if (tag.materialIndex >= kMaxTextMaterials)
                    WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxTextMaterials).c_str());
                tag.materialIndex = 0;
            }
            materialCount = std::max(materialCount, tag.materialIndex + 1);
        }
    }
    // One list for each index up to the highest in use; list 0 exists even without tags because
    // the count starts at 1.
    m_MaterialCharacters.assign(size_t(materialCount), std::vector<int32_t>());

    {
        // The restriction lasts just for the two requests; the closing brace restores the former
        // value before any metrics are read.
        ScopedLayoutRestriction restriction;
        font.RequestCharacters(kSpaceText, 1, m_EffectiveSize, m_Settings.style, nullptr, 0, m_Settings.roundingUnit);
        font.RequestCharacters(m_Settings.text, m_Settings.length, m_EffectiveSize, m_Settings.style, m_Tags.data(), int32_t(m_Tags.size()), m_Settings.roundingUnit);
    }

    float spaceAdvance = font.GetCharacterAdvance(kSpace, m_EffectiveSize, m_Settings.style, nullptr, m_Settings.roundingUnit);
    // A font without a space advance gets 4, so tabs still move: with tab size 4 the stops are 16
    // apart.
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    m_TabWidth = float(int32_t(float(m_Settings.tabSize) * spaceAdvance));

    m_StyleStack.clear();
    // The bottom entry is the base style of the text. ApplyTags does not pop it, so back() is
    // valid throughout the layout.
    m_StyleStack.push_back(Style{m_Settings.style, m_Settings.color, m_EffectiveSize, 0});
    m_NextTag = 0;
    m_Index = 0;
    // -1 means there is no character to kern against.
    m_PreviousCharacter = -1;
    // A word mark equal to the line start means that the line has no break point yet; BreakLine
    // relies on this.
    m_WordMark = m_LineStart = 0;
    m_EndOfLastWord = -1;
    m_MinY = FLT_MAX;
    m_MaxY = 0.0f;
    m_PreviousDescent = 0.0f;
    m_LineWidth = m_WordWidth = m_WordStartX = m_MaxLineWidth = 0.0f;
    m_WhitespaceCount = 0;
    m_PenX = m_PenY = m_PenZ = 0.0f;
    m_Fits = true;
    m_Lines.clear();
    m_ErrorFlags = 0;

    // One place more than the text, for the newline that Layout appends, so an empty text still
    // gets a quad and a line.
    const size_t count = size_t(m_Settings.length) + 1;
    m_CursorPositions.assign(count, Vector2f(0.0f, 0.0f));
    m_CharacterWidths.assign(count, 0.0f);
    m_CharacterSizes.assign(count, 0.0f);
    TextLayoutVertex zero;
    zero.position = Vector3f(0.0f, 0.0f, 0.0f);
    zero.color = ColorRGBA32(0, 0, 0, 0);
    zero.uv = Vector2f(0.0f, 0.0f);
    m_Vertices.assign(count * 4, zero);
}

// Collapses the quad to the pen position, so the character keeps its four vertices but covers no
// area.
void TextLayoutState::WriteDegenerateQuad(int32_t index)
{
    TextLayoutVertex* quad = QuadOf(index);
    for (int corner = 0; corner < 4; ++corner)
    {
        quad[corner].position = Vector3f(m_PenX, m_PenY, m_PenZ);
        quad[corner].color = ColorRGBA32(0, 0, 0, 0);
        quad[corner].uv = Vector2f(0.0f, 0.0f);
    }
}

// Consumes the tags that start at or before the current character and moves the index past them,
// so the caller has to read the character afterwards. Tags are expected in order of their start.
// The loop handles neighbouring tags such as a bold tag directly followed by a colour tag.
bool TextLayoutState::ApplyTags()
{
    while (m_NextTag < int32_t(m_Tags.size()) && m_Tags[size_t(m_NextTag)].start <= m_Index)
    {
        const RichTextTag& tag = m_Tags[size_t(m_NextTag++)];
        if ((tag.kind & kRichTextClosing) != 0)
        {
            // A closing tag with nothing left to close is ignored and leaves the base style in
            // place.
            if (m_StyleStack.size() > 1)
                m_StyleStack.pop_back();
        }
        else
        {
            // Each opening tag pushes a changed copy of the current style, so closing it restores
            // everything it set at once.
            Style top = m_StyleStack.back();
            if ((tag.kind & kRichTextBold) != 0)
                top.style |= kFontStyleBold;
            if ((tag.kind & kRichTextItalic) != 0)
                top.style |= kFontStyleItalic;
            if ((tag.kind & kRichTextColor) != 0)
                top.color = tag.color;
            if ((tag.kind & kRichTextSize) != 0)
                top.size = tag.size;
            if ((tag.kind & kRichTextMaterial) != 0)
                top.material = tag.materialIndex;
            m_StyleStack.push_back(top);
            if ((tag.kind & kRichTextQuad) != 0 && !EmitInlineQuad(tag))
                return false;
        }
        // An inline quad has already used the tag's first character and advanced the index, so
        // this loop fills just the remainder. The limit keeps a tag from running past the text.
        const int32_t end = std::min(tag.start + tag.length, m_Settings.length);
        for (; m_Index < end; ++m_Index)
        {
            WriteDegenerateQuad(m_Index);
            m_CursorPositions[size_t(m_Index)] = Vector2f(m_PenX, m_PenY);
            m_CharacterWidths[size_t(m_Index)] = 0.0f;
            // Size 0 keeps the tag's characters from raising the height of the line.
            m_CharacterSizes[size_t(m_Index)] = 0.0f;
        }
    }
    // After tags at the end of the text the index equals the length, which is the place reserved
    // for the final newline.
    m_CharacterSizes[size_t(m_Index)] = float(m_StyleStack.back().size);
    return true;
}

// Draws the image of a quad tag in place of the tag's first character, standing on the baseline.
// The height is the current font size and the width keeps the proportions of the uv rectangle:
// size 20 with uv 0.5 by 1 gives 10 by 20.
bool TextLayoutState::EmitInlineQuad(const RichTextTag& tag)
{
    const Font& font = *m_Settings.font;
    const Style& style = m_StyleStack.back();
    float height = Round(float(style.size));
    if (height == 0.0f)
        height = Round(font.m_FontSize != 0 ? float(font.m_FontSize) : m_Ascent);
    const float width = Round(height * (tag.quadWidth / tag.quadHeight));

    TextLayoutVertex* quad = QuadOf(m_Index);
    const float left = m_PenX, right = m_PenX + width, top = m_PenY - height, bottom = m_PenY;
    quad[0].position = Vector3f(left, top, m_PenZ);
    quad[1].position = Vector3f(right, top, m_PenZ);
    quad[2].position = Vector3f(right, bottom, m_PenZ);
    quad[3].position = Vector3f(left, bottom, m_PenZ);
    quad[0].uv = Vector2f(tag.quadX, tag.quadY + tag.quadHeight);
    quad[1].uv = Vector2f(tag.quadX + tag.quadWidth, tag.quadY + tag.quadHeight);
    quad[2].uv = Vector2f(tag.quadX + tag.quadWidth, tag.quadY);
    quad[3].uv = Vector2f(tag.quadX, tag.quadY);
    for (int corner = 0; corner < 4; ++corner)
        quad[corner].color = style.color;
    m_MaterialCharacters[size_t(style.material)].push_back(m_Index);

    m_CursorPositions[size_t(m_Index)] = Vector2f(m_PenX, m_PenY);
    m_CharacterWidths[size_t(m_Index)] = width;
    // Recorded as a character size so that FinishLine makes the line tall enough for the image.
    m_CharacterSizes[size_t(m_Index)] = height;
    // Runs after the quad is written, because a wrap moves the characters up to and including this
    // one.
    if (!PlaceAdvance(width))
        return false;
    ++m_Index;
    // Replaces the letter before the image, so that it does not kern against the letter after it.
    m_PreviousCharacter = 0;
    return true;
}

// Moves the pen over a visible character and wraps first if it would pass the width. Spaces do not
// come through here, so a run of them at the end of a line cannot cause a break.
bool TextLayoutState::PlaceAdvance(float advance)
{
    // The first visible character after whitespace starts a word and becomes the break point. It
    // has to be marked before the width check, so that this very character can move down.
    if (m_WhitespaceCount > 0)
    {
        m_WordMark = m_Index;
        m_WordStartX = m_PenX;
        m_WhitespaceCount = 0;
    }
    if (m_Settings.wrapWidth > 0.0f && m_PenX + advance > m_Settings.wrapWidth)
    {
        if (!BreakLine())
            return false;
    }
    // The width is not checked again after a break, so a glyph wider than the line is placed
    // anyway instead of breaking without end.
    m_PenX += advance;
    m_LineWidth += advance;
    m_WordWidth += advance;
    return true;
}

bool TextLayoutState::PlaceGlyph(uint16_t character)
{
    Font& font = *m_Settings.font;
    const Style& style = m_StyleStack.back();
    const float unit = m_Settings.roundingUnit;
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterQuad(character, style.size, style.style, vert, uv, flipped, &m_ErrorFlags, unit);
    const float advance = Round(font.GetCharacterAdvance(character, style.size, style.style, nullptr, unit));
    m_CharacterWidths[size_t(m_Index)] = advance;
    // A glyph without a box gets its advance as width and no height, so its quad still spans the
    // space it takes.
    if (vert.width == 0.0f)
    {
        vert.width = advance;
        vert.height = 0.0f;
    }
    float left = Round(vert.x);
    float right = Round(vert.x + vert.width);
    // The glyph box is measured upwards from the baseline and the layout runs downwards, hence the
    // sign change.
    float top = Round(-vert.y);
    float bottom = Round(-(vert.y + vert.height));

    // The pen moves before the quad is written, so the pair's distance shifts this glyph and all
    // that follow on the line. Values are given at the font's own size: -2 at size 10 becomes -4
    // at size 20.
    if (!font.m_KerningValues.empty() && m_PreviousCharacter >= 0)
    {
        float kerning = font.GetKerning(uint16_t(m_PreviousCharacter), character);
        if (m_EffectiveSize != 0)
        {
            const float factor = style.size != 0 && font.m_FontSize != 0 ? float(style.size) / float(font.m_FontSize) : 1.0f;
            kerning *= factor;
        }
        kerning = Round(kerning);
        m_PenX += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }

    Texture* texture = font.GetTexture();
    // Without padding in the font, the quad grows by half a pixel on each side and the uv
    // rectangle by half a texel on each side, so the image keeps its scale while its edges get
    // room.
    if (font.m_CharacterPadding == 0 && texture != nullptr)
    {
        const float half = 0.5f / unit;
        left -= half;
        top -= half;
        right += half;
        bottom += half;
        const float dataWidth = float(texture->GetDataWidth());
        const float dataHeight = float(texture->GetDataHeight());
        if (dataWidth > 0.0f)
        {
            // A mirrored uv rectangle has a negative width, so the step takes its sign and still
            // widens the rectangle outwards.
            const float du = (uv.width < 0.0f ? -1.0f : 1.0f) / dataWidth;
            uv.x -= du * 0.5f;
            uv.width += du;
        }
        if (dataHeight > 0.0f)
        {
            const float dv = (uv.height < 0.0f ? -1.0f : 1.0f) / dataHeight;
            uv.y -= dv * 0.5f;
            uv.height += dv;
        }
    }

    TextLayoutVertex* quad = QuadOf(m_Index);
    quad[0].position = Vector3f(m_PenX + left, m_PenY + top, m_PenZ);
    quad[1].position = Vector3f(m_PenX + right, m_PenY + top, m_PenZ);
    quad[2].position = Vector3f(m_PenX + right, m_PenY + bottom, m_PenZ);
    quad[3].position = Vector3f(m_PenX + left, m_PenY + bottom, m_PenZ);
    quad[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[3].uv = Vector2f(uv.x, uv.y);
    // Corners 1 and 3 are the same in both cases; exchanging 0 and 2 mirrors the image across the
    // diagonal between them.
    if (!flipped)
    {
        quad[0].uv = Vector2f(uv.x, uv.y + uv.height);
        quad[2].uv = Vector2f(uv.x + uv.width, uv.y);
    }
    else
    {
        quad[2].uv = Vector2f(uv.x, uv.y + uv.height);
        quad[0].uv = Vector2f(uv.x + uv.width, uv.y);
    }
    for (int corner = 0; corner < 4; ++corner)
        quad[corner].color = style.color;
    m_MaterialCharacters[size_t(style.material)].push_back(m_Index);

    // The quad and the material entry must exist by now: a wrap moves this character, and a cut
    // removes it from the lists.
    if (!PlaceAdvance(advance))
        return false;
    m_PreviousCharacter = character;
    return true;
}

// Gives the space a quad with width but no height or colour, and no material entry, so
// GroupByMaterial drops it. The previous character is left alone, which lets a pair kern across
// spaces.
void TextLayoutState::PlaceSpace()
{
    const Style& style = m_StyleStack.back();
    const float advance = Round(m_Settings.font->GetCharacterAdvance(kSpace, style.size, style.style, nullptr, m_Settings.roundingUnit));
    TextLayoutVertex* quad = QuadOf(m_Index);
    WriteDegenerateQuad(m_Index);
    quad[1].position.x = quad[2].position.x = m_PenX + advance;
    m_CharacterWidths[size_t(m_Index)] = advance;
    // Only the first whitespace of a run sets the end of the word, so that aligning a wrapped line
    // ignores the spaces after it.
    if (m_WhitespaceCount == 0)
        m_EndOfLastWord = m_Index - 1;
    ++m_WhitespaceCount;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_PenX += advance;
}

bool TextLayoutState::PlaceTab()
{
    if (m_WhitespaceCount == 0)
        m_EndOfLastWord = m_Index;
    ++m_WhitespaceCount;
    // A tab width of 0 (tab size 0) keeps the pen where it is rather than dividing by it.
    const float stops = m_TabWidth > 0.0f ? std::floor(m_PenX / m_TabWidth) + 1.0f : 0.0f;
    const float stop = m_TabWidth > 0.0f ? Round(stops * m_TabWidth) : m_PenX;
    m_CharacterWidths[size_t(m_Index)] = stop - m_PenX;
    m_PenX = m_LineWidth = stop;
    WriteDegenerateQuad(m_Index);
    m_WordWidth = 0.0f;
    if (m_Settings.wrapWidth > 0.0f && stops * m_TabWidth > m_Settings.wrapWidth)
        return BreakLine();
    return true;
}

bool TextLayoutState::PlaceNewline()
{
    WriteDegenerateQuad(m_Index);
    m_CharacterWidths[size_t(m_Index)] = 0.0f;
    // The newline moves with its line but is not measured. Spaces before it do count here, unlike
    // at a wrap.
    AlignLine(m_LineStart, m_Index, m_Index - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    float advance = 0.0f;
    // The end includes the newline itself, whose size gives an empty line its height.
    if (!FinishLine(m_LineStart, m_Index + 1, advance))
        return false;
    m_PenX = m_LineWidth = m_WordWidth = m_WordStartX = 0.0f;
    m_WhitespaceCount = 0;
    m_LineStart = m_EndOfLastWord = m_WordMark = m_Index + 1;
    // A pair never kerns across lines.
    m_PreviousCharacter = -1;
    return true;
}

// Ends the line at the last break point and carries the unfinished word to the next one. With
// width 35 and "aa aa", the second word starts at x 25; at its second letter the pen is at 35, the
// word shifts by -25, and the pen continues at 10.
bool TextLayoutState::BreakLine()
{
    if (m_WordMark == m_LineStart)
    {
        // No earlier break point on this line: the current character starts the next one.
        m_WordMark = m_Index;
        m_WordStartX = m_PenX;
        m_EndOfLastWord = m_Index - 1;
        m_WordWidth = 0.0f;
        // Splitting a word counts as not fitting, so best fit goes on to a smaller size rather
        // than accept the split.
        m_Fits = false;
    }
    AlignLine(m_LineStart, m_WordMark - 1, m_EndOfLastWord);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
    float advance = 0.0f;
    if (!FinishLine(m_LineStart, m_WordMark, advance))
        return false;
    // FinishLine moved just the characters before the word mark, so the carried word needs the
    // same step down and, in addition, the shift to the line's start.
    MoveCharacters(m_WordMark, m_Index, -m_WordStartX, advance);
    m_PenX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    // Mark and start are equal again, so a word longer than this line too is split at the
    // character that passes the width.
    m_LineStart = m_EndOfLastWord = m_WordMark;
    m_WordStartX = 0.0f;
    return true;
}

// The last index is included; a range whose last lies before its first moves nothing.
void TextLayoutState::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t i = first; i <= last; ++i)
    {
        TextLayoutVertex* quad = QuadOf(i);
        for (int corner = 0; corner < 4; ++corner)
        {
            quad[corner].position.x += dx;
            quad[corner].position.y += dy;
        }
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
    }
}

// Fixes the baseline of the characters from first up to, but not including, end, and records the
// line. The step down is also handed back, for a word that BreakLine carries over. A range may be
// empty, in which case the metrics stay at the font's own size.
bool TextLayoutState::FinishLine(int32_t first, int32_t end, float& advance)
{
    const Font& font = *m_Settings.font;
    float largest = 0.0f;
    for (int32_t i = first; i < end; ++i)
        largest = std::max(largest, m_CharacterSizes[size_t(i)]);
    const float size = float(int32_t(largest));
    const float ascent = ScaledMetric(m_Ascent, size);
    const float descent = ScaledMetric(font.m_Descent, size);
    const float lineSpacing = ScaledMetric(font.m_LineSpacing, size);
    const float leading = lineSpacing - (ascent - descent);

    // The first line moves down by its ascent, which puts its top at y 0. Later lines add the gap
    // between baselines: with leading 2, ascent 8 and a former descent of -2, that is 12 times the
    // line spacing factor.
    if (m_Lines.empty())
        advance = ascent;
    else
        advance = Round(m_Settings.lineSpacing * (leading + ascent - m_PreviousDescent));
    MoveCharacters(first, end - 1, 0.0f, advance);
    m_PenY += advance;

    // Descent is negative below the baseline, so this is the bottom of the line. Overflow marks
    // the text as not fitting even when the line is kept.
    if (m_PenY - descent > m_Settings.heightLimit)
    {
        m_Fits = false;
        if (!m_Settings.keepOverflowingLines)
        {
            // Everything from the line's first character on is dropped, including a word already
            // begun for the next line. The arrays shrink together and the material lists lose the
            // same indices, so no list points past the vertices.
            m_Vertices.resize(size_t(first) * 4);
            m_CursorPositions.resize(size_t(first));
            m_CharacterWidths.resize(size_t(first));
            m_CharacterSizes.resize(size_t(first));
            for (std::vector<int32_t>& list : m_MaterialCharacters)
                list.erase(std::remove_if(list.begin(), list.end(), [first](int32_t index) { return index >= first; }), list.end());
            return false;
        }
    }

    if (m_Settings.alignByGlyphBounds)
    {
        for (int32_t i = first; i < end; ++i)
            for (int corner = 0; corner < 4; ++corner)
            {
                const float y = QuadOf(i)[corner].position.y;
                m_MinY = std::min(m_MinY, y);
                m_MaxY = std::max(m_MaxY, y);
            }
    }
    else
    {
        // Nominal bounds come from the metrics, so they do not change with the letters used.
        // Descenders or not, a line at size 10 with ascent 8 and descent -2 covers 10 units.
        m_MinY = std::min(m_MinY, m_PenY - ascent - (font.m_UseLegacyBoundsCalculation ? leading : 0.0f));
        m_MaxY = std::max(m_MaxY, m_PenY - descent);
    }

    m_PreviousDescent = descent;
    TextLineInfo line;
    line.startCharacter = first;
    if (size != 0.0f && font.m_FontSize != 0)
        line.height = int32_t(font.m_LineSpacing * std::min(size, float(kMaxFontSize)) / float(font.m_FontSize));
    else
        line.height = int32_t(font.m_LineSpacing);
    line.topY = m_PenY - ascent;
    line.leading = leading;
    m_Lines.push_back(line);
    return true;
}

// Shifts a line so that its left edge, centre or right edge lies at x 0. The edges are measured up
// to lastVisible, but the shift covers everything up to last, so trailing spaces move along. An
// empty line is left as it is.
void TextLayoutState::AlignLine(int32_t first, int32_t last, int32_t lastVisible)
{
    if (lastVisible < first)
        return;
    float left, right;
    if (m_Settings.alignByGlyphBounds)
    {
        left = QuadOf(first)[0].position.x;
        right = QuadOf(lastVisible)[1].position.x;
    }
    else
    {
        left = m_CursorPositions[size_t(first)].x;
        right = m_CursorPositions[size_t(lastVisible)].x + m_CharacterWidths[size_t(lastVisible)];
    }
    float shift;
    switch (m_Settings.alignment)
    {
        // A centred line from 0 to 20 shifts by -10.
        case kTextAlignCenter: shift = -((left + right) / 2.0f); break;
        case kTextAlignRight: shift = -right; break;
        default: shift = -left; break;
    }
    MoveCharacters(first, last, Round(shift), 0.0f);
}

// Walks the text and a newline appended at its end, which closes the last line through the same
// path as the others. The result is false if a line was cut, a line overflowed the height, or a
// word had to be split.
bool TextLayoutState::Layout()
{
    const int32_t length = m_Settings.length;
    for (m_Index = 0; m_Index <= length; ++m_Index)
    {
        if (!ApplyTags())
            return false;
        const uint16_t character = m_Index < length ? m_Settings.text[m_Index] : kNewline;
        // Taken after ApplyTags, since pushing a style can move the stack's storage.
        const Style& style = m_StyleStack.back();
        const float ascent = ScaledMetric(m_Ascent, float(style.size));
        // The cursor is the top of the character's line box, one ascent above the pen, and
        // FinishLine moves it down with the quad.
        m_CursorPositions[size_t(m_Index)] = Vector2f(m_PenX, m_PenY - ascent);
        bool placed = true;
        switch (character)
        {
            case kTab: placed = PlaceTab(); break;
            case kSpace: PlaceSpace(); break;
            case kNewline: placed = PlaceNewline(); break;
            default: placed = PlaceGlyph(character); break;
        }
        if (!placed)
            return false;
    }
    return m_Fits;
}

// Reorders the vertices by material and, within one, by the order of placing. Characters in no
// list, such as spaces, tabs and tags, disappear. Afterwards a character index no longer finds its
// quad, so this cannot be run twice on one layout.
void TextLayoutState::GroupByMaterial()
{
    std::vector<TextLayoutVertex> grouped;
    size_t total = 0;
    for (const std::vector<int32_t>& list : m_MaterialCharacters)
        total += list.size();
    grouped.reserve(total * 4);
    for (const std::vector<int32_t>& list : m_MaterialCharacters)
        for (int32_t index : list)
        {
            const TextLayoutVertex* quad = QuadOf(index);
            grouped.insert(grouped.end(), quad, quad + 4);
        }
    m_Vertices.swap(grouped);
}

// Gives the bounds of the finished lines in layout space. The x matches where AlignLine put them:
// a centred text 20 wide starts at -10, a right-aligned one at -20.
Rectf TextLayoutState::GetTextRect() const
{
    const float width = Round(m_MaxLineWidth);
    const float minY = Round(m_MinY);
    const float height = Round(m_MaxY) - minY;
    switch (m_Settings.alignment)
    {
        case kTextAlignCenter: return Rectf(Round(-(width / 2.0f)), minY, width, height);
        case kTextAlignRight: return Rectf(-width, minY, std::fabs(width), height);
        default: return Rectf(0.0f, minY, width, height);
    }
}
} // namespace TextRendering
