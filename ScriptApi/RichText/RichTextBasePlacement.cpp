// The placement walk after the layout pass: the text anchored in its rectangle by its
// vertical alignment, each line offset (or spread, when justified) by its horizontal
// alignment, the shown glyphs and sprites copied into their buffers with their second
// texture coordinates, the records and lines moved with them, the words split and the
// underline, strike-through and highlight runs drawn; then the totals and the upload.

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace RichText
{
namespace
{
using NuvroEngine::Color32;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

constexpr int32_t kPagesMode = 5;
constexpr int32_t kUnderlineStyle = 4;
constexpr int32_t kStrikethroughStyle = 64;
constexpr int32_t kHighlightStyle = 512;
constexpr float kLargeValue = 2147483648.0f;

enum Mapping : int32_t
{
    kPerCharacter = 0,
    kPerLine = 1,
    kPerParagraph = 2,
    kKeepAspect = 3,
};

// Below the first code each list holds beyond ASCII, these come down to one or two compares.
bool IsBlank(uint32_t c)
{
    // The common codes leave here after at most three compares. Everything from 0x80 to 0x84 is
    // already known not to be blank.
    if (c < 0x85)
        return (c >= 9 && c <= 13) || c == 32;
    return c == 0x200B || (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Narrower than IsBlank: tab, line breaks, 0x200B, 0x2028 and 0x2029 are left out, so a caller for
// which a tab counts as a space must test 9 itself, as the justified branch does.
bool IsSpaceSeparatorCode(uint32_t c) { return c < 0xA0 ? c == 32 : c == 32 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000; }

bool IsControlCode(uint32_t c) { return c < 32 || (c >= 0x7F && c < 0xA0); }

// The two hyphens 0x2D and 0x2010, the soft hyphen and the non-breaking hyphen count as word
// characters, so "well-known" is one word. The letter test follows the current C locale, and so
// does the punctuation test below.
bool IsWordCharacter(uint32_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == 0x2D || c == 0xAD || c == 0x2010 || c == 0x2011; }

bool IsPunctuationCode(uint32_t c) { return std::iswpunct(static_cast<wint_t>(c)) != 0; }

bool SameBytes(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Vector3 Moved(Vector3 p, Vector3 o) { return Vector3{p.x + o.x, p.y + o.y, p.z + o.z}; }

// Two unit values in one float: truncate(first x 511) x 4096 + truncate(second x 511),
// computed in double before the final rounding to float.
float PackUnitsInDouble(double first, double second) { return static_cast<float>(std::trunc(first * 511.0) * 4096.0 + std::trunc(second * 511.0)); }
} // namespace

// Runs once on the output of a layout pass. Corners, origins, baselines and line heights are added
// to in place, so a second call on the same records would move them twice. shownPage counts from
// zero; shownDescender is used when the text isn't anchored by a page.
void RichTextBase::PlaceLaidOutText(int32_t shownPage, float shownDescender)
{
    RichTextInfo& info = *m_textInfo;
    ScriptRuntime::Array<RichCharacterInfo>& records = *info.characterInfo;
    // The count is held to the array's length, so neither the walk nor its look-ahead can read
    // past the last record.
    const int32_t count = std::min(passCharacterCount, records.Length());
    const bool volumetric = VerticesPerQuad() == 8;
    RichMeshInfo& first = (*info.meshInfo)[0];
    if (first.vertices.Get() != nullptr)
        first.ClearTail(0, false);
    first.vertexCount = 0;
    // Underlines, strikes and highlights share the first entry's buffer and begin behind the room
    // reserved for its counted quads. With 10 quads of 4 vertices they start at vertex 40, even if
    // some of those quads end up hidden.
    const int32_t decorationStart = (*materialReferences)[0].useCount * VerticesPerQuad();
    int32_t decorationIndex = decorationStart;

    // Anchor by the vertical alignment.
    const bool paged = m_overflowMode == kPagesMode && info.pageInfo.Get() != nullptr && shownPage < info.pageInfo->Length();
    // A shown page is anchored by its own top and bottom; otherwise the heights of the whole text
    // decide.
    const float A = paged ? (*info.pageInfo)[shownPage].ascender : textAscenderMax;
    const float D = paged ? (*info.pageInfo)[shownPage].descender : shownDescender;
    Vector3 corners[4];
    GetLayoutCorners(corners);
    const Vector3 mid{(corners[0].x + corners[1].x) / 2.0f, (corners[0].y + corners[1].y) / 2.0f, (corners[0].z + corners[1].z) / 2.0f};
    const float marginLeft = m_margin.x, marginTop = m_margin.y, marginBottom = m_margin.w;
    // Stays zero when either half of the alignment value is not listed, so such text keeps the
    // coordinates of the layout.
    Vector3 anchor{0.0f, 0.0f, 0.0f};
    const int32_t horizontalPart = m_textAlignment & 0xFF;
    const bool listedHorizontal = horizontalPart == 1 || horizontalPart == 2 || horizontalPart == 4 || horizontalPart == 8 || horizontalPart == 16 || horizontalPart == 32;
    if (listedHorizontal)
    {
        switch (m_textAlignment & ~0xFF)
        {
            // Puts the ascender marginTop below the upper corner: corner y 100, A 30 and margin 5
            // give 65, and the ascender lands at 95.
            case 256: anchor = Moved(corners[1], Vector3{marginLeft, -A - marginTop, 0.0f}); break;
            // Centres the span from A to D. With A 30, D -10 and no margins the shift is -10, so
            // the text reaches from 20 to -20 around the middle.
            case 512: anchor = Moved(mid, Vector3{marginLeft, -0.5f * (marginTop + A + D - marginBottom), 0.0f}); break;
            // Lifts the text until its descender stands marginBottom above the lower corner: D -10
            // and margin 5 give a shift of 15.
            case 1024: anchor = Moved(corners[0], Vector3{marginLeft, marginBottom - D, 0.0f}); break;
            // Leaves the layout's zero height on the middle of the rectangle, whatever the
            // ascender and descender are.
            case 2048: anchor = Moved(mid, Vector3{marginLeft, 0.0f, 0.0f}); break;
            // Centres like the 512 case, but on the measured extents of the text instead of its
            // ascender and descender.
            case 4096: anchor = Moved(mid, Vector3{marginLeft, -0.5f * (marginTop + textExtents.max.y + textExtents.min.y - marginBottom), 0.0f}); break;
            case 8192: anchor = Moved(mid, Vector3{marginLeft, -0.5f * (capHeightMax - marginTop - marginBottom), 0.0f}); break;
            default: break;
        }
    }
    const float uvScale = Uv1ScaleFactor();

    // Declared outside the loop because justified lines build J.x up from character to character,
    // while the other alignments set it afresh. J.y stays zero, so all characters share one
    // vertical offset.
    Vector3 J{0.0f, 0.0f, 0.0f};
    int32_t previousLine = 0;
    bool firstIsSeparator = false;
    int32_t words = 0;
    bool inWord = false;
    int32_t wordStart = 0;
    // Keeps the signed scale of the last visible glyph, as WriteSecondUv stored it. Sprites and
    // blanks leave it alone, so decoration strips that span them still have a value to use.
    float s = 0.0f;

    bool underlineActive = false;
    Vector3 underlineStart{};
    // A start value above the heights in use, so that the first std::min against a glyph's
    // underline height replaces it.
    float underlineY = 32767.0f;
    float underlineMaxScale = 0.0f;
    float underlineShaderScale = 0.0f;
    float underlineStartScale = 0.0f;
    Color32 underlineRunColor{255, 255, 255, 255};
    int32_t underlinePage = -1;
    bool strikeActive = false;
    Vector3 strikeStart{};
    float strikePointSize = 0.0f;
    float strikeScale = 0.0f;
    float strikeBaseline = 0.0f;
    Color32 strikeColor{255, 255, 255, 255};
    bool highlightActive = false;
    Vector3 highlightStart{};
    Vector3 highlightEnd{};
    Color32 highlightRunColor{255, 255, 0, 64};

    const auto lineOf = [&](int32_t index) -> RichLineInfo& {
        const int32_t l = std::clamp(records[index].lineNumber, 0, info.lineInfo->Length() - 1);
        return (*info.lineInfo)[l];
    };
    // Call it only after the line's records have moved: the horizontal extents are read from the
    // moved corners, while the heights are shifted here by dy. Earlier in the walk lineExtents
    // must still hold layout coordinates, because alignment 32 and the second texture coordinates
    // read them.
    const auto refreshLine = [&](RichLineInfo& l, float dy) {
        l.baseline += dy;
        l.ascender += dy;
        l.descender += dy;
        const int32_t f = std::clamp(l.firstCharacterIndex, 0, count - 1);
        const int32_t lv = std::clamp(l.lastVisibleCharacterIndex, 0, count - 1);
        l.lineExtents.min = Vector2{records[f].bottomLeft.x, l.descender};
        l.lineExtents.max = Vector2{records[lv].topRight.x, l.ascender};
    };
    const auto closeWord = [&](int32_t lastIndex, RichLineInfo& l) {
        // Grows the array before the reference to the new word is taken. Up to 1024 words the
        // length is rounded by the power-of-two helper; beyond that it gets 256 spare places, so a
        // full array of 1024 becomes 1281.
        if (info.wordInfo.Get() == nullptr || info.wordCount >= info.wordInfo->Length())
        {
            const int32_t length = info.wordInfo.Get() != nullptr ? info.wordInfo->Length() : 0;
            RichResizeArray(info.wordInfo, length + 1 <= 1024 ? RichNextPowerOfTwo(length + 1) : length + 1 + 256);
        }
        RichWordInfo& word = (*info.wordInfo)[info.wordCount];
        word.textComponent = Ref<RichTextBase>(this);
        word.firstCharacterIndex = wordStart;
        word.lastCharacterIndex = lastIndex;
        // Both ends are inclusive. The call with -1 for a text that opens on a non-word character
        // therefore stores a count of 0.
        word.characterCount = lastIndex - wordStart + 1;
        ++info.wordCount;
        ++words;
        ++l.wordCount;
    };
    const auto shownForDecorations = [&](int32_t index) {
        const RichCharacterInfo& r = records[index];
        // Page numbers of records count from zero and m_pageToDisplay from one, hence the added 1.
        return index < m_maxVisibleCharacters && r.lineNumber < m_maxVisibleLines && (m_overflowMode != kPagesMode || r.pageNumber + 1 == m_pageToDisplay);
    };

    // The order inside one step matters: line offset, texture coordinates from unmoved vertices,
    // the move itself, then lines, words and decorations from moved records. Record i + 1 is still
    // unmoved whenever it is looked at.
    for (int32_t i = 0; i < count; ++i)
    {
        RichCharacterInfo& r = records[i];
        const uint32_t c = r.character;
        RichLineInfo& L = lineOf(i);
        const float W = L.width, M = L.marginLeft, X = L.maxAdvance;
        // Taken from the line rather than from m_textAlignment, so lines of one text can be
        // aligned differently.
        const int32_t horizontal = L.alignment & 0xFF;

        // Line offset by the line's horizontal alignment.
        switch (horizontal)
        {
            case 1: J.x = m_isRightToLeft ? -X : M; break;
            // Centres the advance within the width: M 10, W 200 and X 120 give 10 + 100 - 60 = 50.
            // Right alignment would give 90 for the same line.
            case 2: J.x = M + W / 2.0f - X / 2.0f; break;
            case 4: J.x = m_isRightToLeft ? W + M : W + M - X; break;
            // Centres the measured extents instead of the advance, so side space around the outer
            // glyphs has no influence.
            case 32: J.x = M + W / 2.0f - (L.lineExtents.min.x + L.lineExtents.max.x) / 2.0f; break;
            case 8:
            case 16:
            {
                // These codes get no share of the gap and keep the offset of the character before
                // them.
                if (c == 0xAD || c == 0x200B || c == 0x2060)
                    break;
                const int32_t lineLast = std::clamp(L.lastCharacterIndex, 0, count - 1);
                // A line is spread if it neither ends in a control code, such as a line break, nor
                // is the last line. Lines wider than their space are spread too, with a negative
                // gap that draws them together, and alignment 16 spreads every line.
                const bool spread = (!IsControlCode(records[lineLast].character) && r.lineNumber != records[count - 1].lineNumber) || W < X || horizontal == 16;
                if (!spread)
                {
                    J.x = m_isRightToLeft ? W + M : M;
                    break;
                }
                // The first character of a line restarts the sum that the following ones add to.
                // previousLine still holds the line of the character before, because it is updated
                // at the end of the step.
                if (i == 0 || i == m_firstVisibleCharacter || r.lineNumber != previousLine)
                {
                    J.x = m_isRightToLeft ? W + M : M;
                    firstIsSeparator = IsSpaceSeparatorCode(c);
                    break;
                }
                // The right-to-left formulas take X as running below zero, so W + X is what
                // remains: W 200 and X -180 leave 20.
                const float gap = m_isRightToLeft ? W + X : W - X;
                // Counts the breaking spaces between words. For 2 inner spaces and a visible last
                // character this is 2 + 1 - 1 = 2; with a trailing space it is 3 + 0 - 1 = 2
                // again. A leading separator and non-breaking spaces are taken off.
                int32_t spaces = L.spaceCount + (records[lineLast].isVisible ? 1 : 0) - L.noBreakSpaceCount - (firstIsSeparator ? 1 : 0) - 1;
                float ratio = m_wordWrappingRatios;
                // Without an inner space the letters take the whole gap, and the divisor of 1
                // prevents a division by zero.
                if (spaces < 1)
                {
                    ratio = 1.0f;
                    spaces = 1;
                }
                float move = 0.0f;
                // A gap of 30 with ratio 0.4, 2 spaces and 7 visible letters moves each space by
                // 30 x 0.6 / 2 = 9 and each letter after the first by 30 x 0.4 / 6 = 2, which adds
                // up to 18 + 12 = 30. A non-breaking space is moved like a letter.
                if (c == 9 || (IsSpaceSeparatorCode(c) && c != 0xA0))
                    move = gap * (1.0f - ratio) / static_cast<float>(spaces);
                else
                    move = gap * ratio / static_cast<float>(L.noBreakSpaceCount + L.visibleCharacterCount - (firstIsSeparator ? 0 : 1));
                J.x += m_isRightToLeft ? -move : move;
                break;
            }
            default: break;
        }
        const Vector3 O = Moved(anchor, J);

        // Shown glyphs and sprites go into their buffers.
        if (r.isVisible)
        {
            if (r.elementType == 0)
            {
                // Must come before the vertices move, because the mappings compare positions with
                // line and text extents that are still in layout coordinates.
                WriteSecondUv(r, L, J, r.lineNumber, uvScale);
                s = r.vertexBottomLeft.uv2.y;
            }
            const bool shown = i < m_maxVisibleCharacters && words < m_maxVisibleWords && r.lineNumber < m_maxVisibleLines &&
                               (m_overflowMode != kPagesMode || r.pageNumber == shownPage);
            const bool entryInRange = r.materialReferenceIndex >= 0 && r.materialReferenceIndex < info.meshInfo->Length();
            if (shown && entryInRange)
            {
                r.vertexBottomLeft.position = Moved(r.vertexBottomLeft.position, O);
                r.vertexTopLeft.position = Moved(r.vertexTopLeft.position, O);
                r.vertexTopRight.position = Moved(r.vertexTopRight.position, O);
                r.vertexBottomRight.position = Moved(r.vertexBottomRight.position, O);
                RichMeshInfo& target = (*info.meshInfo)[r.materialReferenceIndex];
                // A glyph takes 8 vertices in volumetric text, a sprite 4 in either case. A quad
                // that would run past the buffer is not copied.
                const int32_t needed = target.vertexCount + (r.elementType == 0 && volumetric ? 8 : 4);
                if (target.vertices.Get() != nullptr && needed <= target.vertices->Length())
                {
                    if (r.elementType == 0)
                        CopyQuadToMeshBuffer(i, volumetric);
                    else
                        CopySpriteQuadToMeshBuffer(i);
                }
            }
            else
            {
                // A character beyond a limit or on another page collapses to a point and loses its
                // visible flag. Its record corners still move below, so lines, words and
                // decorations keep correct positions.
                r.vertexBottomLeft.position = Vector3{};
                r.vertexTopLeft.position = Vector3{};
                r.vertexTopRight.position = Vector3{};
                r.vertexBottomRight.position = Vector3{};
                r.isVisible = false;
            }
        }

        // Every record moves with the offset.
        r.bottomLeft = Moved(r.bottomLeft, O);
        r.topLeft = Moved(r.topLeft, O);
        r.topRight = Moved(r.topRight, O);
        r.bottomRight = Moved(r.bottomRight, O);
        r.origin += O.x;
        r.xAdvance += O.x;
        r.ascender += O.y;
        r.descender += O.y;
        r.baseLine += O.y;

        if (r.lineNumber != previousLine || i == count - 1)
        {
            // The line just left is complete, so it can be refreshed now; the current O.y suits it
            // because the vertical offset is the same for all lines. If the last character stands
            // alone on a new line, both calls run, one for each line.
            if (r.lineNumber != previousLine && previousLine >= 0 && previousLine < info.lineInfo->Length())
                refreshLine((*info.lineInfo)[previousLine], O.y);
            if (i == count - 1)
                refreshLine(L, O.y);
        }

        // Words.
        if (IsWordCharacter(c))
        {
            if (!inWord)
                wordStart = i;
            inWord = true;
            // No later character can close a word that reaches the end of the text, so it is
            // closed here with this character included.
            if (i == count - 1)
                closeWord(i, L);
        }
        else if (!inWord)
        {
            if (i == 0 && !(IsPunctuationCode(c) && count > 1))
            {
                wordStart = 0;
                closeWord(-1, L);
            }
        }
        else
        {
            // An apostrophe between two word characters keeps the word open, so "don't" is one
            // word, while the one after "dogs" ends it. The index tests protect the reads on both
            // sides.
            const bool apostrophe = (c == 0x27 || c == 0x2019) && i > 0 && i < count - 1 && IsWordCharacter(records[i - 1].character) &&
                                    IsWordCharacter(records[i + 1].character);
            if (!apostrophe)
            {
                closeWord(i - 1, L);
                inWord = false;
            }
        }

        const int32_t lastVisible = std::clamp(L.lastVisibleCharacterIndex, 0, count - 1);
        const int32_t lineLast = L.lastCharacterIndex;
        const bool shownHere = shownForDecorations(i);
        // Keeps a run from starting on line breaks, on characters behind the last visible one, or
        // on a separator in that last place, which would draw a decoration under nothing.
        const bool canStart = shownHere && i <= lastVisible && c != 10 && c != 13 && !(i == lastVisible && IsSpaceSeparatorCode(c));

        // Underline.
        const auto endUnderline = [&](int32_t at) {
            const RichCharacterInfo& e = records[std::clamp(at, 0, count - 1)];
            AppendLineStrip(underlineStart, Vector3{e.topRight.x, underlineY, 0.0f}, decorationIndex, underlineStartScale, e.scale, underlineMaxScale,
                            underlineShaderScale, underlineRunColor);
            underlineActive = false;
            // Back to the start values, so that the next run measures its own height and
            // thickness.
            underlineY = 32767.0f;
            underlineMaxScale = 0.0f;
            underlineShaderScale = 0.0f;
        };
        if ((r.style & kUnderlineStyle) != 0)
        {
            // Blanks are left out of the measuring, so a space set in a larger size neither lowers
            // nor thickens the line.
            if (!IsBlank(c))
            {
                underlineMaxScale = std::max(underlineMaxScale, r.scale);
                // s is negative for bold text in the regular typeface, so its magnitude is
                // compared.
                underlineShaderScale = std::max(underlineShaderScale, std::fabs(s));
                if (r.pageNumber != underlinePage)
                    underlineY = 32767.0f;
                // Keeps the lowest position met so far: at baseline 10 and font offset -3, scale 1
                // gives 7 and scale 2 gives 4, and 4 stays. The offset comes from the text's main
                // font, also for fallback glyphs.
                underlineY = std::min(underlineY, r.baseLine + underlineMaxScale * m_fontAsset->faceInfo().m_Numbers[kFaceUnderlineOffset]);
                underlinePage = r.pageNumber;
            }
            if (!underlineActive && canStart)
            {
                underlineActive = true;
                underlineStartScale = r.scale;
                // Nothing has been measured if the run opens on a blank, so the blank's own scale
                // stands in.
                if (underlineMaxScale == 0.0f)
                {
                    underlineMaxScale = r.scale;
                    underlineShaderScale = s;
                }
                underlineStart = Vector3{r.bottomLeft.x, underlineY, 0.0f};
                underlineRunColor = r.underlineColor;
            }
            if (underlineActive)
            {
                // A run closes at the end of the visible line, before a hidden character, or when
                // the next character's underline colour differs. In the last case the next step
                // opens a new run, so each strip has one colour.
                if (count == 1)
                    endUnderline(i);
                else if (i == lineLast || i >= lastVisible)
                    endUnderline(IsBlank(c) ? lastVisible : i);
                else if (!shownHere)
                    endUnderline(i - 1);
                else if (i + 1 < count && !SameBytes(records[i + 1].underlineColor, underlineRunColor))
                    endUnderline(i);
            }
        }
        else if (underlineActive)
            endUnderline(i - 1);

        // Strike-through.
        const float strikeOffset = r.fontAsset.Get() != nullptr ? r.fontAsset->faceInfo().m_Numbers[kFaceStrikethroughOffset] : 0.0f;
        const auto endStrike = [&](int32_t at) {
            const RichCharacterInfo& e = records[std::clamp(at, 0, count - 1)];
            AppendLineStrip(strikeStart, Vector3{e.topRight.x, strikeOffset * strikeScale + e.baseLine, 0.0f}, decorationIndex, strikeScale, strikeScale, strikeScale,
                            s, strikeColor);
            strikeActive = false;
        };
        if ((r.style & kStrikethroughStyle) != 0)
        {
            if (!strikeActive && canStart)
            {
                strikeActive = true;
                // Size and baseline are remembered because a change in either ends the run; a
                // strike is drawn at a single scale.
                strikePointSize = r.pointSize;
                strikeScale = r.scale;
                strikeStart = Vector3{r.bottomLeft.x, strikeOffset * strikeScale + r.baseLine, 0.0f};
                strikeColor = r.strikethroughColor;
                strikeBaseline = r.baseLine;
            }
            if (strikeActive)
            {
                // The next record has not been moved yet, so O.y is added to its baseline before
                // it is compared with strikeBaseline, which came from a moved record. A change of
                // font also ends the run, as the strike height is read from each font.
                const RichCharacterInfo* next = i + 1 < count ? &records[i + 1] : nullptr;
                if (count == 1)
                    endStrike(i);
                else if (i == lineLast)
                    endStrike(IsBlank(c) ? lastVisible : i);
                else if (next != nullptr && (next->pointSize != strikePointSize || !RichMath::Approximately(next->baseLine + O.y, strikeBaseline)))
                    endStrike(i > lastVisible ? lastVisible : i);
                else if (next != nullptr && r.fontAsset.Get() != nullptr && next->fontAsset.Get() != nullptr &&
                         next->fontAsset->GetInstanceID() != r.fontAsset->GetInstanceID())
                    endStrike(i);
                else if (!shownHere)
                    endStrike(i - 1);
            }
        }
        else if (strikeActive)
            endStrike(i - 1);

        // Highlight.
        if ((r.style & kHighlightStyle) != 0)
        {
            bool started = false;
            if (!highlightActive && canStart)
            {
                highlightActive = true;
                started = true;
                // The box starts inside out, so the first character's min and max set all four
                // sides.
                highlightStart = Vector3{kLargeValue, kLargeValue, 0.0f};
                highlightEnd = Vector3{-kLargeValue, -kLargeValue, 0.0f};
                highlightRunColor = r.highlightColor;
            }
            if (highlightActive && (shownHere || started))
            {
                if (SameBytes(r.highlightColor, highlightRunColor))
                {
                    highlightStart.x = std::min(highlightStart.x, r.bottomLeft.x);
                    highlightStart.y = std::min(highlightStart.y, r.descender);
                    highlightEnd.x = std::max(highlightEnd.x, r.topRight.x);
                    highlightEnd.y = std::max(highlightEnd.y, r.ascender);
                }
                else
                {
                    // Where the colour changes, the boxes meet halfway across the space between
                    // the characters: an old edge at 40 and a new glyph at 44 meet at 42. The old
                    // box is drawn first and its end becomes the next start.
                    highlightEnd.x = (highlightEnd.x + r.bottomLeft.x) / 2.0f;
                    highlightStart.y = std::min(highlightStart.y, r.descender);
                    highlightEnd.y = std::max(highlightEnd.y, r.ascender);
                    AppendHighlightQuad(highlightStart, highlightEnd, decorationIndex, highlightRunColor);
                    highlightStart = highlightEnd;
                    highlightEnd = Vector3{r.topRight.x, r.descender, 0.0f};
                    highlightRunColor = r.highlightColor;
                }
            }
            if (highlightActive && (count == 1 || i == lineLast || i >= lastVisible || !shownHere))
            {
                AppendHighlightQuad(highlightStart, highlightEnd, decorationIndex, highlightRunColor);
                highlightActive = false;
            }
        }
        else if (highlightActive)
        {
            // The current character has no highlight, so the box is drawn as it stood after the
            // one before.
            AppendHighlightQuad(highlightStart, highlightEnd, decorationIndex, highlightRunColor);
            highlightActive = false;
        }

        // Must stay last: the justified branch and the line refresh both compare with the line of
        // the previous character.
        previousLine = r.lineNumber;
    }

    // Decorations follow the quads of the first entry; the count then covers them too.
    if (decorationIndex > decorationStart)
        first.vertexCount = decorationIndex;
    info.characterCount = passCharacterCount;
    info.spriteCount = m_textInfo->spriteCount;
    // Line numbers count from zero, so the last record's number plus one is the total; an empty
    // text has no lines.
    info.lineCount = count > 0 ? records[count - 1].lineNumber + 1 : 0;
    if (info.wordCount == 0)
        info.wordCount = 1;
    info.pageCount = pageNumber + 1;

    if (m_renderMode == 255 && CanUploadGeometry())
        UploadLayoutGeometry();
    // Raised after the totals and the upload, whether or not an upload took place, so listeners
    // find the finished state.
    RichTextEvents::RaiseTextRegenerated(Ref<NuvroEngine::Object>(this));
}

// Expects vertex positions without the placement offset. Builds u and w for the corners in the
// order bottom left, top left, top right, bottom right, then packs each pair into uv2.x and puts
// the signed scale into uv2.y.
void RichTextBase::WriteSecondUv(RichCharacterInfo& r, const RichLineInfo& L, NuvroEngine::Vector3 J, int32_t lineIndex, float uvScale)
{
    const float S = std::fmod(m_uvLineOffset * static_cast<float>(lineIndex), 1.0f);
    RichVertex* v[4] = {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight};
    // These start values are the per-character mapping, in which the glyph covers the full range
    // on both axes.
    float u[4] = {0, 0, 1, 1};
    float w[4] = {0, 1, 1, 0};
    const float lineWidth = L.lineExtents.max.x - L.lineExtents.min.x;
    const float textWidth = textExtents.max.x - textExtents.min.x;
    const float textHeight = textExtents.max.y - textExtents.min.y;
    // 520 is 512 + 8, middle and justified. J then varies within the line, which the per-line
    // formula ignores and the paragraph formula adds.
    const int32_t horizontal = m_horizontalMapping == kPerLine && m_textAlignment == 520 ? kPerParagraph : m_horizontalMapping;
    // Fills the left pair and mirrors it to the right. The shifted form adds S and measures by the
    // line extents; the plain form measures by descender and ascender.
    const auto vertical = [&](int32_t mode, bool shifted) {
        const float shift = shifted ? S : 0.0f;
        switch (mode)
        {
            case kPerLine:
            {
                const float lo = shifted ? L.lineExtents.min.y : L.descender;
                const float hi = shifted ? L.lineExtents.max.y : L.ascender;
                w[0] = shift + (v[0]->position.y - lo) / (hi - lo);
                w[1] = shift + (v[1]->position.y - lo) / (hi - lo);
                break;
            }
            case kPerParagraph:
                w[0] = shift + (v[0]->position.y - textExtents.min.y) / textHeight;
                w[1] = shift + (v[1]->position.y - textExtents.min.y) / textHeight;
                break;
            case kKeepAspect:
            {
                // Derives the height from u, which must be final by then. With u from 0 to 1 and
                // an aspect ratio of 2, k is 0.25 and w runs from 0.25 to 0.75, centred.
                const float k = (1.0f - (u[0] + u[2]) / r.aspectRatio) * 0.5f;
                w[0] = k + u[0] / r.aspectRatio;
                w[1] = k + u[2] / r.aspectRatio;
                break;
            }
            default:
                w[0] = 0.0f;
                w[1] = 1.0f;
                break;
        }
        w[3] = w[0];
        w[2] = w[1];
    };
    switch (horizontal)
    {
        case kPerLine:
            for (int32_t k = 0; k < 4; ++k)
                u[k] = S + (v[k]->position.x - L.lineExtents.min.x) / lineWidth;
            break;
        case kPerParagraph:
            for (int32_t k = 0; k < 4; ++k)
                u[k] = S + (v[k]->position.x + J.x - textExtents.min.x) / textWidth;
            break;
        case kKeepAspect:
        {
            // Each aspect mode derives its axis from the other one, so with both set there is
            // nothing to start from.
            if (m_verticalMapping == kKeepAspect)
            {
                NuvroEngine::Debug::Log(System::String::New("Keeping the aspect in both directions maps nothing new; the text keeps its vertical mapping."));
                w[0] = v[0]->uv2.y;
                w[1] = v[1]->uv2.y;
            }
            else
                vertical(m_verticalMapping, true);
            // The mirror image of the vertical case: w from 0 to 1 and a ratio of 0.5 give u from
            // 0.25 to 0.75, plus S.
            const float k = (1.0f - (w[0] + w[1]) * r.aspectRatio) * 0.5f;
            u[0] = u[1] = S + k + w[0] * r.aspectRatio;
            u[2] = u[3] = S + k + w[1] * r.aspectRatio;
            break;
        }
        default: break;
    }
    // Runs after the switch because the aspect mode reads u. When the horizontal mapping keeps the
    // aspect, the switch has already dealt with w.
    if (horizontal != kKeepAspect)
        vertical(m_verticalMapping, false);

    float scale = uvScale * r.scale * (1.0f - m_charWidthAdjDelta);
    // The sign works as a flag: negative means bold style on a glyph that doesn't come from an
    // alternate typeface.
    if (!r.isUsingAlternateTypeface && (r.style & 1) != 0)
        scale = -scale;
    const auto frac = [](float x) { return x - std::trunc(x); };
    const float uBL = frac(u[0]);
    const float vBL = frac(w[0]);
    // The far corner drops the whole part of the near corner, not its own. A glyph from 2.9 to 3.1
    // becomes 0.9 to 1.1; with its own fraction it would run backwards from 0.9 to 0.1.
    const float uTR = u[2] - std::trunc(u[0]);
    const float vTR = w[2] - std::trunc(w[0]);
    // For example 0.5 and 1 pack to 255 x 4096 + 511 = 1044991.
    r.vertexBottomLeft.uv2 = Vector2{PackUnitsInDouble(uBL, vBL), scale};
    r.vertexTopLeft.uv2 = Vector2{PackUnitsInDouble(uBL, vTR), scale};
    r.vertexTopRight.uv2 = Vector2{PackUnitsInDouble(uTR, vTR), scale};
    r.vertexBottomRight.uv2 = Vector2{PackUnitsInDouble(uTR, vBL), scale};
}
} // namespace RichText
