// The layout pass: one walk over the parsing buffer that places every prepared character
// on a pen line (scale, kerning, spacing, bold and italic, its quad and vertical
// metrics), breaks lines at saved break points, applies the overflow mode and the
// auto-size search (both by laying the text out again), then moves the text into its
// rectangle line by line, maps the second texture coordinates, splits words, adds
// underlines, strike-throughs and highlights, writes the totals and uploads the buffers.

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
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

// Marks a line height that no tag has set, and seeds the line's highest ascender so low that the
// first real one replaces it. The code compares the line height with it by ==, so it must be
// assigned exactly and never computed.
constexpr float kLayoutUnset = -32767.0f;
constexpr float kLayoutLarge = 2147483648.0f;
// Bits of the character style, tested by mask, so several can be set at once. The last constant
// joins two bits, because the line metrics treat both kinds of script alike.
constexpr int32_t kLayoutBold = 1;
constexpr int32_t kLayoutItalic = 2;
constexpr int32_t kLayoutLowerCase = 8;
constexpr int32_t kLayoutUpperCase = 16;
constexpr int32_t kLayoutSmallCaps = 32;
constexpr int32_t kLayoutScripts = 128 | 256;

// The overflow mode values with a branch of their own in this pass. Mode 0 is handled through
// ShapesOverflow, and a value not named here falls to the default case of the vertical overflow
// switch.
enum LayoutOverflow : int32_t
{
    kOverflowEllipsis = 1,
    kOverflowCut = 3,
    kOverflowPages = 5,
    kOverflowLinked = 6,
};

// Spill, ellipsis, cut and pages change what is drawn when the text overflows, so a shader
// mask is switched off before they act; mask, scroll and linked text keep it.
bool ShapesOverflow(int32_t mode) { return mode == 0 || mode == kOverflowEllipsis || mode == kOverflowCut || mode == kOverflowPages; }

// Each character meets these tests several times; below the first code each list holds
// beyond ASCII, they come down to one or two compares.
bool IsLayoutWhiteSpace(uint32_t c)
{
    if (c < 0x85)
        return (c >= 9 && c <= 13) || c == 32;
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The space separators: the space, the no-break space and the typographic spaces.
bool IsLayoutSpaceSeparator(uint32_t c) { return c < 0xA0 ? c == 32 : c == 32 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000; }

// Tells whether a character may be followed by a line break without white space. Both ends of each
// range are excluded: 0x4E00 passes, 0x1100 and 0x9FFF do not.
bool IsEastAsianCode(uint32_t c)
{
    if (c <= 0x1100)
        return false;
    return (c > 0x1100 && c < 0x11FF) || (c > 0x2E80 && c < 0x9FFF) || (c > 0xA960 && c < 0xA97F) || (c > 0xAC00 && c < 0xD7FF) || (c > 0xF900 && c < 0xFAFF) ||
           (c > 0xFE30 && c < 0xFE4F) || (c > 0xFF00 && c < 0xFFEF);
}

// A missing set counts as empty, so without line breaking rules no East Asian character forbids a
// break on either side of it.
bool InBreakSet(const ScriptRuntime::Ref<RichLineBreakingRules::CharacterSet>& set, int32_t c) { return set.Get() != nullptr && set->ContainsKey(c); }

Vector3 PlusVector(Vector3 a, Vector3 b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }

// The first style that applies wins: upper case, then lower case, then small capitals, so upper
// case together with small capitals gives full-size capitals. The scale is written only when a
// small capital is made, so the caller must start it at 1. With small capitals 'a' becomes 'A' at
// 0.8, while '7' stays as it is at 1.
uint32_t MapLayoutCase(uint32_t code, int32_t style, float& smallCaps)
{
    const wint_t unit = static_cast<wint_t>(code & 0xFFFFu);
    if ((style & kLayoutUpperCase) != 0)
        return std::iswlower(unit) ? static_cast<uint32_t>(std::towupper(unit)) : code;
    if ((style & kLayoutLowerCase) != 0)
        return std::iswupper(unit) ? static_cast<uint32_t>(std::towlower(unit)) : code;
    if ((style & kLayoutSmallCaps) != 0 && std::iswlower(unit))
    {
        smallCaps = 0.8f;
        return static_cast<uint32_t>(std::towupper(unit));
    }
    return code;
}
} // namespace

// The corners run bottom left, top left, top right, bottom right, measured from the rectangle's
// centre. A size of 200 by 50 gives (-100, -25), (-100, 25), (100, 25) and (100, -25).
void RichTextBase::GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4])
{
    const float halfWidth = m_rectSize.x / 2.0f;
    const float halfHeight = m_rectSize.y / 2.0f;
    corners[0] = Vector3{-halfWidth, -halfHeight, 0.0f};
    corners[1] = Vector3{-halfWidth, halfHeight, 0.0f};
    corners[2] = Vector3{halfWidth, halfHeight, 0.0f};
    corners[3] = Vector3{halfWidth, -halfHeight, 0.0f};
}

// Moves the records first to last, both included, down by offset; y grows upwards, so a positive
// offset is subtracted. The upper index is clamped because the layout passes its current position,
// but first must not be negative. A range with last below first does nothing.
void RichTextBase::ShiftLineVertically(int32_t first, int32_t last, float offset)
{
    if (m_textInfo.Get() == nullptr || m_textInfo->characterInfo.Get() == nullptr)
        return;
    last = std::min(last, m_textInfo->characterInfo->Length() - 1);
    for (int32_t i = first; i <= last; ++i)
    {
        RichCharacterInfo& c = (*m_textInfo->characterInfo)[i];
        c.topLeft.y -= offset;
        c.bottomLeft.y -= offset;
        c.topRight.y -= offset;
        c.bottomRight.y -= offset;
        c.ascender -= offset;
        c.baseLine -= offset;
        c.descender -= offset;
        // The vertices are moved for visible characters only, while the corners and the line
        // metrics above are moved for each record, since later steps read them for blanks too.
        if (c.isVisible)
        {
            c.vertexBottomLeft.position.y -= offset;
            c.vertexTopLeft.position.y -= offset;
            c.vertexTopRight.position.y -= offset;
            c.vertexBottomRight.position.y -= offset;
        }
    }
}

// Hands the finished buffers to the meshes: entry 0 to the component's own mesh, the entries after
// it to the meshes of the further materials. The text info must exist and hold at least one mesh
// entry. An entry without vertices or without a mesh is passed over.
void RichTextBase::UploadLayoutGeometry()
{
    RichTextInfo& info = *m_textInfo;
    // The bounds are worked out last, because they depend on the vertices that were just set.
    const auto upload = [](RichMeshInfo& buffers, const Ref<NuvroEngine::Mesh>& target) {
        target->set_vertices(buffers.vertices);
        target->set_uv(buffers.uv0);
        target->set_uv2(buffers.uv2);
        target->set_colors32(buffers.colors);
        target->RecalculateBounds();
    };
    RichMeshInfo& first = (*info.meshInfo)[0];
    // Reordering works on the buffers, so it must come before the upload, which reads the same
    // arrays.
    if (m_geometrySortingOrder == 1)
        first.ReorderQuads(1);
    Ref<NuvroEngine::Mesh> own = mesh();
    if (own.Get() != nullptr && first.vertices.Get() != nullptr)
    {
        own->MarkDynamic();
        upload(first, own);
    }
    // Both limits are needed: the array can be longer than the number of materials in use, and it
    // must not be read past its end.
    for (int32_t k = 1; k < info.materialCount && k < info.meshInfo->Length(); ++k)
    {
        RichMeshInfo& buffers = (*info.meshInfo)[k];
        if (buffers.vertices.Get() == nullptr)
            continue;
        buffers.ClearTail();
        Ref<NuvroEngine::Mesh> target = EntryMesh(k);
        if (target.Get() == nullptr)
            continue;
        if (m_geometrySortingOrder == 1)
            buffers.ReorderQuads(1);
        upload(buffers, target);
    }
}

