// The layout state a pass saves and restores at break opportunities, the growth of the
// line records, the bounds of the last layout, and the settings' defaults and special
// glyphs of a new component.

#include <algorithm>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
namespace
{
// Starting values for a running minimum and maximum: plus and minus 2 to the 31st, both exact as
// float, so the first real coordinate replaces them.
constexpr float kLargePositive = 2147483648.0f;
constexpr float kLargeNegative = -2147483648.0f;

// Builds flat bounds from two corners; depth and centre z are zero. With x from 10 to 30 and y
// from -4 to 8 the size is 20 by 12 and the centre (20, 2). The corners are not put in order, so a
// minimum above its maximum gives a negative size. The measuring methods rely on that: untouched
// start values come out as a size of -4294967296 on both axes, centred on zero.
NuvroEngine::Bounds BoundsOf(float minX, float minY, float maxX, float maxY)
{
    const NuvroEngine::Vector3 size{maxX - minX, maxY - minY, 0.0f};
    const NuvroEngine::Vector3 center{(minX + maxX) / 2.0f, (minY + maxY) / 2.0f, 0.0f};
    return NuvroEngine::Bounds::New(center, size);
}
} // namespace

// Copies the running layout values into state so that RestoreWrapState can wind the pass back to
// this point. The two methods mirror each other: a value that changes during the pass and is saved
// here must also be put back there, or the text laid out again would start from a mix of old and
// new values. The caller owns state and may reuse it for many saves.
void RichTextBase::SaveWrapState(WordWrapState& state, int32_t bufferIndex, int32_t characterIndex)
{
    // The two positions are separate counts: bufferIndex is handed back by RestoreWrapState as its
    // result, while characterIndex decides the character count it resumes with.
    state.previousWordBreak = bufferIndex;
    state.totalCharacterCount = characterIndex;
    state.firstCharacterIndex = firstCharacterOfLine;
    state.firstVisibleCharacterIndex = lineFirstVisibleCharacter;
    state.lastVisibleCharIndex = lineLastVisibleCharacter;
    state.visibleCharacterCount = lineVisibleCount;
    state.maxAscender = textAscenderMax;
    state.maxCapHeight = capHeightMax;
    state.maxDescender = textDescenderMin;
    state.meshExtents = textExtents;
    state.lineNumber = lineNumber;
    state.maxLineAscender = maxLineAscender;
    state.maxLineDescender = maxLineDescender;
    state.startOfLineAscender = startOfLineAscender;
    state.firstLineAscender = firstLineAscender;
    state.lowestDescender = lowestDescender;
    state.xAdvance = advanceX;
    state.lineOffset = lineOffset;
    state.baselineOffset = baselineOffset;
    state.fontScale = fontScaleValue;
    state.fontScaleMultiplier = fontScaleMultiplier;
    state.currentFontSize = currentFontSize;
    state.fontStyle = activeStyle;
    state.fontWeight = currentFontWeight;
    std::copy(std::begin(styleCounters), std::end(styleCounters), std::begin(state.styleCounters));
    state.lineAlignment = lineAlignment;
    state.vertexColor = tagColor;
    state.underlineColor = underlineColor;
    state.strikethroughColor = strikethroughColor;
    state.highlightColor = highlightColor;
    state.highlightPadding = highlightPadding;
    state.isNonBreakingSpace = noBreakActive;
    state.tagNoParsing = noParseActive;
    // Most saves follow the one before with no tag between them; the stacks are then
    // the ones the state already holds.
    if (state.tagStacksVersion != tagStacksVersion)
    {
        // The version test holds only if whatever alters a tag stack also changes
        // tagStacksVersion. Otherwise a later save into the same state would skip this copy and
        // keep outdated stacks.
        CopyTagStacksInto(state);
        state.tagStacksVersion = tagStacksVersion;
    }
    // Identity is compared here, not content: the reference is assigned only when the state holds
    // a different object. The sprite asset and the material below are handled the same way.
    if (state.currentFontAsset.Get() != currentFontAsset.Get())
        state.currentFontAsset = currentFontAsset;
    if (state.currentSpriteAsset.Get() != currentSpriteAsset.Get())
        state.currentSpriteAsset = currentSpriteAsset;
    if (state.currentMaterial.Get() != currentMaterial.Get())
        state.currentMaterial = currentMaterial;
    state.currentMaterialIndex = materialIndex;
    state.spriteAnimationId = spriteAnimationId;
    state.linkCount = m_textInfo.Get() != nullptr ? m_textInfo->linkCount : 0;
    // The line number can lie outside the array, which is enlarged separately by GrowLineInfo. In
    // that case no record is copied and state.lineInfo keeps whatever an earlier save left in it,
    // so it may be read only while hasLineInfo is true.
    state.hasLineInfo = m_textInfo.Get() != nullptr && m_textInfo->lineInfo.Get() != nullptr && lineNumber >= 0 &&
                        lineNumber < m_textInfo->lineInfo->Length();
    if (state.hasLineInfo)
        state.lineInfo = (*m_textInfo->lineInfo)[lineNumber];
}

