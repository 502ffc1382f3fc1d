// The tag parser of the text component: reads the text between '<' and '>' into
// tagTextBuffer with up to eight attribute records, then hands the tag to its handler
// (RichTextBaseTagHandlers.cpp). Names and named values are compared by hash only.

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptApi/RichText/RichTagHashes.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
using namespace Tags;

namespace
{

// The counter slot of a style, or -1 for the styles without one.
int32_t StyleCounterSlot(int32_t style)
{
    // The seven counted styles use slots 0 to 6 of styleCounters, and slot order does not follow
    // the bit values. The case styles 8, 16 and 32 end up at -1 and are switched without counting.
    switch (style)
    {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 64: return 3;
        case 512: return 4;
        case 128: return 5;
        case 256: return 6;
        default: return -1;
    }
}

} // namespace

// Handles both "#F00" and "color=#F00". The longest bare form has 9 characters and the shortest
// with a name has 10, so the length alone tells them apart. Taking off the 6 characters of
// "color=" leads both to the same cases. The calls in ApplyTag and ParseTag check the length
// beforehand.
NuvroEngine::Color32 RichTextBase::TagTextToColor(int32_t length) const
{
    const char16_t* t = tagTextBuffer;
    const auto digit = [t](int32_t i) { return static_cast<uint8_t>(HexDigitValue(t[i])); };
    const auto pair = [t](int32_t i) { return static_cast<uint8_t>(HexDigitValue(t[i]) * 16 + HexDigitValue(t[i + 1])); };
    const int32_t first = length >= 10 ? 7 : 1;
    switch (length >= 10 ? length - 6 : length)
    {
        // A single digit is doubled by the factor 17, because 17 is 16 + 1: F becomes 15 * 17 =
        // 255 and 8 becomes 136, the same as FF and 88.
        case 4: return {static_cast<uint8_t>(digit(first) * 17), static_cast<uint8_t>(digit(first + 1) * 17), static_cast<uint8_t>(digit(first + 2) * 17), 255};
        case 5:
            return {static_cast<uint8_t>(digit(first) * 17), static_cast<uint8_t>(digit(first + 1) * 17), static_cast<uint8_t>(digit(first + 2) * 17),
                    static_cast<uint8_t>(digit(first + 3) * 17)};
        case 7: return {pair(first), pair(first + 2), pair(first + 4), 255};
        case 9: return {pair(first), pair(first + 2), pair(first + 4), pair(first + 6)};
        default: return {255, 255, 255, 255};
    }
}

// Works on a value anywhere in the buffer, and `length` includes the '#'. "#FF800040" gives 255,
// 128, 0, 64. The short forms with 3 or 4 digits are not read here and give white, as does a range
// outside the buffer.
NuvroEngine::Color32 RichTextBase::HexToColor(int32_t start, int32_t length) const
{
    if (start < 0 || start + length > kTagTextLength || (length != 7 && length != 9))
        return {255, 255, 255, 255};
    const char16_t* t = tagTextBuffer + start;
    const auto pair = [t](int32_t i) { return static_cast<uint8_t>(HexDigitValue(t[i]) * 16 + HexDigitValue(t[i + 1])); };
    return {pair(1), pair(3), pair(5), length == 9 ? pair(7) : uint8_t{255}};
}

// `end` tells a list reader where this number stopped. Characters other than digits, a point or a
// comma are skipped without an error, and an empty range with a nonzero start reads as 0.
float RichTextBase::ParseNumber(const char16_t* chars, int32_t start, int32_t length, int32_t& end)
{
    // Index 0 belongs to the tag's name, so no value can start there. A start of 0 is therefore
    // how a record without a value shows itself.
    if (start == 0)
    {
        end = 0;
        return kNoNumber;
    }
    const int32_t stop = start + length;
    int32_t i = start;
    float sign = 1.0f;
    if (i < stop && (chars[i] == u'+' || chars[i] == u'-'))
    {
        sign = chars[i] == u'-' ? -1.0f : 1.0f;
        ++i;
    }
    float value = 0.0f;
    bool fraction = false;
    float step = 0.1f;
    for (; i < stop; ++i)
    {
        const char16_t c = chars[i];
        if (c >= u'0' && c <= u'9')
        {
            const float d = static_cast<float>(c - u'0');
            // The sign goes into each digit rather than onto the final value. "-12.5" runs through
            // -1 and -12 to -12.5, with `step` at 0.1 for the first decimal and a tenth of that
            // for each one after it.
            if (!fraction)
                value = value * 10.0f + sign * d;
            else
            {
                value = value + step * d * sign;
                step = step * 0.1f;
            }
        }
        else if (c == u'.')
            fraction = true;
        else if (c == u',')
        {
            end = i;
            // One space after the comma is counted as part of the separator. The caller goes on at
            // end + 1, which is then the first character of the next number.
            if (i + 1 < stop && chars[i + 1] == u' ')
                end = i + 1;
            return value;
        }
    }
    end = stop;
    return value;
}

