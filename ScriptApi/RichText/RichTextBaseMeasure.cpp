// The measuring pass: the parsing buffer walked as the layout walks it (fonts, tags,
// spacing, wrapping, auto-sizing) without producing geometry, tracking only the pen and
// the line extents; and the preferred sizes the layout system and the game ask for.

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
namespace
{
// Passed as a margin, this stands for no limit: no realistic line reaches it, so lines end only
// where the text itself ends them.
constexpr float kLargeSize = 2147483648.0f;
// Marks that no tag has fixed the line height. It is compared for exact equality, so the field
// must be set to this very constant; any other value is taken as a fixed height and turns off the
// spacing taken from the font's metrics.
constexpr float kUnsetLineHeight = -32767.0f;

// The set includes the no-break spaces 0xA0 and 0x202F but not the zero-width space 0x200B.
// Callers therefore exclude or add those codes themselves, depending on whether they ask about
// width or about break points.
bool IsWhiteSpaceCode(int32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The comparisons are strict, so the two end codes of each range are left out. 0x4E00, for
// example, falls between 0x2E80 and 0x9FFF and allows a break without a space.
bool IsIdeographic(int32_t c)
{
    return (c > 0x1100 && c < 0x11FF) || (c > 0x2E80 && c < 0x9FFF) || (c > 0xA960 && c < 0xA97F) || (c > 0xAC00 && c < 0xD7FF) || (c > 0xF900 && c < 0xFAFF) ||
           (c > 0xFE30 && c < 0xFE4F) || (c > 0xFF00 && c < 0xFFEF);
}

// A missing set contains nothing, so it forbids no break.
bool InSet(const ScriptRuntime::Ref<RichLineBreakingRules::CharacterSet>& set, int32_t c) { return set.Get() != nullptr && set->ContainsKey(c); }

// Sizes of the auto-size search are kept to twentieths.
float RoundToTwentieth(float size) { return static_cast<float>(static_cast<int32_t>(size * 20.0f + 0.5f)) / 20.0f; }

// Measured sizes are cut to hundredths after adding one.
float RoundMeasured(float value) { return static_cast<float>(static_cast<int32_t>(value * 100.0f + 1.0f)) / 100.0f; }
} // namespace

// Converts the source text again when it has changed, and also when an earlier pass marked it
// truncated. Measuring itself sets that mark after writing a hyphen over a soft hyphen in the
// shared buffer, so the source has to be read afresh before the next measurement.
void RichTextBase::ParseIfNeeded()
{
    if (m_isInputParsingRequired || m_isTextTruncated)
    {
        m_isCalculatingPreferredValues = true;
        ConvertInputText();
    }
}

// Measures only while the dirty flag is set and otherwise answers from the cached value. Without
// settings the measurement yields 0 and leaves the flag set, so a later call tries again.
float RichTextBase::preferredWidth()
{
    if (m_isPreferredWidthDirty)
        m_preferredWidth = GetPreferredWidth();
    return m_preferredWidth;
}

float RichTextBase::preferredHeight()
{
    if (m_isPreferredHeightDirty)
        m_preferredHeight = GetPreferredHeight();
    return m_preferredHeight;
}

// Measures at the largest permitted size with the size search switched off, on a margin without
// limit, so the answer is the width the text would like to have rather than the one it is given.
float RichTextBase::GetPreferredWidth()
{
    if (RichTextSettings::instance().Get() == nullptr)
        return 0.0f;
    ParseIfNeeded();
    const float size = m_enableAutoSizing ? m_fontSizeMax : m_fontSize;
    // The search keeps its bounds, narrowing and pass count in members because each pass calls the
    // next. They must be reset before the first pass, or it would continue from the end of an
    // earlier search.
    m_minFontSize = m_fontSizeMin;
    m_maxFontSize = m_fontSizeMax;
    m_charWidthAdjDelta = 0.0f;
    m_recursiveCount = 0;
    const float result = MeasurePreferredSize(size, NuvroEngine::Vector2{kLargeSize, kLargeSize}, true).x;
    m_isPreferredWidthDirty = false;
    return result;
}

float RichTextBase::GetPreferredHeight()
{
    if (RichTextSettings::instance().Get() == nullptr)
        return 0.0f;
    ParseIfNeeded();
    const float size = m_enableAutoSizing ? m_fontSizeMax : m_fontSize;
    m_minFontSize = m_fontSizeMin;
    m_maxFontSize = m_fontSizeMax;
    m_charWidthAdjDelta = 0.0f;
    m_recursiveCount = 0;
    // A width of 0 means none has been set, and 32767 takes its place so that the text does not
    // break after every character.
    const NuvroEngine::Vector2 margin{marginWidth != 0.0f ? marginWidth : 32767.0f, 32767.0f};
    // Unlike the width, the height depends on the size that fits, so with auto-sizing on the
    // search is allowed to run here.
    const float result = MeasurePreferredSize(size, margin, !m_enableAutoSizing).y;
    m_isPreferredHeightDirty = false;
    return result;
}

// The overloads with a margin neither parse the text nor touch the dirty flags. The buffer and the
// character count must already be in place, which the GetPreferredSize overloads see to.
float RichTextBase::GetPreferredWidth(NuvroEngine::Vector2 margin)
{
    const float size = m_enableAutoSizing ? m_fontSizeMax : m_fontSize;
    m_minFontSize = m_fontSizeMin;
    m_maxFontSize = m_fontSizeMax;
    m_charWidthAdjDelta = 0.0f;
    m_recursiveCount = 0;
    return MeasurePreferredSize(size, margin, true).x;
}

float RichTextBase::GetPreferredHeight(NuvroEngine::Vector2 margin)
{
    const float size = m_enableAutoSizing ? m_fontSizeMax : m_fontSize;
    m_minFontSize = m_fontSizeMin;
    m_maxFontSize = m_fontSizeMax;
    m_charWidthAdjDelta = 0.0f;
    m_recursiveCount = 0;
    return MeasurePreferredSize(size, margin, true).y;
}

// Width and height come from separate passes, since each uses its own margin and its own rule for
// auto-sizing.
NuvroEngine::Vector2 RichTextBase::GetPreferredSize()
{
    ParseIfNeeded();
    const float x = GetPreferredWidth();
    const float y = GetPreferredHeight();
    return NuvroEngine::Vector2{x, y};
}

NuvroEngine::Vector2 RichTextBase::GetPreferredSize(float width, float height)
{
    ParseIfNeeded();
    const NuvroEngine::Vector2 margin{width, height};
    const float x = GetPreferredWidth(margin);
    const float y = GetPreferredHeight(margin);
    return NuvroEngine::Vector2{x, y};
}

NuvroEngine::Vector2 RichTextBase::GetPreferredSize(ScriptRuntime::Ref<System::String> value)
{
    return GetPreferredSize(std::move(value), kLargeSize, kLargeSize);
}

// Measures a given string in place of the component's own text by writing it into the buffer that
// the pass walks. The order matters: the count is taken from the filled buffer, and the pass sizes
// its storage and recognises the last character by that count.
NuvroEngine::Vector2 RichTextBase::GetPreferredSize(ScriptRuntime::Ref<System::String> value, float width, float height)
{
    m_isCalculatingPreferredValues = true;
    StringToCodePoints(std::move(value), m_InternalParsingBuffer);
    m_totalCharacterCount = SizeCharacterStorage(m_InternalParsingBuffer);
    const NuvroEngine::Vector2 margin{width, height};
    const float x = GetPreferredWidth(margin);
    const float y = GetPreferredHeight(margin);
    return NuvroEngine::Vector2{x, y};
}

// Goes half the way down to the lower bound, by at least 0.05 and not below the minimum size. With
// a lower bound of 10, size 40 is followed by 25 and then 17.5.
NuvroEngine::Vector2 RichTextBase::ShrinkAutoSize(float size, NuvroEngine::Vector2 margin, float widthSoFar, float heightSoFar)
{
    float next = std::max(size - std::max((size - m_minFontSize) * 0.5f, 0.05f), m_fontSizeMin);
    // Bounds the recursion: after 21 passes the extents reached so far are returned as they are,
    // without margins or rounding.
    if (m_recursiveCount >= 21)
        return NuvroEngine::Vector2{widthSoFar, heightSoFar};
    next = RoundToTwentieth(next);
    return MeasurePreferredSize(next, margin, false);
}

// Walks the buffer once at one size and returns the extents of the text. Unless
// ignoreTextAutoSizing is set, a line that is too wide restarts the walk narrower or smaller, and
// a walk that fits restarts it larger; the innermost call's result is handed back unchanged.
// Glyphs and fonts are read from the character records, which must already match the buffer.
NuvroEngine::Vector2 RichTextBase::MeasurePreferredSize(float defaultFontSize, NuvroEngine::Vector2 marginSize, bool ignoreTextAutoSizing)
{
    const float s = defaultFontSize;
    const bool g = ignoreTextAutoSizing;
    if (m_fontAsset.Get() == nullptr || m_fontAsset->characterLookup().Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Text component " + std::to_string(GetInstanceID()) +
                                                           " cannot be measured: it has no font asset, or its font asset has no character table."));
        return NuvroEngine::Vector2{0.0f, 0.0f};
    }
    const ScriptRuntime::Ref<ParsingBuffer> buffer = m_InternalParsingBuffer;
    // A zero code ends the text, so a buffer that starts with one is empty however long the array
    // is.
    if (buffer.Get() == nullptr || buffer->Length() == 0 || (*buffer)[0].unicode == 0)
        return NuvroEngine::Vector2{0.0f, 0.0f};

    // Tags change the current font, material, size, style and offsets during a walk. All of them
    // go back to the component's own values here, because a restarted walk would otherwise begin
    // with what the abandoned one left behind.
    currentFontAsset = m_fontAsset;
    currentMaterial = m_sharedMaterial;
    materialIndex = 0;
    materialReferenceStack.Reset(m_sharedMaterial.Get() != nullptr ? MaterialReference::New(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding) : MaterialReference{});

    const int32_t n = m_totalCharacterCount;
    // The storage only grows and is kept between passes. Above 1024 characters it gets 256 spare
    // entries, so 2000 characters allocate 2256.
    if (m_measuredCharacters.Get() == nullptr || m_measuredCharacters->Length() < n)
        m_measuredCharacters = ScriptRuntime::NewArray<MeasuredCharacter>(n <= 1024 ? RichNextPowerOfTwo(n) : n + 256);

    const NuvroEngine::TextCore::FaceInfo face = m_fontAsset->faceInfo();
    // Scale of the component's own font at this size. Line and paragraph spacing use it
    // throughout, so a size tag inside the text does not stretch them.
    const float b = s / static_cast<float>(face.m_PointSize) * face.m_Numbers[kFaceScale] * PixelFactor();
    fontScaleValue = b;
    fontScaleMultiplier = 1.0f;
    currentFontSize = s;
    sizeStack.Reset(s);
    activeStyle = m_fontStyle;
    for (int32_t& counter : styleCounters)
        counter = 0;
    currentFontWeight = m_fontWeight;
    fontWeightStack.Reset(m_fontWeight);
    lineAlignment = m_textAlignment;
    alignmentStack.Reset(m_textAlignment);
    baselineOffset = 0.0f;
    baselineOffsetStack.Clear();
    lineOffset = 0.0f;
    lineHeight = kUnsetLineHeight;
    // The font's extra space between lines, beyond ascent and descent. A line height of 12 with
    // ascent 8 and descent -2 leaves 2.
    const float lineGap = face.m_Numbers[kFaceLineHeight] - (face.m_Numbers[kFaceAscentLine] - face.m_Numbers[kFaceDescentLine]);
    tagCharacterSpacing = 0.0f;
    tagMonoSpacing = 0.0f;
    advanceX = 0.0f;
    tagLineIndent = 0.0f;
    tagIndent = 0.0f;
    indentStack.Reset(0.0f);
    noParseActive = false;
    noBreakActive = false;
    isNewPage = false;
    firstCharacterOfLine = 0;
    // Starting values beyond any normal extent, so the line's first character replaces both.
    maxLineAscender = -32767.0f;
    maxLineDescender = 32767.0f;
    lineNumber = 0;
    tagMarginLeft = 0.0f;
    tagMarginRight = 0.0f;
    // -1 means that no narrower width is in force; the wrap test below checks for it.
    width = -1.0f;
    m_isCalculatingPreferredValues = true;
    firstLineAscender = 0.0f;
    lowestDescender = 0.0f;
    startOfLineAscender = 0.0f;
    inLayoutPass = false;
    NoteTagStacksChanged();
    SaveWrapState(m_SavedWordWrapState, 0, 0);
    m_SavedLineState.hasLineInfo = false;
    // Counted per pass against the limit of 21. Narrowing steps set it back to 0, so they do not
    // use up the passes of the size search.
    ++m_recursiveCount;

    const int32_t last = n - 1;
    // The slack keeps float rounding from breaking a line that fills the width exactly, such as
    // ten advances of 10 in a width of 100.
    const float availableWidth = marginSize.x + 0.0001f;
    // paragraphWidth adds up the wrapped lines of the current paragraph, widestLine holds the
    // largest paragraph so far, and lineWidth is the right edge of the last character that is not
    // white space, so trailing spaces do not widen the text.
    float paragraphWidth = 0.0f;
    float height = 0.0f;
    float widestLine = 0.0f;
    float lineWidth = 0.0f;
    bool firstWord = true;
    bool lastBreakMarked = false;
    int32_t lastSavePoint = 0;
    const ScriptRuntime::Ref<RichLineBreakingRules> rules = RichTextSettings::instance().Get() != nullptr ? RichTextSettings::noBreakRules() : nullptr;
    const bool hasRecords = m_textInfo.Get() != nullptr && m_textInfo->characterInfo.Get() != nullptr;

    // Moves the line offset by the growth of the line's ascender since its start.
    const auto correctStartOfLine = [&]() {
        // The first line is left out because firstLineAscender already carries its growth. If a
        // later line starts with ascender 8 and then meets one of 16, it moves down by 8; raising
        // startOfLineAscender as well keeps the next call from adding the same 8 again.
        if (lineNumber > 0 && std::fabs(maxLineAscender - startOfLineAscender) > 0.0001f && lineHeight == kUnsetLineHeight && !isNewPage)
        {
            const float delta = maxLineAscender - startOfLineAscender;
            lineOffset += delta;
            startOfLineAscender += delta;
        }
    };
    // The width-narrowing step, else the shrinking step of the auto-size search.
    const auto narrowOrShrink = [&]() {
        // The permitted narrowing is a percentage: 10 allows steps of 0.01 up to about 0.1 of the
        // advance. Only when it is used up does the size shrink, and the size that failed becomes
        // the upper bound.
        if (m_charWidthAdjDelta < m_charWidthMaxAdj / 100.0f)
        {
            m_recursiveCount = 0;
            m_charWidthAdjDelta += 0.01f;
            return MeasurePreferredSize(s, marginSize, false);
        }
        m_maxFontSize = s;
        return ShrinkAutoSize(s, marginSize, paragraphWidth, height);
    };

    int32_t j = 0;
    // i walks the buffer and j the character records. A tag advances only i, so every path that
    // consumes a character must also advance j, or the glyphs and codes drift apart.
    for (int32_t i = 0; i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
    {
        int32_t code = (*buffer)[i].unicode;
        bool isSprite = false;
        if (code == '<' && m_isRichText)
        {
            // The element type is cleared before parsing, so that a sprite tag seen earlier is not
            // mistaken for this one. If no tag is recognised, the sign is measured as an ordinary
            // character.
            passCharacterCount = j;
            textElementType = 0;
            int32_t end = 0;
            if (ParseTag(*buffer, i + 1, end))
            {
                i = end;
                // A sprite tag stands for one element, measured like a character.
                if (textElementType != 1)
                    continue;
                isSprite = true;
            }
        }
        // Ends the walk when the records run out; the check against n also keeps the index inside
        // the measured storage.
        if (!hasRecords || j >= m_textInfo->characterInfo->Length() || j >= n)
            break;
        const RichCharacterInfo& record = (*m_textInfo->characterInfo)[j];
        if (!isSprite && record.elementType == 1 && record.spriteAsset.Get() != nullptr)
        {
            isSprite = true;
            currentSpriteAsset = record.spriteAsset;
            spriteIndex = record.spriteIndex;
        }

        ScriptRuntime::Ref<RichFontAsset> font;
        ScriptRuntime::Ref<RichTextElement> element;
        float caseScale = 1.0f;
        float spriteScale = 0.0f;
        float e = 0.0f;
        if (isSprite)
        {
            ScriptRuntime::Ref<RichSpriteAsset::CharacterList> sprites =
                currentSpriteAsset.Get() != nullptr ? currentSpriteAsset->spriteCharacterTable() : ScriptRuntime::Ref<RichSpriteAsset::CharacterList>{};
            // An element with no height is skipped, because the sprite's scale divides by that
            // height.
            if (sprites.Get() != nullptr && spriteIndex >= 0 && spriteIndex < sprites->Count())
                element = (*sprites)[spriteIndex];
            if (element.Get() == nullptr || element->glyph().Get() == nullptr || element->glyph()->metrics().m_Height == 0.0f)
            {
                ++j;
                continue;
            }
            // A sprite from a tag still has the code of the opening sign. It gets one from the
            // private use area instead, index 3 becoming 0xE003, so the tests for spaces and break
            // points do not react to it.
            if (code == '<')
                code = 0xE000 + spriteIndex;
            font = m_fontAsset;
            const NuvroEngine::TextCore::FaceInfo spriteFace = font->faceInfo();
            spriteScale = currentFontSize / static_cast<float>(spriteFace.m_PointSize) * spriteFace.m_Numbers[kFaceScale] * PixelFactor();
            // Scales the sprite to the font's ascent: a sprite 16 high with an ascent of 8 is
            // halved before its own scale applies.
            e = spriteScale * (spriteFace.m_Numbers[kFaceAscentLine] / element->glyph()->metrics().m_Height) * element->scale();
        }
        else
        {
            font = record.fontAsset.Get() != nullptr ? record.fontAsset : currentFontAsset;
            element = record.textElement;
            if (element.Get() == nullptr || element->glyph().Get() == nullptr || font.Get() == nullptr)
            {
                ++j;
                continue;
            }
            // The first matching style wins, and only the letters a to z and A to Z change. The
            // glyph was already chosen in the record, so this alters the code, and for style 32
            // the scale, but not the element.
            if (activeStyle & 16)
            {
                if (code >= 'a' && code <= 'z')
                    code -= 32;
            }
            else if (activeStyle & 8)
            {
                if (code >= 'A' && code <= 'Z')
                    code += 32;
            }
            else if (activeStyle & 32)
            {
                if (code >= 'a' && code <= 'z')
                {
                    code -= 32;
                    caseScale = 0.8f;
                }
            }
            const NuvroEngine::TextCore::FaceInfo characterFace = font->faceInfo();
            fontScaleValue = caseScale * currentFontSize / static_cast<float>(characterFace.m_PointSize) * characterFace.m_Numbers[kFaceScale] * PixelFactor();
            e = fontScaleValue * fontScaleMultiplier * element->scale();
        }

        const NuvroEngine::TextCore::FaceInfo fontFace = font->faceInfo();
        // Sprites stand on the line as tall as the font's ascent at their size.
        const float verticalScale = isSprite ? spriteScale : e / caseScale;
        // A soft hyphen inside a line has no width. The scale is cleared only after verticalScale
        // was taken from it, so the character still counts towards the line's height. That
        // vertical scale also divides out the 0.8 of reduced capitals, which keeps their line at
        // full height.
        if (code == 0xAD)
            e = 0.0f;
        const NuvroEngine::TextCore::GlyphMetrics metrics = element->glyph()->metrics();
        float k = m_characterSpacing;
        // Pair adjustments of this glyph with the next and with the previous one; a pair
        // flagged 0x100 also drops the character spacing.
        RichGlyphValueRecord adjustment{};
        if (m_enableKerning && font->m_PairAdjustmentTable.Get() != nullptr && font->m_PairAdjustmentTable->m_PairRecordLookup.Get() != nullptr)
        {
            const auto& pairs = *font->m_PairAdjustmentTable->m_PairRecordLookup;
            const uint32_t glyphIndex = element->glyphIndex();
            ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord> pair;
            const ScriptRuntime::Array<RichCharacterInfo>& records = *m_textInfo->characterInfo;
            if (j < last && j + 1 < records.Length() && records[j + 1].textElement.Get() != nullptr &&
                pairs.TryGetValue(RichGlyphPairKey::FromIndices(glyphIndex, records[j + 1].textElement->glyphIndex()).m_Key, &pair))
            {
                adjustment = pair->m_FirstAdjustmentRecord.m_GlyphValueRecord;
                if (pair->m_LookupFlags & 0x100)
                    k = 0.0f;
            }
            if (j >= 1 && records[j - 1].textElement.Get() != nullptr &&
                pairs.TryGetValue(RichGlyphPairKey::FromIndices(records[j - 1].textElement->glyphIndex(), glyphIndex).m_Key, &pair))
            {
                adjustment = adjustment + pair->m_SecondAdjustmentRecord.m_GlyphValueRecord;
                if (pair->m_LookupFlags & 0x100)
                    k = 0.0f;
            }
        }
        float monoOffset = 0.0f;
        if (tagMonoSpacing != 0.0f)
        {
            // Centres the glyph in its fixed cell. For a cell of 20 and a glyph 10 wide without
            // bearing at scale 1, the pen moves 5 here and 15 after the glyph, 20 in total.
            monoOffset = tagMonoSpacing / 2.0f - e * (metrics.m_Width / 2.0f + metrics.m_HorizontalBearingX);
            advanceX += monoOffset;
        }
        // The extra width applies only to bold without a typeface of its own; a bold spacing of 7
        // widens the advance by the factor 1.07.
        const float bold = (activeStyle & 1) != 0 && !record.isUsingAlternateTypeface ? 1.0f + font->m_BoldExtraSpacing * 0.01f : 1.0f;

        const float ascender = fontFace.m_Numbers[kFaceAscentLine] * verticalScale + baselineOffset;
        const float descender = fontFace.m_Numbers[kFaceDescentLine] * verticalScale + baselineOffset;
        MeasuredCharacter& measured = (*m_measuredCharacters)[j];
        measured = MeasuredCharacter{code, baselineOffset - lineOffset, ascender - lineOffset, descender - lineOffset};
        // Subscript and superscript are scaled back to full size and freed of their baseline
        // shift, so they do not alter the line's extents: at a subscript size of 0.5, an ascent of
        // 4 counts as 8.
        if (activeStyle & (128 | 256))
        {
            const float subscript = fontFace.m_Numbers[kFaceSubscriptSize];
            maxLineAscender = std::max(maxLineAscender, (ascender - baselineOffset) / subscript);
            maxLineDescender = std::min(maxLineDescender, (descender - baselineOffset) / subscript);
        }
        else
        {
            maxLineAscender = std::max(maxLineAscender, ascender);
            maxLineDescender = std::min(maxLineDescender, descender);
        }
        if (lineNumber == 0)
            firstLineAscender = std::max(firstLineAscender, ascender);

        // White space skips the width test, so spaces at the end of a line may run past the edge
        // without causing a break. Tabs and the no-break space 0xA0 are tested like visible
        // characters.
        const bool whiteSpace = !isSprite && ((IsWhiteSpaceCode(code) && code != 9 && code != 0xA0 && code != 0x2007) || code == 0x200B);
        if (!whiteSpace)
        {
            float available = availableWidth - tagMarginLeft - tagMarginRight;
            if (width != -1.0f)
                available = std::min(available, width);
            lineWidth = advanceX + e * metrics.m_HorizontalAdvance * (1.0f - m_charWidthAdjDelta);
            // The two bits mark justified and flush alignment (264 and 272 both carry one of
            // them). Such lines may run five percent over, up to 105 in a width of 100, before
            // they break.
            const bool justified = (lineAlignment & 0x18) != 0;
            if (justified ? lineWidth > available * 1.05f : lineWidth > available)
            {
                if (m_enableWordWrapping && j != firstCharacterOfLine)
                {
                    // No break point has been found since the last line began, so a single word is
                    // wider than the line. The size search is tried first; otherwise breaking
                    // between characters is switched on.
                    if (lastSavePoint == m_SavedWordWrapState.previousWordBreak || firstWord)
                    {
                        if (!g && currentFontSize > m_fontSizeMin)
                            return narrowOrShrink();
                        if (m_isCharacterWrappingEnabled)
                            lastBreakMarked = true;
                        else
                            m_isCharacterWrappingEnabled = true;
                    }
                    // Both indices go back to the break together, so that buffer and records stay
                    // in step.
                    i = RestoreWrapState(m_SavedWordWrapState);
                    j = m_SavedWordWrapState.totalCharacterCount;
                    if ((*buffer)[i].unicode == 0xAD)
                    {
                        // The soft hyphen becomes a real one, which has a width, so everything is
                        // measured again at the same size and without a size search. The
                        // truncation mark makes ParseIfNeeded restore the source text next time.
                        m_isTextTruncated = true;
                        (*buffer)[i].unicode = 0x2D;
                        return MeasurePreferredSize(s, marginSize, true);
                    }
                    correctStartOfLine();
                    lowestDescender = std::min(lowestDescender, maxLineDescender - lineOffset);
                    firstCharacterOfLine = j;
                    height = m_enableWordWrapping ? firstLineAscender - lowestDescender : std::max(height, maxLineAscender - maxLineDescender);
                    SaveWrapState(m_SavedLineState, i, j - 1);
                    ++lineNumber;
                    // The difference between this record's ascender and baseline is free of the
                    // line offset it was stored with, so it can be used for the new line.
                    const MeasuredCharacter& atBreak = (*m_measuredCharacters)[j];
                    if (lineHeight != kUnsetLineHeight)
                        lineOffset += lineHeight + b * m_lineSpacing;
                    else
                        lineOffset += (atBreak.ascender - atBreak.baseLine) - maxLineDescender + b * (lineGap + m_lineSpacing + lineSpacingDelta);
                    startOfLineAscender = atBreak.ascender - atBreak.baseLine;
                    maxLineAscender = -32767.0f;
                    maxLineDescender = 32767.0f;
                    // The closed line's width is added, not compared: a paragraph's preferred
                    // width is what it would take unbroken.
                    paragraphWidth += advanceX;
                    advanceX = tagIndent;
                    lastSavePoint = i;
                    ++j;
                    continue;
                }
                if (!g && m_fontSizeMin < s)
                    return narrowOrShrink();
            }
        }

        correctStartOfLine();

        if (code == 9)
        {
            const float stop = fontFace.m_Numbers[kFaceTabWidth] * e;
            if (stop > 0.0f)
            {
                // Moves to the next multiple of the stop. A pen already on a stop goes one
                // further, so with stops of 10 both 40 and 41 lead to 50.
                const float next = std::ceil(advanceX / stop) * stop;
                advanceX = next > advanceX ? next : advanceX + stop;
            }
        }
        else if (tagMonoSpacing != 0.0f)
            advanceX += (1.0f - m_charWidthAdjDelta) * (tagCharacterSpacing + tagMonoSpacing - monoOffset + e * (k + font->m_RegularSpacingOffset));
        else
            advanceX += (1.0f - m_charWidthAdjDelta) *
                        (tagCharacterSpacing + e * (k + bold * metrics.m_HorizontalAdvance + font->m_RegularSpacingOffset + adjustment.m_XAdvance));
        if (whiteSpace || code == 0x200B)
            advanceX += e * m_wordSpacing;
        if (code == 13)
        {
            // A carriage return sends the pen back on the same line, so the width reached so far
            // must be kept first.
            widestLine = std::max(widestLine, paragraphWidth + advanceX);
            paragraphWidth = 0.0f;
            advanceX = tagIndent;
        }

        if (code == 10 || j == last)
        {
            correctStartOfLine();
            lowestDescender = std::min(lowestDescender, maxLineDescender - lineOffset);
            firstCharacterOfLine = j + 1;
            // A line feed that ends the text closes its line without opening an empty one, which
            // would add to the height.
            if (code == 10 && j != last)
            {
                widestLine = std::max(widestLine, lineWidth + paragraphWidth);
                height = firstLineAscender - lowestDescender;
                paragraphWidth = 0.0f;
                // Both saved states move to the line feed, so a later overflow cannot go back to a
                // break in the previous paragraph.
                SaveWrapState(m_SavedWordWrapState, i, j);
                SaveWrapState(m_SavedLineState, i, j);
                ++lineNumber;
                if (lineHeight != kUnsetLineHeight)
                    lineOffset += lineHeight + b * (m_lineSpacing + m_paragraphSpacing);
                else
                    lineOffset += ascender - maxLineDescender + b * (lineGap + m_lineSpacing + m_paragraphSpacing + lineSpacingDelta);
                startOfLineAscender = ascender;
                maxLineAscender = -32767.0f;
                maxLineDescender = 32767.0f;
                // The line indent applies after a line feed only; a wrapped line starts at the
                // plain indent.
                advanceX = tagLineIndent + tagIndent;
                lastSavePoint = i;
                ++j;
                continue;
            }
            if (j == last)
            {
                // From here paragraphWidth holds the result: for advances of 10, "ab" followed by
                // "abcd" on a new line gives the larger of 20 and 40.
                paragraphWidth = std::max(widestLine, lineWidth + paragraphWidth);
                height = firstLineAscender - lowestDescender;
            }
        }

        // Break points are recorded after the character has advanced the pen, so the saved state
        // includes it. Until the first break point is met, or while breaking between characters is
        // on, each character is saved as one, which gives a long word somewhere to break.
        if (m_enableWordWrapping || m_overflowMode == 1 || m_overflowMode == 3)
        {
            // Some of these joiners also count as white space, so they must be ruled out
            // explicitly.
            const bool joiner = code == 0xA0 || code == 0x2011 || code == 0x202F || code == 0x2060;
            const bool breakCharacter = (IsWhiteSpaceCode(code) || code == 0x200B || code == 0x2D || code == 0xAD) && !noBreakActive && !joiner;
            if (breakCharacter)
            {
                SaveWrapState(m_SavedWordWrapState, i, j);
                firstWord = false;
                m_isCharacterWrappingEnabled = false;
            }
            else if (IsIdeographic(code) && !noBreakActive)
            {
                // An ideograph allows a break after itself unless the rules forbid it to end a
                // line or the following code to start one. Without rules the break is allowed.
                if (firstWord || lastBreakMarked)
                {
                    SaveWrapState(m_SavedWordWrapState, i, j);
                    m_isCharacterWrappingEnabled = false;
                }
                else if (j < last && rules.Get() != nullptr && !InSet(rules->noBreakAfter, code) && !InSet(rules->noBreakBefore, (*buffer)[i + 1].unicode))
                    SaveWrapState(m_SavedWordWrapState, i, j);
                else if (j < last && rules.Get() == nullptr)
                    SaveWrapState(m_SavedWordWrapState, i, j);
                firstWord = false;
            }
            else if (firstWord || m_isCharacterWrappingEnabled || lastBreakMarked)
                SaveWrapState(m_SavedWordWrapState, i, j);
        }
        ++j;
    }

    // The whole text fitted, so this size becomes the lower bound and the next lies halfway to the
    // upper one: 17.5 below a bound of 25 leads to 21.25. The 0.051 is just over one twentieth, so
    // the search ends once the bounds are neighbours on that grid.
    if (m_maxFontSize - m_minFontSize > 0.051f && !m_isCharacterWrappingEnabled && !g && m_fontSizeMax > s)
    {
        m_minFontSize = s;
        float next = std::min(s + std::max((m_maxFontSize - s) * 0.5f, 0.05f), m_fontSizeMax);
        if (m_recursiveCount >= 21)
            return NuvroEngine::Vector2{paragraphWidth, height};
        next = RoundToTwentieth(next);
        return MeasurePreferredSize(next, marginSize, false);
    }
    // Cleared only when the last pass ends, so that the next walk starts out breaking at words.
    m_isCharacterWrappingEnabled = false;
    m_isCalculatingPreferredValues = false;
    // Negative margins are ignored rather than subtracted. The rounding lands just above the true
    // value, 30 becoming 30.01, so a rectangle of the returned size is not too small for its text.
    const float w = RoundMeasured(paragraphWidth + std::max(m_margin.x, 0.0f) + std::max(m_margin.z, 0.0f));
    const float h = RoundMeasured(height + std::max(m_margin.y, 0.0f) + std::max(m_margin.w, 0.0f));
    return NuvroEngine::Vector2{w, h};
}
} // namespace RichText