// Copies the tag stacks as one group, because a single version number stands for all of them. A
// stack added to the class needs a line here and its counterpart in RestoreWrapState.
void RichTextBase::CopyTagStacksInto(WordWrapState& state)
{
    CopyTagStackInto(colorStack, state.colorStack);
    CopyTagStackInto(underlineColorStack, state.underlineColorStack);
    CopyTagStackInto(strikethroughColorStack, state.strikethroughColorStack);
    CopyTagStackInto(highlightColorStack, state.highlightColorStack);
    CopyTagStackInto(colorGradientStack, state.colorGradientStack);
    CopyTagStackInto(sizeStack, state.sizeStack);
    CopyTagStackInto(indentStack, state.indentStack);
    CopyTagStackInto(fontWeightStack, state.fontWeightStack);
    CopyTagStackInto(styleStack, state.styleStack);
    CopyTagStackInto(baselineOffsetStack, state.baselineOffsetStack);
    CopyTagStackInto(actionStack, state.actionStack);
    CopyTagStackInto(materialReferenceStack, state.materialReferenceStack);
    CopyTagStackInto(alignmentStack, state.alignmentStack);
}

// Puts the values of SaveWrapState back and returns the buffer index that was given to the save.
// The state itself is only read, so the same save can be restored more than once.
int32_t RichTextBase::RestoreWrapState(WordWrapState& state)
{
    // The live stacks are about to be replaced, so the change is announced. Without it, a state
    // saved under the current version could be taken as up to date although the stacks differ from
    // its copy.
    NoteTagStacksChanged();
    const int32_t characterIndex = state.totalCharacterCount;
    // The count is one more than the saved index because the saved character itself stays laid
    // out: an index of 7 means characters 0 to 7 are kept, which makes 8.
    passCharacterCount = characterIndex + 1;
    firstCharacterOfLine = state.firstCharacterIndex;
    lineFirstVisibleCharacter = state.firstVisibleCharacterIndex;
    lineLastVisibleCharacter = state.lastVisibleCharIndex;
    lineVisibleCount = state.visibleCharacterCount;
    textAscenderMax = state.maxAscender;
    capHeightMax = state.maxCapHeight;
    textDescenderMin = state.maxDescender;
    textExtents = state.meshExtents;
    lineNumber = state.lineNumber;
    maxLineAscender = state.maxLineAscender;
    maxLineDescender = state.maxLineDescender;
    startOfLineAscender = state.startOfLineAscender;
    firstLineAscender = state.firstLineAscender;
    lowestDescender = state.lowestDescender;
    advanceX = state.xAdvance;
    lineOffset = state.lineOffset;
    baselineOffset = state.baselineOffset;
    fontScaleValue = state.fontScale;
    fontScaleMultiplier = state.fontScaleMultiplier;
    currentFontSize = state.currentFontSize;
    activeStyle = state.fontStyle;
    currentFontWeight = state.fontWeight;
    std::copy(std::begin(state.styleCounters), std::end(state.styleCounters), std::begin(styleCounters));
    lineAlignment = state.lineAlignment;
    tagColor = state.vertexColor;
    underlineColor = state.underlineColor;
    strikethroughColor = state.strikethroughColor;
    highlightColor = state.highlightColor;
    highlightPadding = state.highlightPadding;
    noBreakActive = state.isNonBreakingSpace;
    noParseActive = state.tagNoParsing;
    RestoreTagStackFrom(state.colorStack, colorStack);
    RestoreTagStackFrom(state.underlineColorStack, underlineColorStack);
    RestoreTagStackFrom(state.strikethroughColorStack, strikethroughColorStack);
    RestoreTagStackFrom(state.highlightColorStack, highlightColorStack);
    RestoreTagStackFrom(state.colorGradientStack, colorGradientStack);
    RestoreTagStackFrom(state.sizeStack, sizeStack);
    RestoreTagStackFrom(state.indentStack, indentStack);
    RestoreTagStackFrom(state.fontWeightStack, fontWeightStack);
    RestoreTagStackFrom(state.styleStack, styleStack);
    RestoreTagStackFrom(state.baselineOffsetStack, baselineOffsetStack);
    RestoreTagStackFrom(state.actionStack, actionStack);
    RestoreTagStackFrom(state.materialReferenceStack, materialReferenceStack);
    RestoreTagStackFrom(state.alignmentStack, alignmentStack);
    currentFontAsset = state.currentFontAsset;
    currentSpriteAsset = state.currentSpriteAsset;
    currentMaterial = state.currentMaterial;
    materialIndex = state.currentMaterialIndex;
    spriteAnimationId = state.spriteAnimationId;
    if (m_textInfo.Get() != nullptr)
    {
        // Links counted after the save are dropped, since the text that follows is processed again
        // and would otherwise count them twice.
        m_textInfo->linkCount = state.linkCount;
        // The length is tested again because the array in the text info may not be the one that
        // was there at the save. A negative index needs no test: hasLineInfo is set only for a
        // line number of at least 0. Only this one line record is wound back; records of later
        // lines keep their contents.
        if (state.hasLineInfo && m_textInfo->lineInfo.Get() != nullptr && state.lineNumber < m_textInfo->lineInfo->Length())
            (*m_textInfo->lineInfo)[state.lineNumber] = state.lineInfo;
    }
    return state.previousWordBreak;
}