float RichTextBase::ParseNumber(const char16_t* chars, int32_t start, int32_t length)
{
    int32_t end = 0;
    return ParseNumber(chars, start, length, end);
}

// Returns how many numbers were stored in tagNumberValues, 0 for an unusable range, or -1 for too
// many. Each call overwrites the values of the last one, so they have to be copied out before the
// next list is read.
int32_t RichTextBase::ParseNumberList(int32_t start, int32_t length)
{
    if (length <= 0 || start < 0 || start + length > kTagTextLength)
        return 0;
    const int32_t stop = start + length;
    int32_t count = 0;
    int32_t at = start;
    while (true)
    {
        // A seventeenth number has no slot: the list is refused rather than written past.
        if (count == kTagNumberCount)
            return -1;
        int32_t end = 0;
        tagNumberValues[count++] = ParseNumber(tagTextBuffer, at, stop - at, end);
        // A comma always lies before `stop`, so reaching `stop` means the last number was read.
        // For "1,2,3,4" at 24 to 31 the commas are at 25, 27 and 29, and the fourth number ends
        // the list. A comma at the very end adds one more number, a 0.
        if (end >= stop)
            return count;
        at = end + 1;
    }
}

// Keeps the bit and its counter in step. The counter is what lets an inner closing tag leave the
// style of the outer tag on.
void RichTextBase::AddStyle(int32_t style)
{
    activeStyle |= style;
    const int32_t slot = StyleCounterSlot(style);
    if (slot >= 0)
        ++styleCounters[slot];
}

// Returns the number of tags still open, and the caller clears the bit at 0. Styles without a
// counter return 0 at once, so their first closing tag ends them.
int32_t RichTextBase::RemoveStyleCount(int32_t style)
{
    const int32_t slot = StyleCounterSlot(style);
    if (slot < 0)
        return 0;
    // Stops at 0. A negative count from a surplus closing tag would make the next opening tag end
    // up at 0 while it is still open.
    if (styleCounters[slot] > 0)
        --styleCounters[slot];
    return styleCounters[slot];
}

void RichTextBase::RemoveStyle(int32_t style)
{
    // A style set on the component cannot be switched off by a tag. The counter is left alone as
    // well.
    if ((m_fontStyle & style) != 0)
        return;
    if (RemoveStyleCount(style) == 0)
        activeStyle &= ~style;
}

void RichTextBase::RecomputeFontScale()
{
    // Without a face (or one of point size 0) the scale stays as it is rather than
    // becoming infinite.
    if (currentFontAsset.Get() == nullptr)
        return;
    const RichFontAsset::FaceInfo face = currentFontAsset->faceInfo();
    if (face.m_PointSize == 0)
        return;
    // Size 36 on a face of point size 90, with a face scale and pixel factor of 1, gives 0.4.
    // PixelFactor enters here, so sizes are stored without it.
    fontScaleValue = currentFontSize / static_cast<float>(face.m_PointSize) * face.m_Numbers[kFaceScale] * PixelFactor();
}

// Looks through the values of the tag's own record and of the one after it. An empty value passes,
// so the handlers have to deal with a missing name.
bool RichTextBase::TagValueIsSafeResourceName() const
{
    for (int32_t record = 0; record < 2; ++record)
    {
        const RichTagAttribute& a = tagAttributes[record];
        for (int32_t i = a.valueStart; i < a.valueStart + a.valueLength && i < kTagTextLength; ++i)
        {
            const char16_t c = tagTextBuffer[i];
            // A single point is allowed and only two in a row are refused: "Icons.v2" passes and
            // "a..b" does not.
            if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F || (c == u'.' && i + 1 < kTagTextLength && tagTextBuffer[i + 1] == u'.'))
                return false;
        }
    }
    return true;
}