// Starts a fresh layout. The state that has to survive from one pass to the next (size, search
// bounds, line spacing, narrowing, pass counter) is reset here and not in BuildTextMesh, which
// calls itself and would otherwise lose the progress of its own search.
void RichTextBase::RegenerateLayout()
{
    // A cut layout writes into the parsing buffer (zeros, ellipses, hyphens) and lowers the
    // character total, so the text has to be parsed again even when the input did not change.
    if (m_isInputParsingRequired || m_isTextTruncated)
        ConvertInputText();
    if (m_enableAutoSizing)
        m_fontSize = std::clamp(m_fontSizeBase, m_fontSizeMin, m_fontSizeMax);
    // These two bound the auto-size search. The lower one rises to each size that fitted and the
    // upper one falls to each size that did not, until they nearly meet.
    m_maxFontSize = m_fontSizeMax;
    m_minFontSize = m_fontSizeMin;
    lineSpacingDelta = 0.0f;
    m_charWidthAdjDelta = 0.0f;
    // A text cut by the last layout has just been parsed again whole; a new layout starts
    // without character wrapping.
    m_isCharacterWrappingEnabled = false;
    m_isTextTruncated = false;
    layoutPassCount = 0;
    BuildTextMesh();
}

// Lays the whole text out in one pass. When a pass finds that the size, the spacing or the buffer
// must change, it makes the change, calls this method again and returns without going on, because
// the inner call has already rebuilt the records and the geometry. Code added after such a call
// must not touch the layout results.
void RichTextBase::BuildTextMesh()
{
    // Without a font the old geometry stays as it is, and no regenerated event is raised.
    if (m_fontAsset.Get() == nullptr || m_fontAsset->characterLookup().Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Text component " + std::to_string(GetInstanceID()) +
                                                           " cannot be laid out: it has no font asset, or its font asset has no character table."));
        return;
    }
    if (m_textInfo.Get() == nullptr)
    {
        m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->ctor(Ref<RichTextBase>(this));
    }
    RichTextInfo& info = *m_textInfo;
    info.Clear();
    const Ref<ParsingBuffer> bufferRef = m_InternalParsingBuffer;
    // A buffer that starts with the terminating 0 is empty text. The event is still raised, so
    // listeners learn that the text is gone.
    if (bufferRef.Get() == nullptr || bufferRef->Length() == 0 || (*bufferRef)[0].unicode == 0)
    {
        ClearTextMesh(true);
        m_preferredWidth = 0.0f;
        m_preferredHeight = 0.0f;
        RichTextEvents::RaiseTextRegenerated(Ref<NuvroEngine::Object>(this));
        return;
    }
    ScriptRuntime::Array<RichParsedChar>& buffer = *bufferRef;

    // Running state.
    currentFontAsset = m_fontAsset;
    currentMaterial = m_sharedMaterial;
    materialIndex = 0;
    // The stack's bottom entry describes material 0. Without a shared material an empty reference
    // takes its place.
    materialReferenceStack.Reset(m_sharedMaterial.Get() != nullptr ? MaterialReference::New(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding) : MaterialReference{});
    currentSpriteAsset = m_spriteAsset;
    if (m_spriteAnimator.Get() != nullptr)
        m_spriteAnimator->StopSpriteAnimations();
    const float k = LayoutScale();
    const NuvroEngine::TextCore::FaceInfo mainFace = m_fontAsset->faceInfo();
    // Font units to layout units at the component's own size, for the gaps between lines. With
    // size 36, point size 90, face scale 1 and k 1 it is 0.4. Size tags do not change it, so a
    // large word does not stretch the line gap.
    const float lineScale = m_fontSize / static_cast<float>(mainFace.m_PointSize) * mainFace.m_Numbers[kFaceScale] * k;
    fontScaleValue = lineScale;
    fontScaleMultiplier = 1.0f;
    currentFontSize = m_fontSize;
    sizeStack.Reset(m_fontSize);
    activeStyle = m_fontStyle;
    // The bold style overrides the component's own weight with 700.
    currentFontWeight = (m_fontStyle & kLayoutBold) != 0 ? 700 : m_fontWeight;
    fontWeightStack.Reset(currentFontWeight);
    styleStack.Clear();
    for (int32_t& counter : styleCounters)
        counter = 0;
    lineAlignment = m_textAlignment;
    alignmentStack.Reset(m_textAlignment);
    baselineOffset = 0.0f;
    baselineOffsetStack.Clear();
    fontColor32 = Color32::op_Implicit(m_Color);
    tagColor = fontColor32;
    underlineColor = fontColor32;
    strikethroughColor = fontColor32;
    colorStack.Reset(tagColor);
    underlineColorStack.Reset(tagColor);
    strikethroughColorStack.Reset(tagColor);
    highlightColorStack.Reset(tagColor);
    colorGradientStack.Reset(nullptr);
    currentGradientPreset = nullptr;
    actionStack.Clear();
    tagTransformActive = false;
    lineOffset = 0.0f;
    lineHeight = kLayoutUnset;
    tagCharacterSpacing = 0.0f;
    tagMonoSpacing = 0.0f;
    advanceX = 0.0f;
    tagLineIndent = 0.0f;
    tagIndent = 0.0f;
    indentStack.Reset(0.0f);
    noParseActive = false;
    passCharacterCount = 0;
    firstCharacterOfLine = 0;
    lineFirstVisibleCharacter = 0;
    lineLastCharacter = 0;
    lineLastVisibleCharacter = 0;
    lineNumber = 0;
    lineVisibleCount = 0;
    pageNumber = 0;
    m_firstOverflowCharacterIndex = -1;
    // The highest ascender starts very low and the lowest descender very high, so the first
    // character of a line replaces both. They are measured from the line's own baseline, without
    // the line offset.
    maxLineAscender = kLayoutUnset;
    maxLineDescender = 32767.0f;
    textAscenderMax = 0.0f;
    capHeightMax = 0.0f;
    textDescenderMin = 0.0f;
    // The minimum starts large and the maximum starts equally far below zero, so the first visible
    // quad sets all four sides.
    textExtents = RichExtents{Vector2{kLayoutLarge, kLayoutLarge}, Vector2{-kLayoutLarge, -kLayoutLarge}};
    tagMarginLeft = 0.0f;
    tagMarginRight = 0.0f;
    // A width of -1 means that no tag limits the line, and only the margins count.
    width = -1.0f;
    isNewPage = false;
    noBreakActive = false;
    NoteTagStacksChanged();
    // Both states are saved after the resets above, so that a restore before the first break point
    // brings back the start of the text. Index -1 becomes 0 through the loop's own increment.
    SaveWrapState(m_SavedWordWrapState, -1, -1);
    SaveWrapState(m_SavedLineState, -1, -1);
    info.ResetLineRecords();
    ++layoutPassCount;

    // The small allowance keeps rounding from wrapping or cutting text that fits its rectangle
    // exactly.
    const float widthLimit = marginWidth + 0.0001f;
    const float heightLimit = m_marginHeight + 0.0001f;
    // The part of the font's line height that ascent and descent do not fill. Line height 120,
    // ascent 90 and descent -20 give 120 - (90 + 20) = 10.
    const float lineGap = mainFace.m_Numbers[kFaceLineHeight] - (mainFace.m_Numbers[kFaceAscentLine] - mainFace.m_Numbers[kFaceDescentLine]);
    const int32_t pageRecords = info.pageInfo.Get() != nullptr ? info.pageInfo->Length() : 0;
    // The page to display counts from 1 and the records from 0. With 8 page records, page 3 gives
    // index 2 and page 20 gives 7; without records the index is 0.
    const int32_t shownPage = std::clamp(m_pageToDisplay - 1, 0, std::max(pageRecords - 1, 0));
    const ScriptRuntime::Ref<RichLineBreakingRules> rules = RichTextSettings::instance().Get() != nullptr ? RichTextSettings::noBreakRules() : nullptr;
    // This reference is kept for the whole pass, so the character array must not be replaced while
    // the loop runs. The loop ends at its length instead of growing it.
    ScriptRuntime::Array<RichCharacterInfo>& records = *info.characterInfo;
    int32_t last = m_totalCharacterCount - 1;
    // True until the current line has a break point of its own. While it is true, ordinary
    // characters are saved as break points too, so that a word longer than the line can still be
    // split.
    bool isFirstWord = true;
    // Together with the next flag and the character wrapping member this forms a ladder: when the
    // same stretch of text overflows again, one more rule is loosened, until a break is allowed at
    // any character.
    bool breakAtEveryChar = false;
    bool ignoreNoBreak = false;
    int32_t wrapRestartIndex = 0;
    int32_t pageStartIndex = 0;
    float pageAscender = 0.0f;
    float shownDescender = 0.0f;
    bool shownDescenderFrozen = false;
    // The last character that fitted before the latest line end. If a later line turns out too
    // low, the ellipsis or the cut goes here.
    int32_t lastLinePosition = 0;
    const NuvroEngine::Material* paddingMaterial = nullptr;
    bool hasPaddingLimit = false;
    float paddingLimit = 0.0f;
    float styleScale = 0.0f;

    // Line records: grown for the line index by the block rule.
    const auto ensureLine = [&](int32_t index) {
        if (info.lineInfo.Get() == nullptr || index >= info.lineInfo->Length())
            GrowLineInfo(index);
    };
    const auto line = [&]() -> RichLineInfo& {
        ensureLine(lineNumber);
        return (*info.lineInfo)[lineNumber];
    };
    // Moves the line placed so far down by the growth of its ascender since it started.
    const auto correctLineOffset = [&](bool updateStart) {
        // The first line has nothing above it to collide with, a fixed line height leaves no room
        // to grow, and a new page starts from its own top, so none of these moves. Example: a line
        // begun with ascender 30 meets a character of 45, so its characters drop by 15 and the
        // line offset grows by 15 for those still to come.
        if (lineNumber > 0 && !RichMath::Approximately(maxLineAscender, startOfLineAscender) && lineHeight == kLayoutUnset && !isNewPage)
        {
            const float offset = maxLineAscender - startOfLineAscender;
            ShiftLineVertically(firstCharacterOfLine, passCharacterCount, offset);
            lineOffset += offset;
            if (updateStart)
            {
                // The starting ascender follows the growth, so the same growth is not applied
                // twice. The saved break point gets the new offset as well; otherwise a restore
                // would place the rest of the text above the characters already moved.
                startOfLineAscender += offset;
                m_SavedWordWrapState.lineOffset = lineOffset;
                m_SavedWordWrapState.startOfLineAscender = startOfLineAscender;
            }
        }
    };
    // One step of a halving search. With bounds 18 and 72, size 36 too large makes 36 the upper
    // bound and 36 - 9 = 27 the next size. If 27 fits, it becomes the lower bound and 27 + 4.5 =
    // 31.5 is tried. The step of at least 0.05 keeps the search moving when the bounds are close.
    const auto switchAndShrinkOrGrowSize = [&](bool shrink) {
        if (shrink)
        {
            m_maxFontSize = m_fontSize;
            m_fontSize -= std::max((m_fontSize - m_minFontSize) * 0.5f, 0.05f);
            m_fontSize = std::max(m_fontSize, m_fontSizeMin);
        }
        else
        {
            m_minFontSize = m_fontSize;
            m_fontSize += std::max((m_maxFontSize - m_fontSize) * 0.5f, 0.05f);
            m_fontSize = std::min(m_fontSize, m_fontSizeMax);
        }
        // Rounds to the nearest twentieth, so 31.52 becomes 31.5. The cast drops the fraction,
        // which rounds properly because sizes are positive.
        m_fontSize = static_cast<float>(static_cast<int32_t>(m_fontSize * 20.0f + 0.5f)) / 20.0f;
        // The search gives up after 20 passes and leaves the last geometry as it was.
        if (layoutPassCount > 20)
            return;
        BuildTextMesh();
    };
    const auto shrink = [&](bool narrowFirst) {
        // Narrowing the characters comes before a smaller size, one hundredth at a time up to the
        // given percentage: a limit of 5 allows a total of 0.05. The pass counter starts again so
        // that these tries do not use up those of the size search. Later size steps leave the
        // narrowing in place.
        if (narrowFirst && m_charWidthAdjDelta < m_charWidthMaxAdj / 100.0f)
        {
            layoutPassCount = 0;
            m_charWidthAdjDelta += 0.01f;
            BuildTextMesh();
            return;
        }
        switchAndShrinkOrGrowSize(true);
    };
    // Turns a record into an ellipsis in the font and material of entry 0. Callers also write
    // 0x2026 into the buffer, because the next pass takes the code from the buffer but the glyph
    // from the record. If the font has no ellipsis, the record is left as it was.
    const auto writeEllipsis = [&](RichCharacterInfo& record) {
        if (m_Ellipsis.Get() == nullptr)
            FindLineGlyphs(m_fontAsset);
        if (m_Ellipsis.Get() == nullptr)
        {
            NuvroEngine::Debug::LogWarning(System::String::New("The font asset [" + m_fontAsset->name()->ToUtf8() + "] has no ellipsis character."),
                                           Ref<NuvroEngine::Object>(this));
            return;
        }
        record.character = 0x2026;
        record.textElement = Ref<RichTextElement>(m_Ellipsis.Get());
        record.fontAsset = (*materialReferences)[0].fontAsset;
        record.material = (*materialReferences)[0].material;
        record.materialReferenceIndex = 0;
    };

    // Two positions advance here: i counts buffer codes, tags included, and passCharacterCount
    // counts records. In "<b>Hi" the letter H is at i = 3 but has record 0. Restoring a state sets
    // i to the last element already handled, and the loop's increment moves on to the next.
    for (int32_t i = 0; i < buffer.Length() && buffer[i].unicode != 0; ++i)
    {
        uint32_t code = static_cast<uint32_t>(buffer[i].unicode);
        if (passCharacterCount >= records.Length() || passCharacterCount > last)
            break;
        bool tagSprite = false;
        // A tag is consumed here and takes no record, except one that yields a sprite, which goes
        // on as an element of its own. If the text after '<' is not a tag, the sign itself is laid
        // out as a character.
        if (code == '<' && m_isRichText)
        {
            inLayoutPass = true;
            textElementType = 0;
            int32_t end = 0;
            if (ParseTag(buffer, i + 1, end))
            {
                i = end;
                if (textElementType != 1)
                    continue;
                tagSprite = true;
            }
        }
        RichCharacterInfo& record = records[passCharacterCount];
        if (!tagSprite)
        {
            // For plain characters the element type, material and font were chosen before the
            // layout and are read back. For a sprite tag the parser has just set them.
            textElementType = record.elementType;
            materialIndex = record.materialReferenceIndex;
            if (record.fontAsset.Get() != nullptr && record.fontAsset.Get() != currentFontAsset.Get())
                currentFontAsset = record.fontAsset;
        }
        const bool alternative = record.isUsingAlternateTypeface;
        inLayoutPass = false;

        // Characters before the first visible one keep their records but turn into zero-width
        // spaces and do not move the pen. Linked text relies on this: the next component gets the
        // whole text, and its record numbers stay the same as here.
        if (passCharacterCount < m_firstVisibleCharacter)
        {
            record.isVisible = false;
            record.character = 0x200B;
            record.lineNumber = 0;
            ++passCharacterCount;
            continue;
        }

        float smallCaps = 1.0f;
        if (textElementType == 0)
            code = MapLayoutCase(code, activeStyle, smallCaps);

        // Element scale.
        const bool isSprite = textElementType == 1;
        const NuvroEngine::TextCore::FaceInfo& face = currentFontAsset->faceInfo();
        float s = 0.0f;
        float padding = 0.0f;
        if (isSprite)
        {
            if (record.spriteAsset.Get() != nullptr)
                currentSpriteAsset = record.spriteAsset;
            spriteIndex = record.spriteIndex;
            ScriptRuntime::Ref<RichSpriteAsset::CharacterList> table =
                currentSpriteAsset.Get() != nullptr ? currentSpriteAsset->spriteCharacterTable() : ScriptRuntime::Ref<RichSpriteAsset::CharacterList>{};
            if (table.Get() == nullptr || spriteIndex < 0 || spriteIndex >= table->Count() || (*table)[spriteIndex]->glyph().Get() == nullptr)
                continue;
            const Ref<RichSpriteCharacter> sprite = (*table)[spriteIndex];
            // A sprite from a tag gets a code in the private use area, sprite 5 becoming 0xE005,
            // so that the tests below do not take it for '<'. A sprite that stands for a character
            // keeps its code and is drawn in plain white.
            if (code == '<')
                code = 0xE000 + static_cast<uint32_t>(spriteIndex);
            else
                spriteColor = Color32{255, 255, 255, 255};
            // The record keeps the scale of the surrounding font for the line metrics, while s
            // fits the sprite's height to the font's ascent. With g 0.4, ascent 90 and a sprite 72
            // high, s is 0.5 and the sprite stands 36 high, just as the ascent does.
            const float g = currentFontSize / static_cast<float>(face.m_PointSize) * face.m_Numbers[kFaceScale] * k;
            record.elementType = 1;
            record.scale = g;
            record.spriteAsset = currentSpriteAsset;
            record.fontAsset = currentFontAsset;
            record.materialReferenceIndex = materialIndex;
            smallCaps = 1.0f;
            s = g * face.m_Numbers[kFaceAscentLine] / sprite->glyph()->metrics().m_Height * sprite->scale() * sprite->glyph()->scale();
            currentTextElement = sprite.Get();
        }
        else
        {
            if (record.textElement.Get() == nullptr || record.textElement->glyph().Get() == nullptr)
                continue;
            // Most characters keep the font and material of the one before, so a reference
            // is taken again only when it changes.
            currentTextElement = record.textElement.Get();
            if (currentMaterial.Get() != record.material.Get())
                currentMaterial = record.material;
            fontScaleValue = smallCaps * currentFontSize / static_cast<float>(face.m_PointSize) * face.m_Numbers[kFaceScale] * k;
            s = fontScaleValue * fontScaleMultiplier * currentTextElement->scale() * currentTextElement->glyph()->scale();
            record.elementType = 0;
            record.scale = s;
            padding = materialIndex == 0 ? m_padding : EntryPadding(materialIndex);
        }
        // A soft hyphen is laid out at scale 0, so it has no width and no extent. Its true scale
        // stays in s for the overflow test, which must leave room for the hyphen that would appear
        // if the line broke there.
        const float a = code == 0xAD ? 0.0f : s;
        record.character = static_cast<char16_t>(code);
        record.pointSize = currentFontSize;
        record.color = tagColor;
        record.underlineColor = underlineColor;
        record.strikethroughColor = strikethroughColor;
        record.highlightColor = highlightColor;
        record.style = activeStyle;
        // Stays false until the visibility step, so a blank needs no clearing of its own.
        record.isVisible = false;
        const NuvroEngine::TextCore::GlyphMetrics metrics = currentTextElement->glyph()->metrics();

        // Kerning with the next and the previous element.
        float spacing = m_characterSpacing;
        RichGlyphValueRecord adjustment{};
        // Two pairs touch each element: as the first glyph of the pair with its successor and as
        // the second glyph of the pair with its predecessor. Their adjustments are added up. Pairs
        // are looked up by glyph index, not by character code, and a pair with flag 0x100 switches
        // off the character spacing here.
        if (m_enableKerning && currentFontAsset->m_PairAdjustmentTable.Get() != nullptr && currentFontAsset->m_PairAdjustmentTable->m_PairRecordLookup.Get() != nullptr)
        {
            const auto& pairs = *currentFontAsset->m_PairAdjustmentTable->m_PairRecordLookup;
            const uint32_t glyphIndex = currentTextElement->glyphIndex();
            ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord> pair;
            if (passCharacterCount < last && passCharacterCount + 1 < records.Length() && records[passCharacterCount + 1].textElement.Get() != nullptr &&
                pairs.TryGetValue(RichGlyphPairKey::FromIndices(glyphIndex, records[passCharacterCount + 1].textElement->glyphIndex()).m_Key, &pair))
            {
                adjustment = pair->m_FirstAdjustmentRecord.m_GlyphValueRecord;
                if (pair->m_LookupFlags & 0x100)
                    spacing = 0.0f;
            }
            if (passCharacterCount > 0 && records[passCharacterCount - 1].textElement.Get() != nullptr &&
                pairs.TryGetValue(RichGlyphPairKey::FromIndices(records[passCharacterCount - 1].textElement->glyphIndex(), glyphIndex).m_Key, &pair))
            {
                adjustment = adjustment + pair->m_SecondAdjustmentRecord.m_GlyphValueRecord;
                if (pair->m_LookupFlags & 0x100)
                    spacing = 0.0f;
            }
        }

        // Bold advance factor and padding of the style.
        const bool synthetic = !alternative && !isSprite;
        const bool bold = synthetic && (activeStyle & kLayoutBold) != 0;
        // Extra spacing is a percentage: 7 widens the advance by the factor 1.07.
        const float boldFactor = bold ? 1.0f + currentFontAsset->m_BoldExtraSpacing * 0.01f : 1.0f;
        float stylePadding = 0.0f;
        if (!isSprite && currentMaterial.Get() != nullptr)
        {
            // The material's padding limit and style scale, read once per material met.
            if (currentMaterial.Get() != paddingMaterial)
            {
                paddingMaterial = currentMaterial.Get();
                hasPaddingLimit = currentMaterial->HasProperty(RichShaderUtilities::gradientScaleId);
                paddingLimit = hasPaddingLimit ? currentMaterial->GetFloat(RichShaderUtilities::gradientScaleId) : 0.0f;
                styleScale = hasPaddingLimit ? currentMaterial->GetFloat(RichShaderUtilities::scaleRatioAId) : 0.0f;
            }
            if (hasPaddingLimit)
            {
                // The weight widens the glyph, so the quad needs more room, but both paddings
                // together may not pass the material's limit. With limit 10, weight 0.75 and style
                // scale 1 the style padding is 1.875; a padding of 9 would give 10.875 and is cut
                // to 8.125.
                const float weight = bold ? currentFontAsset->m_BoldStyleWeight : currentFontAsset->m_RegularStyleWeight;
                stylePadding = paddingLimit * (weight * 0.25f) * styleScale;
                if (paddingLimit < padding + stylePadding)
                    padding = paddingLimit - stylePadding;
            }
        }

        // Factor of the auto-size narrowing: a delta of 0.03 leaves 0.97 of each width and
        // advance.
        const float w = 1.0f - m_charWidthAdjDelta;
        // In right-to-left text the pen moves before the quad is placed, because a quad extends to
        // the right of the pen. The advance step further down then adds only the kerning.
        if (m_isRightToLeft)
        {
            advanceX -= (tagCharacterSpacing + a * (spacing + boldFactor * metrics.m_HorizontalAdvance + currentFontAsset->m_RegularSpacingOffset)) * w;
            if (IsLayoutWhiteSpace(code) || code == 0x200B)
                advanceX -= a * m_wordSpacing;
        }
        float monoShift = 0.0f;
        if (tagMonoSpacing != 0.0f)
        {
            // Centres the glyph in its fixed cell. Cell 20, scale 0.5, width 16 and bearing 2 give
            // 10 - 0.5 * (8 + 2) = 5, so the glyph spans 6 to 14. The shift is taken off again
            // when the pen advances, which keeps the cells evenly spaced.
            monoShift = w * (tagMonoSpacing * 0.5f - a * (metrics.m_Width * 0.5f + metrics.m_HorizontalBearingX));
            advanceX += monoShift;
        }

        // Quad.
        const float baseline = face.m_Numbers[kFaceBaseline] * fontScaleValue * fontScaleMultiplier * face.m_Numbers[kFaceScale];
        // The quad is larger than the glyph by the padding on all sides and by the style padding
        // at left and right. Scale 0.5, padding 4, no style padding and a glyph 20 wide give 0.5 *
        // (8 + 20) = 14. The line offset is subtracted from the top, so later lines lie lower.
        const float left = advanceX + (metrics.m_HorizontalBearingX + adjustment.m_XPlacement - padding - stylePadding) * a * w;
        const float top = baselineOffset + baseline + a * (padding + metrics.m_HorizontalBearingY + adjustment.m_YPlacement) - lineOffset;
        const float bottom = top - a * (2.0f * padding + metrics.m_Height);
        const float right = left + w * a * (2.0f * stylePadding + 2.0f * padding + metrics.m_Width);
        Vector3 topLeft{left, top, 0.0f};
        Vector3 bottomLeft{left, bottom, 0.0f};
        Vector3 topRight{right, top, 0.0f};
        Vector3 bottomRight{right, bottom, 0.0f};
        if (synthetic && (activeStyle & kLayoutItalic) != 0)
        {
            // Each edge shifts in proportion to its height above the baseline: parts above lean
            // right, parts below lean left, and the baseline stays where it is. At slant 35 and
            // scale 1, an edge 20 units up moves by 7.
            const float slant = static_cast<float>(currentFontAsset->m_ItalicSlant) * 0.01f;
            const float topShear = slant * a * (stylePadding + padding + metrics.m_HorizontalBearingY);
            const float bottomShear = slant * a * (metrics.m_HorizontalBearingY - metrics.m_Height - padding - stylePadding);
            topLeft.x += topShear;
            topRight.x += topShear;
            bottomLeft.x += bottomShear;
            bottomRight.x += bottomShear;
        }
        if (tagTransformActive)
        {
            // The transform is applied around the quad's centre; without moving the corners there
            // and back, a rotation would swing the character around the text's origin.
            const Vector3 centre{(topRight.x + bottomLeft.x) / 2.0f, (topRight.y + bottomLeft.y) / 2.0f, 0.0f};
            const auto apply = [&](Vector3& corner) {
                corner = PlusVector(tagTransform.MultiplyPoint3x4(Vector3{corner.x - centre.x, corner.y - centre.y, corner.z - centre.z}), centre);
            };
            apply(topLeft);
            apply(bottomLeft);
            apply(topRight);
            apply(bottomRight);
        }
        record.topLeft = topLeft;
        record.bottomLeft = bottomLeft;
        record.topRight = topRight;
        record.bottomRight = bottomRight;
        record.origin = advanceX;
        record.baseLine = baseline - lineOffset + baselineOffset;
        record.aspectRatio = (topRight.x - bottomLeft.x) / (topLeft.y - bottomLeft.y);

        // Vertical metrics.
        const float v = isSprite ? record.scale : a / smallCaps;
        // The local values are relative to the line's baseline and feed the line maxima; the
        // records get the same values moved by the line offset, in text coordinates.
        float ascender = face.m_Numbers[kFaceAscentLine] * v + baselineOffset;
        record.ascender = ascender - lineOffset;
        maxLineAscender = std::max(maxLineAscender, ascender);
        float descender = face.m_Numbers[kFaceDescentLine] * v + baselineOffset;
        record.descender = descender - lineOffset;
        maxLineDescender = std::min(maxLineDescender, descender);
        if ((activeStyle & kLayoutScripts) != 0)
        {
            const float scriptSize = face.m_Numbers[kFaceSubscriptSize];
            const float oldAscender = ascender;
            const float oldDescender = descender;
            ascender = maxLineAscender;
            // A script character counts at the size of normal text, so a line of nothing but
            // superscripts keeps its usual height. With script size 0.5 an ascender of 18 above
            // its own offset counts as 36.
            maxLineAscender = std::max(maxLineAscender, (oldAscender - baselineOffset) / scriptSize);
            descender = maxLineDescender;
            maxLineDescender = std::min(maxLineDescender, (oldDescender - baselineOffset) / scriptSize);
        }
        // The top of the text is taken from the first line, or from the first line of a page. The
        // vertical overflow test measures from there to each character's descender.
        if (lineNumber == 0 || isNewPage)
        {
            textAscenderMax = std::max(textAscenderMax, ascender);
            capHeightMax = std::max(capHeightMax, a * face.m_Numbers[kFaceCapLine] / smallCaps);
        }
        if (lineOffset == 0.0f && ascender >= pageAscender)
            pageAscender = ascender;

        // Visibility, with the horizontal overflow test of a visible element.
        const bool lineFeedOrSpace = code == 10 || (!isSprite && IsLayoutSpaceSeparator(code) && code != 0xA0 && code != 0x2007);
        const bool otherBlank = !isSprite && ((IsLayoutWhiteSpace(code) && code != 9 && code != 0xA0 && code != 0x2007) || code == 0x200B);
        // The line's record, looked up once: nothing below changes the line number or the
        // line array before the step ends or starts again.
        RichLineInfo& currentLine = line();
        if (lineFeedOrSpace)
        {
            ++currentLine.spaceCount;
            ++info.spaceCount;
        }
        else if (!otherBlank)
        {
            record.isVisible = true;
            float available = widthLimit - tagMarginLeft - tagMarginRight;
            if (width != -1.0f)
                available = std::min(available, width);
            currentLine.marginLeft = tagMarginLeft;
            // With these two alignments a line may run 5 percent over before it breaks: 200 units
            // of room accept 210.
            const float justifiedAllowance = (lineAlignment & 0xFF) == 8 || (lineAlignment & 0xFF) == 16 ? 1.05f : 1.0f;
            // In right-to-left text the pen has already passed this element, so its width must not
            // be counted a second time. The pen is negative there, hence the absolute value in the
            // test.
            const float advance = m_isRightToLeft ? 0.0f : metrics.m_HorizontalAdvance;
            if (std::fabs(advanceX) + s * advance * w > available * justifiedAllowance)
            {
                // Taken before the restore below, so this is the last character that fitted by
                // width, not the break point.
                lastLinePosition = passCharacterCount - 1;
                // The first character of a line is not wrapped even if it is too wide, because
                // going back would place it on the same line start again without end. It is
                // handled as plain overflow below.
                if (m_enableWordWrapping && passCharacterCount != firstCharacterOfLine)
                {
                    // Going back would reach the break point used last time, or the line has none
                    // yet: a single word is too long. A smaller text is tried first; at the
                    // smallest size the break rules are loosened one by one.
                    if (m_SavedWordWrapState.previousWordBreak == wrapRestartIndex || isFirstWord)
                    {
                        if (m_enableAutoSizing && m_fontSize > m_fontSizeMin)
                        {
                            shrink(true);
                            return;
                        }
                        if (!m_isCharacterWrappingEnabled)
                        {
                            if (!ignoreNoBreak)
                                ignoreNoBreak = true;
                            else
                                m_isCharacterWrappingEnabled = true;
                        }
                        else
                            breakAtEveryChar = true;
                    }
                    // Returns the running state, the buffer index and the record count to the
                    // break point. The records after it are laid out again on the next line.
                    i = RestoreWrapState(m_SavedWordWrapState);
                    wrapRestartIndex = i;
                    // A soft hyphen becomes a real one when the line breaks at it. It was laid out
                    // without width, so the layout starts again. Marking the text as cut makes the
                    // next regeneration restore the buffer by parsing.
                    if (i >= 0 && buffer[i].unicode == 0xAD)
                    {
                        buffer[i].unicode = 0x2D;
                        m_isTextTruncated = true;
                        BuildTextMesh();
                        return;
                    }
                    correctLineOffset(true);
                    // The line ends at the break point.
                    ensureLine(lineNumber);
                    RichLineInfo& closing = (*info.lineInfo)[lineNumber];
                    const int32_t lastOfLine = std::max(passCharacterCount - 1, 0);
                    // On a line without visible characters these indices still point to an earlier
                    // line. They are moved into this one, because the extents below are read from
                    // the records they name.
                    if (lineFirstVisibleCharacter < firstCharacterOfLine)
                        lineFirstVisibleCharacter = firstCharacterOfLine;
                    if (lineLastVisibleCharacter < lineFirstVisibleCharacter)
                        lineLastVisibleCharacter = lineFirstVisibleCharacter;
                    closing.firstCharacterIndex = firstCharacterOfLine;
                    closing.firstVisibleCharacterIndex = lineFirstVisibleCharacter;
                    closing.lastCharacterIndex = lastOfLine;
                    closing.lastVisibleCharacterIndex = lineLastVisibleCharacter;
                    closing.characterCount = lastOfLine - firstCharacterOfLine + 1;
                    closing.visibleCharacterCount = lineVisibleCount;
                    closing.lineExtents.min = Vector2{records[lineFirstVisibleCharacter].bottomLeft.x, maxLineDescender - lineOffset};
                    closing.lineExtents.max = Vector2{records[lineLastVisibleCharacter].topRight.x, maxLineAscender - lineOffset};
                    closing.length = closing.lineExtents.max.x;
                    closing.width = available;
                    const RichCharacterInfo& lastVisible = records[lineLastVisibleCharacter];
                    // The spacing after the last visible character is taken off, so that alignment
                    // measures the text and not the gap behind it.
                    closing.maxAdvance = lastVisible.xAdvance - (spacing + currentFontAsset->m_RegularSpacingOffset) * lastVisible.scale - tagCharacterSpacing;
                    closing.baseline = -lineOffset;
                    closing.ascender = maxLineAscender - lineOffset;
                    closing.descender = maxLineDescender - lineOffset;
                    closing.lineHeight = closing.ascender - closing.descender + lineGap * lineScale;
                    textDescenderMin = std::min(textDescenderMin, maxLineDescender - lineOffset);
                    if (!shownDescenderFrozen)
                        shownDescender = textDescenderMin;

                    firstCharacterOfLine = passCharacterCount;
                    lineVisibleCount = 0;
                    // Saved before the line number grows: the page branch restores this state and
                    // then increases the number itself, so the other order would skip a line.
                    SaveWrapState(m_SavedLineState, i, passCharacterCount - 1);
                    ++lineNumber;
                    // Growing may replace the line array, so the closed line's reference must not
                    // be used from here on.
                    ensureLine(lineNumber);
                    if (lineHeight != kLayoutUnset)
                        lineOffset += lineHeight + lineScale * m_lineSpacing;
                    else
                    {
                        // After the restore this is the first character of the new line. It was
                        // already placed on the old one, so its metrics are known, and ascender
                        // minus baseline does not depend on the line it stood on.
                        const RichCharacterInfo& next = records[passCharacterCount];
                        const float d = next.ascender - next.baseLine;
                        // Distance between baselines: the next ascender, the depth of the old
                        // line, and the gap. Ascender 36, descender -8, scale 0.4, line gap 10 and
                        // no extra spacing give 36 + 8 + 4 = 48.
                        lineOffset += d - maxLineDescender + lineScale * (lineGap + m_lineSpacing + lineSpacingDelta);
                        startOfLineAscender = d;
                    }
                    maxLineAscender = kLayoutUnset;
                    maxLineDescender = 32767.0f;
                    // A wrapped line starts at the indent alone; the line indent is added only
                    // after a line feed.
                    advanceX = tagIndent;
                    isFirstWord = true;
                    continue;
                }
                if (m_enableAutoSizing && m_fontSize > m_fontSizeMin)
                {
                    shrink(true);
                    return;
                }
                if (ShapesOverflow(m_overflowMode) && maskEnabled())
                    SwitchMaskOff();
                // The character is not drawn, but the pen still advances, so the rest of the line
                // overflows in the same way.
                if (m_overflowMode == kOverflowCut)
                    record.isVisible = false;
                else if (m_overflowMode == kOverflowEllipsis)
                {
                    // The text ends at the preceding element, which becomes the ellipsis, and the
                    // shortened text is laid out again. At the very first character nothing
                    // precedes it, so it is merely not drawn.
                    m_isTextTruncated = true;
                    if (passCharacterCount == 0)
                        record.isVisible = false;
                    else if (i >= 1)
                    {
                        buffer[i - 1].unicode = 0x2026;
                        buffer[i].unicode = 0;
                        writeEllipsis(records[passCharacterCount - 1]);
                        m_totalCharacterCount = passCharacterCount;
                        BuildTextMesh();
                        return;
                    }
                }
            }

            // These blanks took part in the overflow test above but draw nothing. They count as
            // spaces; 0xA0 is also counted on its own.
            if (code == 9 || code == 0xA0 || code == 0x2007)
            {
                record.isVisible = false;
                lineLastVisibleCharacter = passCharacterCount;
                ++currentLine.spaceCount;
                ++info.spaceCount;
                if (code == 0xA0)
                    ++currentLine.noBreakSpaceCount;
            }
            else
            {
                const Color32 vertexColor = m_overrideHtmlColors ? fontColor32 : tagColor;
                if (isSprite)
                    FillSpriteQuad(vertexColor);
                else
                    FillGlyphQuad(padding, stylePadding, vertexColor);
                // The cut mode above may have cleared the flag, and a soft hyphen has no width, so
                // neither belongs to the visible characters of the line.
                if (record.isVisible && code != 0xAD)
                {
                    if (lineVisibleCount == 0 && !(lineFirstVisibleCharacter >= firstCharacterOfLine && lineFirstVisibleCharacter < passCharacterCount))
                        lineFirstVisibleCharacter = passCharacterCount;
                    ++lineVisibleCount;
                    lineLastVisibleCharacter = passCharacterCount;
                }
            }
        }

        // The line moves down when its ascender grew; record line, page and alignment.
        correctLineOffset(true);
        record.lineNumber = lineNumber;
        record.pageNumber = pageNumber;
        // The line takes the alignment of its last character. Line breaks and the ellipsis are
        // left out, so a line feed behind a closing alignment tag does not change the line it
        // ends, unless it stands there alone.
        if ((code != 10 && code != 13 && code != 0x2026) || currentLine.characterCount == 1)
            currentLine.alignment = lineAlignment;

        // Vertical overflow.
        if (heightLimit < textAscenderMax - record.descender)
        {
            if (m_enableAutoSizing)
            {
                // With several lines, tighter spacing is tried before a smaller size. The limit is
                // a lowest value: at -3 the delta goes to -1, -2 and -3 and then stops, after
                // which the size shrinks, this time without narrowing.
                if (lineSpacingDelta > m_lineSpacingMax && lineNumber > 0)
                {
                    layoutPassCount = 0;
                    lineSpacingDelta -= 1.0f;
                    BuildTextMesh();
                    return;
                }
                if (m_fontSize > m_fontSizeMin)
                {
                    shrink(false);
                    return;
                }
            }
            if (m_firstOverflowCharacterIndex == -1)
                m_firstOverflowCharacterIndex = passCharacterCount;
            if (ShapesOverflow(m_overflowMode) && maskEnabled())
                SwitchMaskOff();
            switch (m_overflowMode)
            {
                case kOverflowEllipsis:
                case kOverflowCut:
                    // If even the first line is too tall, there is no earlier line to end the text
                    // on, so nothing is shown.
                    if (lineNumber < 1)
                    {
                        ClearTextMesh(false);
                        return;
                    }
                    {
                        // The text is cut at the end of the last line that fitted. The record's
                        // index leads back to its place in the buffer, where tags make the
                        // positions differ; a 0 behind it ends the next pass, and the total is
                        // lowered to match.
                        const int32_t at = std::clamp(lastLinePosition, 0, last);
                        const int32_t source = records[at].index;
                        if (m_overflowMode == kOverflowEllipsis)
                        {
                            if (source >= 0 && source + 1 < buffer.Length())
                            {
                                buffer[source].unicode = 0x2026;
                                buffer[source + 1].unicode = 0;
                            }
                            writeEllipsis(records[at]);
                        }
                        else if (source + 1 < buffer.Length())
                            buffer[source + 1].unicode = 0;
                        m_totalCharacterCount = at + 1;
                        BuildTextMesh();
                        m_isTextTruncated = true;
                        return;
                    }
                case kOverflowPages:
                    // A line break that no longer fits does not open a page; only the character
                    // after it does.
                    if (code == 10 || code == 13)
                        break;
                    if (i == 0)
                    {
                        ClearTextMesh();
                        return;
                    }
                    if (i == pageStartIndex)
                    {
                        buffer[i].unicode = 0;
                        m_isTextTruncated = true;
                    }
                    // The whole line that did not fit is laid out again at the top of the next
                    // page. The resets must follow the restore, which would bring the old page's
                    // offset back. The line number runs on across pages.
                    i = RestoreWrapState(m_SavedLineState);
                    isNewPage = true;
                    advanceX = tagIndent;
                    lineOffset = 0.0f;
                    textAscenderMax = 0.0f;
                    ++lineNumber;
                    ensureLine(lineNumber);
                    ++pageNumber;
                    pageStartIndex = i;
                    pageAscender = 0.0f;
                    continue;
                case kOverflowLinked:
                    if (m_linkedTextComponent.Get() != nullptr)
                    {
                        // The next component gets the complete text and the number of the first
                        // character that does not fit here; it skips those before it. This
                        // component then ends its own buffer at that character and is laid out
                        // again.
                        m_linkedTextComponent->set_text(m_text);
                        m_linkedTextComponent->set_firstVisibleCharacter(passCharacterCount);
                        m_linkedTextComponent->RebuildMeshNow();
                    }
                    if (lineNumber < 1)
                    {
                        ClearTextMesh(true);
                        return;
                    }
                    buffer[i].unicode = 0;
                    m_totalCharacterCount = passCharacterCount;
                    BuildTextMesh();
                    m_isTextTruncated = true;
                    return;
                default: break;
            }
        }

        // Advance of the pen.
        if (code == 9)
        {
            // Moves the pen to the next tab stop, and by a full stop if it already stands on one.
            // With stops every 40, a pen at 50 goes to 80 and a pen at 80 goes to 120. A width of
            // 0 leaves the pen alone.
            const float stop = a * face.m_Numbers[kFaceTabWidth] * static_cast<float>(currentFontAsset->m_TabMultiple);
            if (stop > 0.0f)
            {
                const float next = stop * std::ceil(advanceX / stop);
                advanceX = advanceX < next ? next : advanceX + stop;
            }
        }
        else if (tagMonoSpacing != 0.0f)
        {
            advanceX += w * (tagCharacterSpacing + tagMonoSpacing - monoShift + a * (spacing + currentFontAsset->m_RegularSpacingOffset));
            if (IsLayoutWhiteSpace(code) || code == 0x200B)
                advanceX += a * m_wordSpacing;
        }
        else if (m_isRightToLeft)
            advanceX -= a * adjustment.m_XAdvance;
        else
        {
            // A tag that stretches the glyph sideways stretches its advance by the same factor, or
            // neighbours would overlap.
            const float x = tagTransformActive ? tagTransform.lossyScale().x : 1.0f;
            advanceX += (tagCharacterSpacing + a * (spacing + boldFactor * x * metrics.m_HorizontalAdvance + currentFontAsset->m_RegularSpacingOffset + adjustment.m_XAdvance)) * w;
            if (IsLayoutWhiteSpace(code) || code == 0x200B)
                advanceX += a * m_wordSpacing;
        }
        record.xAdvance = advanceX;
        // A carriage return puts the pen back to the indent on the same line; only a line feed
        // opens a new one.
        if (code == 13)
            advanceX = tagIndent;

        // End of a line at a line feed or at the last record.
        if (code == 10 || passCharacterCount == last)
        {
            if (lineNumber > 0 && !RichMath::Approximately(maxLineAscender, startOfLineAscender) && lineHeight == kLayoutUnset && !isNewPage)
            {
                const float offset = maxLineAscender - startOfLineAscender;
                ShiftLineVertically(firstCharacterOfLine, passCharacterCount, offset);
                lineOffset += offset;
            }
            // Cleared at the end of the line rather than at its first character, so that the whole
            // first line of a page counts for the page's top.
            isNewPage = false;
            textDescenderMin = std::min(textDescenderMin, maxLineDescender - lineOffset);
            if (!shownDescenderFrozen)
                shownDescender = textDescenderMin;
            // Once the limit of visible characters or lines is reached, later lines no longer
            // lower the descender that is handed on for placing the text.
            if (m_useMaxVisibleDescender && (passCharacterCount >= m_maxVisibleCharacters || lineNumber >= m_maxVisibleLines))
                shownDescenderFrozen = true;

            RichLineInfo& closing = line();
            if (lineFirstVisibleCharacter < firstCharacterOfLine)
                lineFirstVisibleCharacter = firstCharacterOfLine;
            lineLastCharacter = passCharacterCount;
            if (lineLastVisibleCharacter < lineFirstVisibleCharacter)
                lineLastVisibleCharacter = lineFirstVisibleCharacter;
            closing.firstCharacterIndex = firstCharacterOfLine;
            closing.firstVisibleCharacterIndex = lineFirstVisibleCharacter;
            closing.lastCharacterIndex = lineLastCharacter;
            closing.lastVisibleCharacterIndex = lineLastVisibleCharacter;
            closing.characterCount = lineLastCharacter - firstCharacterOfLine + 1;
            closing.visibleCharacterCount = lineVisibleCount;
            closing.lineExtents.min = Vector2{records[lineFirstVisibleCharacter].bottomLeft.x, maxLineDescender - lineOffset};
            closing.lineExtents.max = Vector2{records[lineLastVisibleCharacter].topRight.x, maxLineAscender - lineOffset};
            // The right edge of the quad includes the padding, which is no part of the glyph and
            // is taken off.
            closing.length = closing.lineExtents.max.x - a * padding;
            float available = widthLimit - tagMarginLeft - tagMarginRight;
            if (width != -1.0f)
                available = std::min(available, width);
            closing.width = available;
            if (closing.characterCount == 1)
                closing.alignment = lineAlignment;
            // On a line without visible characters the last record stands in, so its advance gives
            // the width.
            const RichCharacterInfo& lastShown = records[lineLastVisibleCharacter].isVisible ? records[lineLastVisibleCharacter] : records[lineLastCharacter];
            closing.maxAdvance = lastShown.xAdvance - a * (spacing + currentFontAsset->m_RegularSpacingOffset) - tagCharacterSpacing;
            closing.baseline = -lineOffset;
            closing.ascender = maxLineAscender - lineOffset;
            closing.descender = maxLineDescender - lineOffset;
            closing.lineHeight = closing.ascender - closing.descender + lineGap * lineScale;
            firstCharacterOfLine = passCharacterCount + 1;
            lineVisibleCount = 0;

            if (code == 10)
            {
                lastLinePosition = passCharacterCount - 1;
                // Both states move past the line feed, so a later wrap cannot go back over it.
                SaveWrapState(m_SavedLineState, i, passCharacterCount);
                SaveWrapState(m_SavedWordWrapState, i, passCharacterCount);
                ++lineNumber;
                ensureLine(lineNumber);
                if (lineHeight != kLayoutUnset)
                    lineOffset += lineHeight + lineScale * (m_lineSpacing + m_paragraphSpacing);
                else
                {
                    // The next line is still unknown, so the line feed's own ascender stands in
                    // for it; correctLineOffset makes up the difference once larger characters
                    // arrive. Paragraph spacing is added here and not at a wrapped line.
                    lineOffset += ascender - maxLineDescender + lineScale * (lineGap + m_lineSpacing + m_paragraphSpacing + lineSpacingDelta);
                    startOfLineAscender = ascender;
                }
                ignoreNoBreak = false;
                maxLineAscender = kLayoutUnset;
                maxLineDescender = 32767.0f;
                advanceX = tagLineIndent + tagIndent;
                // The count is raised here because the loop step is left early and does not reach
                // the increment at its end.
                ++passCharacterCount;
                isFirstWord = true;
                continue;
            }
        }

        if (record.isVisible)
        {
            textExtents.min.x = std::min(textExtents.min.x, record.bottomLeft.x);
            textExtents.min.y = std::min(textExtents.min.y, record.bottomLeft.y);
            textExtents.max.x = std::max(textExtents.max.x, record.topRight.x);
            textExtents.max.y = std::max(textExtents.max.y, record.topRight.y);
        }

        if (m_overflowMode == kOverflowPages && code != 13)
        {
            // Page records grow as pages are met. When the preceding record lies on another page,
            // that page is closed at the preceding character and this one starts here.
            const int32_t needed = pageNumber + 1;
            if (info.pageInfo.Get() == nullptr || info.pageInfo->Length() < needed)
                RichResizeArray(info.pageInfo, needed <= 1024 ? RichNextPowerOfTwo(needed) : needed + 256);
            RichPageInfo& page = (*info.pageInfo)[pageNumber];
            page.ascender = pageAscender;
            page.descender = std::min(page.descender, descender);
            if (pageNumber == 0 && passCharacterCount == 0)
                page.firstCharacterIndex = 0;
            else if (passCharacterCount > 0 && pageNumber != records[passCharacterCount - 1].pageNumber)
            {
                (*info.pageInfo)[pageNumber - 1].lastCharacterIndex = passCharacterCount - 1;
                page.firstCharacterIndex = passCharacterCount;
            }
            else if (passCharacterCount == last)
                page.lastCharacterIndex = passCharacterCount;
        }

        // Break points.
        if (m_enableWordWrapping || m_overflowMode == kOverflowEllipsis || m_overflowMode == kOverflowCut)
        {
            // These characters hold their neighbours together. The test is needed because 0x202F
            // and others also count as white space or would be taken as a place to break.
            const bool joiner = code == 0xA0 || code == 0x2007 || code == 0x2011 || code == 0x202F || code == 0x2060;
            if ((IsLayoutWhiteSpace(code) || code == 0x2D || code == 0xAD || code == 0x200B) && (!noBreakActive || ignoreNoBreak) && !joiner)
            {
                // The state is saved with this character placed, so a line broken here ends with
                // it. A real break point also ends the emergency wrapping and the splitting of the
                // first word.
                SaveWrapState(m_SavedWordWrapState, i, passCharacterCount);
                m_isCharacterWrappingEnabled = false;
                isFirstWord = false;
            }
            else if (IsEastAsianCode(code) && !noBreakActive)
            {
                // Text of these scripts may break after each character, unless the rules forbid
                // this one at a line's end or the next one at a line's start. The first character
                // of a line skips the rules, so that the line has at least one break point.
                if (isFirstWord || breakAtEveryChar)
                {
                    SaveWrapState(m_SavedWordWrapState, i, passCharacterCount);
                    m_isCharacterWrappingEnabled = false;
                    isFirstWord = false;
                }
                else if (!InBreakSet(rules.Get() != nullptr ? rules->noBreakAfter : nullptr, static_cast<int32_t>(code)) && passCharacterCount < last &&
                         !InBreakSet(rules.Get() != nullptr ? rules->noBreakBefore : nullptr, records[passCharacterCount + 1].character))
                {
                    SaveWrapState(m_SavedWordWrapState, i, passCharacterCount);
                    m_isCharacterWrappingEnabled = false;
                    isFirstWord = false;
                }
            }
            else if (isFirstWord || m_isCharacterWrappingEnabled || breakAtEveryChar)
                SaveWrapState(m_SavedWordWrapState, i, passCharacterCount);
        }
        ++passCharacterCount;
    }

    // The auto-size search tries a larger size while the text fits.
    if (!m_isCharacterWrappingEnabled && m_enableAutoSizing && m_maxFontSize - m_minFontSize > 0.051f && m_fontSize < m_fontSizeMax)
    {
        // The text fitted, so a larger size is tried while the bounds are more than one step of
        // 0.05 apart. Character wrapping rules this out, because it means that a word already had
        // to be split at this size.
        switchAndShrinkOrGrowSize(false);
        return;
    }
    m_isCharacterWrappingEnabled = false;
    // A buffer that holds nothing but tags leaves no records, so the text is treated as empty.
    if (passCharacterCount == 0)
    {
        ClearTextMesh(true);
        RichTextEvents::RaiseTextRegenerated(Ref<NuvroEngine::Object>(this));
        return;
    }
    // The lines are final but still start at the origin. The second half of the layout needs only
    // these two locals; the rest it finds in the text info and the members.
    PlaceLaidOutText(shownPage, shownDescender);
}
} // namespace RichText