// Replaces the line array by a newly sized one, keeping the existing records and preparing the
// added ones. m_textInfo must not be null, while its lineInfo may be. References to records of the
// former array do not follow into the new one.
void RichTextBase::GrowLineInfo(int32_t needed)
{
    // Small requests are rounded by powers of two, larger ones get a fixed reserve: 1025 gives
    // 1281 records. The reserve keeps a long text from reallocating at every new line.
    const int32_t length = needed <= 1024 ? RichNextPowerOfTwo(needed + 1) : needed + 256;
    ScriptRuntime::Ref<ScriptRuntime::Array<RichLineInfo>> grown = ScriptRuntime::NewArray<RichLineInfo>(length);
    const ScriptRuntime::Ref<ScriptRuntime::Array<RichLineInfo>>& old = m_textInfo->lineInfo;
    // The smaller length limits the copy, so neither array is read or written past its end, even
    // when the requested size is below the present one.
    const int32_t kept = old.Get() != nullptr ? std::min(old->Length(), length) : 0;
    for (int32_t i = 0; i < kept; ++i)
        (*grown)[i] = (*old)[i];
    for (int32_t i = kept; i < length; ++i)
    {
        // Added records start with inverted limits, ascender low and descender high, minimum
        // extents above maximum, so that the first minimum or maximum taken against them yields
        // the real value. Zeros would wrongly pull the line's box to the origin.
        RichLineInfo& line = (*grown)[i];
        line.ascender = -32767.0f;
        line.descender = 32767.0f;
        line.lineExtents.min = NuvroEngine::Vector2{kLargePositive, kLargePositive};
        line.lineExtents.max = NuvroEngine::Vector2{kLargeNegative, kLargeNegative};
    }
    // This has to come last: old is a reference to this very field, not a copy, and would refer to
    // the new array from here on.
    m_textInfo->lineInfo = std::move(grown);
}