// Puts everything the tags change back to the component's own settings. Several steps build on
// earlier ones: size and font must be set before the scale is computed from them.
void RichTextBase::ResetTagLayoutState()
{
    NoteTagStacksChanged();
    // colorStack stands for all ten stacks created here, so a new stack belongs inside this block.
    // Later calls keep the storage and only reset the contents.
    if (colorStack.items.Get() == nullptr)
    {
        colorStack = RichTagStack<NuvroEngine::Color32>::WithCapacity(16);
        underlineColorStack = RichTagStack<NuvroEngine::Color32>::WithCapacity(16);
        strikethroughColorStack = RichTagStack<NuvroEngine::Color32>::WithCapacity(16);
        highlightColorStack = RichTagStack<NuvroEngine::Color32>::WithCapacity(16);
        sizeStack = RichTagStack<float>::WithCapacity(16);
        baselineOffsetStack = RichTagStack<float>::WithCapacity(16);
        fontWeightStack = RichTagStack<int32_t>::WithCapacity(8);
        alignmentStack = RichTagStack<int32_t>::WithCapacity(16);
        indentStack = RichTagStack<float>::WithCapacity(16);
        actionStack = RichTagStack<int32_t>::WithCapacity(16);
    }
    const NuvroEngine::Color32 base = NuvroEngine::Color32::op_Implicit(m_Color);
    tagColor = base;
    underlineColor = base;
    strikethroughColor = base;
    highlightColor = base;
    colorStack.Reset(base);
    underlineColorStack.Reset(base);
    strikethroughColorStack.Reset(base);
    highlightColorStack.Reset(base);
    highlightPadding = NuvroEngine::Vector4{};
    currentFontSize = m_fontSize;
    sizeStack.Reset(m_fontSize);
    currentFontAsset = m_fontAsset;
    // RecomputeFontScale leaves the scale alone when there is no usable face, so this 1 is what
    // remains in that case instead of a value from the previous text.
    fontScaleValue = 1.0f;
    RecomputeFontScale();
    fontScaleMultiplier = 1.0f;
    baselineOffset = 0.0f;
    // Cleared rather than given a base value, because each script tag pushes the baseline it
    // found.
    baselineOffsetStack.Clear();
    currentFontWeight = 400;
    fontWeightStack.Reset(400);
    // The component's styles are in the bits but not in the counters, which count only tags.
    // RemoveStyle finds the component's share in m_fontStyle.
    activeStyle = m_fontStyle;
    for (int32_t& counter : styleCounters)
        counter = 0;
    lineAlignment = m_textAlignment;
    alignmentStack.Reset(m_textAlignment);
    tagCharacterSpacing = 0.0f;
    tagMonoSpacing = 0.0f;
    lineHeight = -32767.0f;
    tagIndent = 0.0f;
    tagLineIndent = 0.0f;
    indentStack.Reset(0.0f);
    tagMarginLeft = 0.0f;
    tagMarginRight = 0.0f;
    width = -1.0f;
    advanceX = 0.0f;
    lineOffset = 0.0f;
    pageNumber = 0;
    isNewPage = false;
    noBreakActive = false;
    tagTransform = NuvroEngine::Matrix4x4::identity();
    tagTransformActive = false;
    actionStack.Reset(0);
    textElementType = 0;
    // Entry 0 of the material references is the component's own font and material.
    currentMaterial = m_sharedMaterial;
    materialIndex = 0;
    // Stays an empty reference when the array, the font or the material is missing, and the
    // material stack is then reset to that.
    MaterialReference main{};
    if (materialReferences.Get() != nullptr && m_fontAsset.Get() != nullptr && m_sharedMaterial.Get() != nullptr)
    {
        main = MaterialReference::New(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding);
        (*materialReferences)[0] = main;
        // Emptied first, since the same material is entered again at each reset. Indices left from
        // the previous text would also no longer match the references.
        materialReferenceIndexLookup->Clear();
        materialReferenceIndexLookup->Add(m_sharedMaterial->GetInstanceID(), 0);
    }
    // This stack and the gradient stack are not created above, so they may not exist yet.
    if (materialReferenceStack.items.Get() != nullptr)
        materialReferenceStack.Reset(main);
    if (colorGradientStack.items.Get() != nullptr)
        colorGradientStack.Reset(nullptr);
    currentGradientPreset = nullptr;
    currentSpriteAsset = nullptr;
    spriteIndex = -1;
}