// Collapses a run of elements into one value in place. With index 2 and runLength 3, the array a b
// c d e f g becomes a b X f g f g. The length does not change, so the last runLength - 1 elements
// keep their former values. The run must lie inside the array and have at least one element; a run
// of 1 moves nothing.
void RichTextBase::ReplaceCharacterRun(ScriptRuntime::Array<int32_t>& array, int32_t index, int32_t runLength, int32_t value)
{
    array[index] = value;
    // The run of runLength elements becomes one: everything after it moves runLength - 1
    // places towards the start.
    const int32_t shift = runLength - 1;
    // Ascending order matters, because source and target overlap: each element is read before a
    // later step overwrites it.
    for (int32_t k = index + runLength; k < array.Length(); ++k)
        array[k - shift] = array[k];
}

NuvroEngine::Bounds RichTextBase::bounds()
{
    if (mesh().Get() == nullptr)
        return NuvroEngine::Bounds{};
    return ComputeCombinedBounds();
}

NuvroEngine::Bounds RichTextBase::textBounds()
{
    if (m_textInfo.Get() == nullptr)
        return NuvroEngine::Bounds{};
    return ComputeTextBounds();
}

// Measures the visible characters of the whole text, ignoring the limits on visible characters and
// lines. The left edge is the glyph's bottom left corner, the right edge the advance after it. A
// character count larger than the array gives default bounds here, whereas the overload below
// measures as many as the array holds.
NuvroEngine::Bounds RichTextBase::ComputeTextBounds()
{
    if (m_textInfo.Get() == nullptr || m_textInfo->characterInfo.Get() == nullptr || m_textInfo->characterCount > m_textInfo->characterInfo->Length())
        return NuvroEngine::Bounds{};
    float minX = kLargePositive, minY = kLargePositive, maxX = kLargeNegative, maxY = kLargeNegative;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
    {
        const RichCharacterInfo& character = (*m_textInfo->characterInfo)[i];
        if (!character.isVisible)
            continue;
        minX = std::min(minX, character.bottomLeft.x);
        minY = std::min(minY, character.descender);
        maxX = std::max(maxX, character.xAdvance);
        maxY = std::max(maxY, character.ascender);
    }
    return BoundsOf(minX, minY, maxX, maxY);
}

// With false, invisible characters and those beyond the limits are measured too, so spaces add to
// the width. The left edge is the character's origin, not the glyph's corner as in the overload
// above, so the two can differ in width for the same text.
NuvroEngine::Bounds RichTextBase::ComputeTextBounds(bool onlyVisibleCharacters)
{
    if (m_textInfo.Get() == nullptr || m_textInfo->characterInfo.Get() == nullptr)
        return NuvroEngine::Bounds{};
    float minX = kLargePositive, minY = kLargePositive, maxX = kLargeNegative, maxY = kLargeNegative;
    const int32_t count = std::min(m_textInfo->characterCount, m_textInfo->characterInfo->Length());
    for (int32_t i = 0; i < count; ++i)
    {
        const RichCharacterInfo& character = (*m_textInfo->characterInfo)[i];
        // The layout counts characters from 0 and lets character maxVisibleCharacters
        // itself through, so the limit is passed only above it.
        const bool beyond = i > m_maxVisibleCharacters || character.lineNumber > m_maxVisibleLines;
        if (onlyVisibleCharacters)
        {
            // Ends the scan rather than skipping one character, as the index only rises. With
            // maxVisibleCharacters at 5, characters 0 to 5 can count and character 6 stops the
            // loop.
            if (beyond)
                break;
            if (!character.isVisible)
                continue;
        }
        minX = std::min(minX, character.origin);
        minY = std::min(minY, character.descender);
        maxX = std::max(maxX, character.xAdvance);
        maxY = std::max(maxY, character.ascender);
    }
    return BoundsOf(minX, minY, maxX, maxY);
}