// `startIndex` is the first character after '<'. `endIndex` is written only once a '>' has been
// found, and then points to it, even if the tag is refused afterwards. A text that breaks off
// earlier leaves it unchanged, but the tag buffer and records are already overwritten.
bool RichTextBase::ParseTag(const ScriptRuntime::Array<RichParsedChar>& parsingBuffer, int32_t startIndex, int32_t& endIndex)
{
    NoteTagStacksChanged();
    tagAttributes[0] = RichTagAttribute{};
    // Clearing the hashes is enough to end the handlers' loops over the records. nextRecord resets
    // the remaining fields when a record comes into use.
    for (int32_t r = 1; r < kTagAttributeCount; ++r)
    {
        tagAttributes[r].nameHash = 0;
        tagAttributes[r].valueHash = 0;
    }
    tagStartIndex = startIndex;
    int32_t tagUnit = kPixels;
    int32_t record = 0;
    TagValueKind kind = TagValueKind::None;
    int32_t phase = 0; // 0 name, 1 value, 2 after a value
    bool spaceTaken = false;
    // The current record's hashes stay in locals while its characters are read, and are
    // stored when the record ends.
    int32_t nameHash = 0;
    int32_t valueHash = 0;
    const auto storeHashes = [&]() {
        tagAttributes[record].nameHash = nameHash;
        tagAttributes[record].valueHash = valueHash;
        nameHash = 0;
        valueHash = 0;
    };
    // Moves to the next attribute record; a ninth record has no room and makes the tag invalid.
    const auto nextRecord = [&]() {
        if (record + 1 >= kTagAttributeCount)
            return false;
        // The hashes must be stored before `record` moves on, or they would land in the next
        // record.
        storeHashes();
        tagAttributes[++record] = RichTagAttribute{};
        kind = TagValueKind::None;
        return true;
    };

    int32_t n = 0;
    // The tag's name, up to its first space, '=' or end, is most of a tag: it is read in a
    // loop of its own, leaving the walk below in the state it would have reached.
    if (startIndex >= 0)
    {
        const int32_t room = std::min(parsingBuffer.Length() - startIndex, kTagTextLength);
        const RichParsedChar* chars = static_cast<const RichParsedChar*>(parsingBuffer.Data()) + startIndex;
        // Stops at the delimiter without judging it, and the walk below starts at the same `n` and
        // decides. For "color=#F00" it leaves off at 5, on the '='.
        for (; n < room; ++n)
        {
            const int32_t c = chars[n].unicode;
            if (c == u' ' || c == u'=' || c == u'>' || c == u'<' || c == 0)
                break;
            tagTextBuffer[n] = static_cast<char16_t>(c);
            nameHash = static_cast<int32_t>(NextNameHash(nameHash, c));
        }
    }
    for (;; ++n)
    {
        const int32_t index = startIndex + n;
        if (index < 0 || index >= parsingBuffer.Length())
            return false;
        const int32_t c = parsingBuffer[index].unicode;
        // The length test comes before the test for '>', so `n` is below kTagTextLength when the
        // loop ends normally. That leaves room for the terminator written after it.
        if (c == 0 || n >= kTagTextLength || c == u'<')
            return false;
        if (c == u'>')
            break;
        tagTextBuffer[n] = static_cast<char16_t>(c);
        RichTagAttribute* a = &tagAttributes[record];

        if (phase == 1)
        {
            // Assumes that this character ends the value. The branches that carry on with the
            // value set the phase back to 1.
            phase = 2;
            switch (kind)
            {
                // The first character of a value decides its kind. An opening quote is left out of
                // the value, so it starts at n + 1 with length 0. Only text is hashed, as numbers
                // and colors are read from the buffer later.
                case TagValueKind::None:
                    if (c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
                    {
                        kind = TagValueKind::Number;
                        a->valueStart = n;
                        a->valueLength = 1;
                    }
                    else if (c == u'"')
                    {
                        kind = TagValueKind::Text;
                        a->valueStart = n + 1;
                        a->valueLength = 0;
                    }
                    else if (c == u'#')
                    {
                        kind = TagValueKind::Color;
                        a->valueStart = n;
                        a->valueLength = 1;
                    }
                    else
                    {
                        kind = TagValueKind::Text;
                        a->valueStart = n;
                        a->valueLength = 1;
                        valueHash = static_cast<int32_t>(NextValueHash(valueHash, c));
                    }
                    a->valueKind = static_cast<int32_t>(kind);
                    tagUnit = kPixels;
                    phase = 1;
                    break;
                case TagValueKind::Number:
                    // The first letter of a unit is enough to end the number. In "10px" the 'p'
                    // closes the record, and the 'x' is passed over because the phase is then 2.
                    if (c == u' ' || c == u'p' || c == u'e' || c == u'%')
                    {
                        const int32_t unit = c == u'e' ? kFontUnits : c == u'%' ? kPercent : kPixels;
                        a->unit = unit;
                        // Kept twice: the record serves tags with several values, and `tagUnit`
                        // goes to ApplyTag for the tag's main value.
                        tagUnit = unit;
                        if (!nextRecord())
                            return false;
                    }
                    else
                    {
                        ++a->valueLength;
                        phase = 1;
                    }
                    break;
                case TagValueKind::Text:
                    // Only a quote or the end of the tag ends text. An unquoted name may therefore
                    // contain spaces, but no attribute can follow it.
                    if (c == u'"')
                    {
                        if (!nextRecord())
                            return false;
                        tagUnit = kPixels;
                    }
                    else
                    {
                        valueHash = static_cast<int32_t>(NextValueHash(valueHash, c));
                        ++a->valueLength;
                        phase = 1;
                    }
                    break;
                case TagValueKind::Color:
                    if (c == u' ')
                    {
                        if (!nextRecord())
                            return false;
                        tagUnit = kPixels;
                    }
                    else
                    {
                        ++a->valueLength;
                        phase = 1;
                    }
                    break;
            }
        }

        if (c == u' ' && phase == 0)
        {
            // Only one space directly after a name is allowed in a tag. A space after a finished
            // value takes the last branch of this chain instead and is not counted.
            if (spaceTaken)
                return false;
            spaceTaken = true;
            if (!nextRecord())
                return false;
            tagUnit = kPixels;
        }
        else if (c == u'=' || phase == 1)
        {
            if (c == u'=')
                phase = 1;
        }
        else if (phase == 0)
        {
            // Reached for the names of later attributes, since the loop above has already read the
            // tag's own name.
            nameHash = static_cast<int32_t>(NextNameHash(nameHash, c));
        }
        else if (c == u' ')
            phase = 0;
    }

    // The last record has no nextRecord call after it, so its hashes are stored here. If a value
    // has just been closed, this writes zeros into the fresh record, which marks the end for the
    // handlers.
    storeHashes();
    endIndex = startIndex + n;
    tagTextBuffer[n] = 0;
    const std::u16string_view tagText(tagTextBuffer, static_cast<size_t>(n));
    if (noParseActive)
    {
        // Only the closing tag itself, letter for letter, ends no-parse mode: another text
        // of the same hash must not let quoted text out.
        if (tagText != u"/noparse" && tagText != u"/NOPARSE")
            return false;
        noParseActive = false;
        return true;
    }
    // A closing tag without an open no-parse section is accepted and does nothing.
    if (tagAttributes[0].nameHash == TagNameHash(u"/noparse") || tagAttributes[0].nameHash == TagNameHash(u"/NOPARSE"))
        return true;
    // A bare color such as "#F00" or "#FF0000FF". It has no fixed name to hash, so it is
    // recognized by its first character and length, and it is pushed so that the closing color tag
    // ends it like any other.
    if (tagTextBuffer[0] == u'#' && (n == 4 || n == 5 || n == 7 || n == 9))
    {
        tagColor = TagTextToColor(n);
        colorStack.Add(tagColor);
        return true;
    }
    return ApplyTag(n, tagUnit);
}
} // namespace RichText