NuvroEngine::Vector2 RichTextBase::MeasureRenderedSize()
{
    // Without a visible character the start values remain, and so does their negative
    // size: callers that lay text out read that as "nothing drawn".
    const NuvroEngine::Vector3 size = ComputeTextBounds().size();
    return NuvroEngine::Vector2{size.x, size.y};
}

NuvroEngine::Vector2 RichTextBase::MeasureRenderedSize(bool onlyVisibleCharacters)
{
    const NuvroEngine::Vector3 size = ComputeTextBounds(onlyVisibleCharacters).size();
    return NuvroEngine::Vector2{size.x, size.y};
}

// Takes the project-wide settings over into a component that has no text yet. Only a null m_text
// counts as new; an empty string is a text and leaves the component's own values untouched.
void RichTextBase::ApplySettingsDefaults()
{
    if (m_text.Get() != nullptr)
        return;
    // The container size is taken from the settings only when automatic sizing is off; which of
    // the two sizes applies depends on whether the text lives in world space.
    if (RichTextSettings::autoSizeContainerByDefault())
        SetAutoSizeTextContainer(true);
    else
        m_rectSize = IsWorldSpaceText() ? RichTextSettings::firstContainerSize() : RichTextSettings::secondContainerSize();
    m_enableWordWrapping = RichTextSettings::wrapWordsByDefault();
    m_enableKerning = RichTextSettings::kerningByDefault();
    m_enableExtraPadding = RichTextSettings::extraPaddingByDefault();
    m_tintAllSprites = RichTextSettings::tintSpritesByDefault();
    m_parseCtrlCharacters = RichTextSettings::parseEscapesByDefault();
    m_fontSize = RichTextSettings::initialFontSize();
    m_fontSizeBase = m_fontSize;
    // The limits are factors of the size set just above, so m_fontSize must be assigned first. A
    // size of 36 with factors 0.5 and 2 would give a range of 18 to 72.
    m_fontSizeMin = m_fontSize * RichTextSettings::autoSizeMinFactor();
    m_fontSizeMax = m_fontSize * RichTextSettings::autoSizeMaxFactor();
    m_RaycastTarget = RichTextSettings::raycastTargetByDefault();
}

// Looks up the glyphs for drawn lines and for cut-off text, and stores null for one that is not
// found, replacing any earlier result. fontAsset must not be null, as it is dereferenced at once.
void RichTextBase::FindLineGlyphs(ScriptRuntime::Ref<RichFontAsset> fontAsset)
{
    const auto find = [&](uint32_t unicode, const char* what) {
        ScriptRuntime::Ref<RichCharacterEntry> found;
        // The asset's own table is asked first; the wider search runs only on a miss. It uses the
        // style and weight active at the time of the call, so the result can depend on when this
        // method runs. What it reports through alternative and owner is not kept.
        if (!fontAsset->characterLookup()->TryGetValue(unicode, &found))
        {
            bool alternative = false;
            ScriptRuntime::Ref<RichFontAsset> owner;
            found = RichFontAssetSearch::FindCharacter(unicode, fontAsset, false, activeStyle, currentFontWeight, &alternative, &owner);
        }
        if (found.Get() == nullptr && !RichTextSettings::suppressWarnings())
            NuvroEngine::Debug::LogWarning(System::String::New(std::string("The ") + what + " character is missing from font asset [" + fontAsset->name()->ToUtf8() +
                                                               "]; lines that need it are not drawn."),
                                           ScriptRuntime::Ref<NuvroEngine::Object>(this));
        return found;
    };
    m_Underline = find(0x5F, "underscore");
    m_Ellipsis = find(0x2026, "ellipsis");
}
} // namespace RichText
