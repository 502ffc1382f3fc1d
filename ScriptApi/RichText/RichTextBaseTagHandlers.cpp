// What each tag does to the layout state, selected by the hash of its name. Every tag has
// a lower-case and an upper-case spelling; a closing tag begins with '/'.

#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/RichTagHashes.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
using namespace Tags;

namespace
{
// Alpha is fixed at 1, so a named color starts out opaque. The float channels are byte values
// divided by 255: yellow's 0.92156863 stands for 235 and its 0.015686275 for 4.
NuvroEngine::Color32 NamedByteColor(float r, float g, float b)
{
    return NuvroEngine::Color32::op_Implicit(NuvroEngine::Color{r, g, b, 1.0f});
}

// Serves only the log lines of the table and td tags. Everything that is neither font units nor a
// percentage is reported as pixels, the unit the parser also starts from.
const char* TagUnitText(int32_t unit)
{
    switch (unit)
    {
        case kFontUnits: return "font units";
        case kPercent: return "%";
        default: return "pixels";
    }
}

void LogTagLine(const std::string& line) { NuvroEngine::Debug::Log(System::String::New(line)); }

// std::to_string writes six decimals, so the padding is cut afterwards: 12.5 gives "12.500000" and
// then "12.5". For 40 the point stops the first loop, which keeps the zero of "40", and the second
// step then drops the point itself.
std::string NumberText(float value)
{
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Gives 0 when there is no font, so callers need no null test of their own. Where the number is
// used as a factor, as with the script sizes, the caller must turn that 0 into 1. `which` is used
// as an index without a range check.
float FaceNumber(const ScriptRuntime::Ref<RichFontAsset>& font, int32_t which)
{
    return font.Get() != nullptr ? font->faceInfo().m_Numbers[which] : 0.0f;
}
} // namespace

// Expands to two case labels without the last colon, which is why each use adds its own. Equal
// case values do not compile, so a new tag whose hash matches that of another tag here shows up at
// build time.
#define NUVRO_TAG(lower, upper) \
    case TagNameHash(u##lower): \
    case TagNameHash(u##upper)

// Runs at the end of ParseTag, which must have filled tagTextBuffer and tagAttributes first.
// `length` counts the characters between the brackets and `tagUnit` is the unit of the last value
// read. True means the tag was taken. False means it is unknown or its value was refused, and
// ParseTag hands that answer on to its own caller.
bool RichTextBase::ApplyTag(int32_t length, int32_t tagUnit)
{
    NoteTagStacksChanged();
    // Record 0 is the tag's own name and value. Further attributes, such as the color of an
    // underline, are in record 1 and up.
    const RichTagAttribute& tag = tagAttributes[0];
    const float p = PixelFactor();
    // Worked out for each tag, also for those whose value is no number. Handlers that need a
    // number must therefore test for kNoNumber, directly or through convert.
    const float value = ParseNumber(tagTextBuffer, tag.valueStart, tag.valueLength);
    // A number in pixels or font units, or as a percentage of `percentOf`; a unit the tag
    // does not take, and a missing number, make it invalid.
    const auto convert = [&](float v, int32_t unit, bool fontUnits, bool percent, float percentOf, float& result) {
        // This test has to come before the arithmetic, because a scaled kNoNumber would no longer
        // be recognized.
        if (v == kNoNumber)
            return false;
        // With a pixel factor of 1 and a current size of 36, 0.5 font units give 18, and 50
        // percent of 400 gives 200. `result` is written even when the unit is refused, so a caller
        // may use it only after a true return.
        switch (unit)
        {
            case kPixels: result = v * p; return true;
            case kFontUnits:
                result = v * p * currentFontSize;
                return fontUnits;
            default: result = v * percentOf / 100.0f; return percent;
        }
    };
    // A color given in a tag can be no more opaque than the current text. If an alpha tag has set
    // 128, a highlight written with alpha 255 comes out with 128.
    const auto taggedColor = [&](NuvroEngine::Color32 color) {
        color.a = std::min(color.a, tagColor.a);
        return color;
    };
    // Looks at record 1 only, so the color has to be the first attribute after the name. Without
    // one the line takes the text color as it is at this moment, and a later color tag does not
    // change it.
    const auto secondColor = [&](NuvroEngine::Color32& target) {
        const RichTagAttribute& second = tagAttributes[1];
        if (second.nameHash == TagNameHash(u"color") || second.nameHash == TagNameHash(u"COLOR"))
            target = taggedColor(HexToColor(second.valueStart, second.valueLength));
        else
            target = tagColor;
    };
    float result = 0.0f;

    switch (tag.nameHash)
    {
        NUVRO_TAG("b", "B") :
            AddStyle(1);
            // The 700 is not pushed on fontWeightStack. That lets the closing tag return to
            // whatever weight lies on top of the stack.
            currentFontWeight = 700;
            return true;
        // Bold that the component itself has set survives the closing tag, and the counter is then
        // not touched either. With nested tags the count goes from 2 to 1 at the first closing
        // tag, so the weight changes back only at the last one.
        NUVRO_TAG("/b", "/B") :
            if ((m_fontStyle & 1) == 0 && RemoveStyleCount(1) == 0)
            {
                activeStyle &= ~1;
                currentFontWeight = fontWeightStack.Current();
            }
            return true;
        NUVRO_TAG("i", "I") : AddStyle(2); return true;
        NUVRO_TAG("/i", "/I") : RemoveStyle(2); return true;
        NUVRO_TAG("u", "U") :
            AddStyle(4);
            // The color is settled before it is pushed, even when it is just the text color, so
            // that each opening tag leaves an entry of its own for the closing tag to remove.
            secondColor(underlineColor);
            underlineColorStack.Add(underlineColor);
            return true;
        NUVRO_TAG("/u", "/U") :
            if ((m_fontStyle & 4) == 0)
            {
                underlineColor = underlineColorStack.Remove();
                RemoveStyle(4);
            }
            return true;
        NUVRO_TAG("s", "S") :
            AddStyle(64);
            secondColor(strikethroughColor);
            strikethroughColorStack.Add(strikethroughColor);
            return true;
        NUVRO_TAG("/s", "/S") :
            if ((m_fontStyle & 64) == 0)
            {
                strikethroughColor = strikethroughColorStack.Remove();
                RemoveStyle(64);
            }
            return true;
        NUVRO_TAG("mark", "MARK") :
        {
            // The loop ends at the first record with a zero name hash. It relies on ParseTag
            // clearing the hashes of all records before each tag.
            for (int32_t r = 1; r < kTagAttributeCount && tagAttributes[r].nameHash != 0; ++r)
            {
                if (tagAttributes[r].nameHash != TagNameHash(u"padding"))
                    continue;
                // Exactly four numbers are needed. A shorter list, or the -1 for a list that is
                // too long, refuses the tag before the style and the highlight color are touched.
                if (ParseNumberList(tagAttributes[r].valueStart, tagAttributes[r].valueLength) != 4)
                    return false;
                highlightPadding = NuvroEngine::Vector4{tagNumberValues[0], tagNumberValues[1], tagNumberValues[2], tagNumberValues[3]};
            }
            AddStyle(512);
            // HexToColor takes only the long forms with their '#'. "#FFFF0080" gives alpha 128,
            // while a value of another length, or none, gives white, still limited by the alpha of
            // the text.
            highlightColor = taggedColor(HexToColor(tag.valueStart, tag.valueLength));
            highlightColorStack.Add(highlightColor);
            return true;
        }
        NUVRO_TAG("/mark", "/MARK") :
            if ((m_fontStyle & 512) == 0)
            {
                highlightColor = highlightColorStack.Remove();
                RemoveStyle(512);
            }
            return true;
        NUVRO_TAG("sup", "SUP") :
        NUVRO_TAG("sub", "SUB") :
        {
            const bool sup = tag.nameHash == TagNameHash(u"sup") || tag.nameHash == TagNameHash(u"SUP");
            const float size = FaceNumber(currentFontAsset, sup ? kFaceSuperscriptSize : kFaceSubscriptSize);
            // The factor is multiplied in, so nested scripts keep shrinking: a size of 0.5 inside
            // another 0.5 gives 0.25. A face without a size counts as 1, since a factor of 0 would
            // make the text vanish and could not be divided out again.
            fontScaleMultiplier *= size > 0.0f ? size : 1.0f;
            // Pushed before the next line changes it, because the closing tag takes back exactly
            // this value instead of computing it.
            baselineOffsetStack.Push(baselineOffset);
            // Uses the multiplier that already includes this tag, so an inner script moves by less
            // than an outer one. With a multiplier of 0.5, a face offset of 20 and a font scale of
            // 1, the baseline moves by 10.
            baselineOffset += fontScaleMultiplier * FaceNumber(currentFontAsset, sup ? kFaceSuperscriptOffset : kFaceSubscriptOffset) * fontScaleValue;
            AddStyle(sup ? 128 : 256);
            return true;
        }
        NUVRO_TAG("/sup", "/SUP") :
        NUVRO_TAG("/sub", "/SUB") :
        {
            const bool sup = tag.nameHash == TagNameHash(u"/sup") || tag.nameHash == TagNameHash(u"/SUP");
            const int32_t style = sup ? 128 : 256;
            // A closing tag with no open script of its kind is accepted but must not go on. Both
            // kinds share baselineOffsetStack, so it would pop an entry that belongs to another
            // tag.
            if ((activeStyle & style) == 0)
                return true;
            // The baseline the opening tag pushed comes back whatever the multiplier is, so
            // that a face whose script size is 1 or more does not leave the text raised.
            baselineOffset = baselineOffsetStack.Pop();
            if (fontScaleMultiplier < 1.0f)
            {
                const float size = FaceNumber(currentFontAsset, sup ? kFaceSuperscriptSize : kFaceSubscriptSize);
                // Undoes the multiplication of the opening tag, with the same replacement of 0 by
                // 1, so that the division is defined.
                fontScaleMultiplier /= size > 0.0f ? size : 1.0f;
            }
            // In nested scripts of one kind the bit stays set until the count is back at 0.
            if (RemoveStyleCount(style) == 0)
                activeStyle &= ~style;
            return true;
        }
        // The three case styles have no counter, so they do not nest: one closing tag ends the
        // style however often it was opened, unless the component itself has it set.
        NUVRO_TAG("lowercase", "LOWERCASE") : activeStyle |= 8; return true;
        // Both names set the same bit, so either closing tag ends what the other opened.
        NUVRO_TAG("uppercase", "UPPERCASE") :
        NUVRO_TAG("allcaps", "ALLCAPS") : activeStyle |= 16; return true;
        NUVRO_TAG("smallcaps", "SMALLCAPS") : activeStyle |= 32; return true;
        NUVRO_TAG("/lowercase", "/LOWERCASE") : RemoveStyle(8); return true;
        NUVRO_TAG("/uppercase", "/UPPERCASE") :
        NUVRO_TAG("/allcaps", "/ALLCAPS") : RemoveStyle(16); return true;
        NUVRO_TAG("/smallcaps", "/SMALLCAPS") : RemoveStyle(32); return true;
        NUVRO_TAG("color", "COLOR") :
        {
            // Index 6 is the first character after "color=". The lengths are those 6 characters
            // plus 4, 5, 7 or 9 for '#' and its digits, so "color=#F00" has length 10. The length
            // test also keeps leftover text of an earlier, longer tag from being read as a color.
            if (tagTextBuffer[6] == u'#' && (length == 10 || length == 11 || length == 13 || length == 15))
                tagColor = TagTextToColor(length);
            else
            {
                // The parser leaves quotes out of the hash, so a name matches with or without
                // them.
                switch (tag.valueHash)
                {
                    case TagValueHash(u"red"): tagColor = NamedByteColor(1.0f, 0.0f, 0.0f); break;
                    case TagValueHash(u"green"): tagColor = NamedByteColor(0.0f, 1.0f, 0.0f); break;
                    case TagValueHash(u"blue"): tagColor = NamedByteColor(0.0f, 0.0f, 1.0f); break;
                    case TagValueHash(u"white"): tagColor = NamedByteColor(1.0f, 1.0f, 1.0f); break;
                    case TagValueHash(u"black"): tagColor = NamedByteColor(0.0f, 0.0f, 0.0f); break;
                    case TagValueHash(u"yellow"): tagColor = NamedByteColor(1.0f, 0.92156863f, 0.015686275f); break;
                    case TagValueHash(u"orange"): tagColor = NuvroEngine::Color32{255, 128, 0, 255}; break;
                    case TagValueHash(u"purple"): tagColor = NuvroEngine::Color32{160, 32, 240, 255}; break;
                    // Leaves before the push below, so an unknown name changes neither the current
                    // color nor the stack.
                    default: return false;
                }
            }
            colorStack.Add(tagColor);
            return true;
        }
        NUVRO_TAG("/color", "/COLOR") : tagColor = colorStack.Remove(); return true;
        // The three characters are '#' and two digits: in "alpha=#80" they start at index 6, and 8
        // * 16 + 0 gives 128. Only the current color changes. Nothing is pushed, so the next
        // closing color tag brings back a color with its own alpha.
        NUVRO_TAG("alpha", "ALPHA") :
            if (tag.valueLength != 3)
                return false;
            tagColor.a = static_cast<uint8_t>(HexDigitValue(tagTextBuffer[7]) * 16 + HexDigitValue(tagTextBuffer[8]));
            return true;
        NUVRO_TAG("size", "SIZE") :
            if (value == kNoNumber)
                return false;
            // Each form is based on the component's m_fontSize, not on the size now in force, so
            // nested sizes do not build on each other. With 36 set, "+4" gives 40, 2 font units
            // give 72 and 50 percent gives 18.
            switch (tagUnit)
            {
                case kPixels:
                    // Index 5 follows "size=". The sign is already part of `value`, so "-4" is
                    // added as a negative number. PixelFactor is left out here because
                    // RecomputeFontScale multiplies by it.
                    result = tagTextBuffer[5] == u'+' || tagTextBuffer[5] == u'-' ? m_fontSize + value : value;
                    break;
                case kFontUnits: result = value * m_fontSize; break;
                default: result = value * m_fontSize / 100.0f; break;
            }
            currentFontSize = result;
            sizeStack.Add(currentFontSize);
            // fontScaleValue is derived from size and font, so it has to be worked out again after
            // either changes. The script and line height tags read it.
            RecomputeFontScale();
            return true;
        NUVRO_TAG("/size", "/SIZE") :
            currentFontSize = sizeStack.Remove();
            RecomputeFontScale();
            return true;
        NUVRO_TAG("font", "FONT") :
            // These load assets by a name the text gives: a name that could leave the
            // asset folder is refused before anything is looked up.
            return TagValueIsSafeResourceName() && ApplyFontTag();
        NUVRO_TAG("/font", "/FONT") :
        {
            // The font and material tags share this stack, so an entry holds font, material and
            // slot together. All three come back as a set.
            const MaterialReference top = materialReferenceStack.Remove();
            currentFontAsset = top.fontAsset;
            currentMaterial = top.material;
            materialIndex = top.slotIndex;
            // The font that comes back may have another point size or face scale, so the old scale
            // would not fit it.
            RecomputeFontScale();
            return true;
        }
        NUVRO_TAG("material", "MATERIAL") : return TagValueIsSafeResourceName() && ApplyMaterialTag();
        NUVRO_TAG("/material", "/MATERIAL") :
        {
            // Takes the same kind of entry as the closing font tag but leaves the font alone, so
            // the scale needs no new calculation.
            const MaterialReference top = materialReferenceStack.Remove();
            currentMaterial = top.material;
            materialIndex = top.slotIndex;
            return true;
        }
        NUVRO_TAG("gradient", "GRADIENT") : return TagValueIsSafeResourceName() && ApplyGradientTag();
        NUVRO_TAG("/gradient", "/GRADIENT") : currentGradientPreset = colorGradientStack.Remove(); return true;
        NUVRO_TAG("sprite", "SPRITE") : return TagValueIsSafeResourceName() && ApplySpriteTag();
        NUVRO_TAG("align", "ALIGN") :
            switch (tag.valueHash)
            {
                case TagValueHash(u"left"): lineAlignment = 513; break;
                case TagValueHash(u"center"): lineAlignment = 514; break;
                case TagValueHash(u"right"): lineAlignment = 516; break;
                case TagValueHash(u"justified"): lineAlignment = 520; break;
                case TagValueHash(u"flush"): lineAlignment = 528; break;
                // Returns before the push, so a refused value leaves no entry on alignmentStack.
                default: return false;
            }
            alignmentStack.Add(lineAlignment);
            return true;
        NUVRO_TAG("/align", "/ALIGN") : lineAlignment = alignmentStack.Remove(); return true;
        // Font units are refused here, unlike in most tags with a distance. With a marginWidth of
        // 400, 50 percent gives 200.
        NUVRO_TAG("width", "WIDTH") :
            if (!convert(value, tagUnit, false, true, marginWidth, result))
                return false;
            width = result;
            return true;
        // -1 is the mark for "no width set". The margin tags compare with exactly this value, so
        // it must stay the same here, there and in ResetTagLayoutState.
        NUVRO_TAG("/width", "/WIDTH") : width = -1.0f; return true;
        // Moves on from the current position, while pos sets the position outright. A percentage
        // is refused, which is why the base passed is 0.
        NUVRO_TAG("space", "SPACE") :
            if (!convert(value, tagUnit, true, false, 0.0f, result))
                return false;
            advanceX += result;
            return true;
        NUVRO_TAG("pos", "POS") :
            if (!convert(value, tagUnit, true, true, marginWidth, result))
                return false;
            advanceX = result;
            return true;
        NUVRO_TAG("cspace", "CSPACE") :
            if (!convert(value, tagUnit, true, false, 0.0f, result))
                return false;
            tagCharacterSpacing = result;
            return true;
        // Takes the spacing back off behind the last character, so at position 110 with a spacing
        // of 10 the text goes on at 100. The character's stored xAdvance is set to match. This has
        // to happen before tagCharacterSpacing is cleared, and the length test keeps the index
        // inside characterInfo.
        NUVRO_TAG("/cspace", "/CSPACE") :
            if (inLayoutPass && passCharacterCount > 0)
            {
                advanceX -= tagCharacterSpacing;
                if (m_textInfo.Get() != nullptr && m_textInfo->characterInfo.Get() != nullptr && passCharacterCount <= m_textInfo->characterInfo->Length())
                    (*m_textInfo->characterInfo)[passCharacterCount - 1].xAdvance = advanceX;
            }
            tagCharacterSpacing = 0.0f;
            return true;
        NUVRO_TAG("mspace", "MSPACE") :
            if (!convert(value, tagUnit, true, false, 0.0f, result))
                return false;
            tagMonoSpacing = result;
            return true;
        NUVRO_TAG("/mspace", "/MSPACE") : tagMonoSpacing = 0.0f; return true;
        // Takes effect on the current line too, since the position jumps to the indent. The
        // closing tag only brings back the previous indent and does not move the position.
        NUVRO_TAG("indent", "INDENT") :
            if (!convert(value, tagUnit, true, true, marginWidth, result))
                return false;
            tagIndent = result;
            indentStack.Add(tagIndent);
            advanceX = tagIndent;
            return true;
        NUVRO_TAG("/indent", "/INDENT") : tagIndent = indentStack.Remove(); return true;
        NUVRO_TAG("line-indent", "LINE-INDENT") :
            if (!convert(value, tagUnit, true, true, marginWidth, result))
                return false;
            tagLineIndent = result;
            // Added to the position rather than assigned, so it comes on top of an indent already
            // applied.
            advanceX += result;
            return true;
        NUVRO_TAG("/line-indent", "/LINE-INDENT") : tagLineIndent = 0.0f; return true;
        // Refuses an explicit zero. A missing number gets past the percentage branch and is then
        // refused by convert.
        NUVRO_TAG("line-height", "LINE-HEIGHT") :
            if (value == 0.0f)
                return false;
            // A percentage refers to the line height of the component's own font, not of a font
            // chosen by a tag. At 150 percent, a face line height of 40 and a scale of 0.5, the
            // result is 30.
            if (tagUnit == kPercent && value != kNoNumber)
                result = fontScaleValue * (value * FaceNumber(m_fontAsset, kFaceLineHeight) / 100.0f);
            else if (!convert(value, tagUnit, true, false, 0.0f, result))
                return false;
            lineHeight = result;
            return true;
        // The same value ResetTagLayoutState sets, so the state is again as if no tag had been
        // read. Heights do not nest.
        NUVRO_TAG("/line-height", "/LINE-HEIGHT") : lineHeight = -32767.0f; return true;
        NUVRO_TAG("margin", "MARGIN") :
        {
            // Percentages refer to what a width tag leaves over: with a marginWidth of 400 and a
            // width of 100, 10 percent is 30.
            const float percentOf = width == -1.0f ? marginWidth : marginWidth - width;
            // There are two forms: one number for both sides, or no value and separate left and
            // right attributes. A value that is text or a color fits neither and is refused.
            if (tag.valueKind == static_cast<int32_t>(TagValueKind::Number))
            {
                if (!convert(value, tagUnit, true, true, percentOf, result))
                    return false;
                tagMarginLeft = tagMarginRight = std::max(result, 0.0f);
                return true;
            }
            if (tag.valueKind != static_cast<int32_t>(TagValueKind::None))
                return false;
            for (int32_t r = 1; r < kTagAttributeCount && tagAttributes[r].nameHash != 0; ++r)
            {
                const RichTagAttribute& side = tagAttributes[r];
                float* margin = side.nameHash == TagNameHash(u"left")    ? &tagMarginLeft
                                : side.nameHash == TagNameHash(u"right") ? &tagMarginRight
                                                                          : nullptr;
                // Unknown attributes are passed over, so they do not spoil the sides that are
                // given.
                if (margin == nullptr)
                    continue;
                // Uses the unit stored with this side. `tagUnit` knows only the last value, so
                // "left=10% right=5px" would otherwise read both as pixels.
                if (!convert(ParseNumber(tagTextBuffer, side.valueStart, side.valueLength), side.unit, true, true, percentOf, result))
                    return false;
                *margin = std::max(result, 0.0f);
            }
            return true;
        }
        NUVRO_TAG("margin-left", "MARGIN-LEFT") :
        NUVRO_TAG("margin-right", "MARGIN-RIGHT") :
        {
            const float percentOf = width == -1.0f ? marginWidth : marginWidth - width;
            if (!convert(value, tagUnit, true, true, percentOf, result))
                return false;
            const bool left = tag.nameHash == TagNameHash(u"margin-left") || tag.nameHash == TagNameHash(u"MARGIN-LEFT");
            (left ? tagMarginLeft : tagMarginRight) = std::max(result, 0.0f);
            return true;
        }
        // Ends all three margin tags and clears both sides, because margin-left and margin-right
        // have no closing tags of their own here.
        NUVRO_TAG("/margin", "/MARGIN") : tagMarginLeft = tagMarginRight = 0.0f; return true;
        // Sets the baseline instead of adding to it, so it replaces the offset of a script tag
        // around it. The closing tag goes to 0, not to an earlier value.
        NUVRO_TAG("voffset", "VOFFSET") :
            if (!convert(value, tagUnit, true, false, 0.0f, result))
                return false;
            baselineOffset = result;
            return true;
        NUVRO_TAG("/voffset", "/VOFFSET") : baselineOffset = 0.0f; return true;
        NUVRO_TAG("nobr", "NOBR") : noBreakActive = true; return true;
        NUVRO_TAG("/nobr", "/NOBR") : noBreakActive = false; return true;
        // From here on ParseTag refuses each tag except the closing one, which it handles itself.
        // That is why this switch has no case for it.
        NUVRO_TAG("noparse", "NOPARSE") : noParseActive = true; return true;
        // Outside overflow mode 5 the tag is still taken, but without effect.
        NUVRO_TAG("page", "PAGE") :
            if (m_overflowMode == 5)
            {
                advanceX = tagLineIndent + tagIndent;
                lineOffset = 0.0f;
                ++pageNumber;
                isNewPage = true;
            }
            return true;
        NUVRO_TAG("scale", "SCALE") :
            if (value == kNoNumber)
                return false;
            // Scale and rotate share tagTransform, so the later one replaces the earlier instead
            // of combining with it, and either closing tag switches the transform off. Only the x
            // axis is scaled.
            tagTransform = NuvroEngine::Matrix4x4::TRS(NuvroEngine::Vector3::zero(), NuvroEngine::Quaternion::identity(), NuvroEngine::Vector3{value, 1.0f, 1.0f});
            tagTransformActive = true;
            return true;
        NUVRO_TAG("rotate", "ROTATE") :
            if (value == kNoNumber)
                return false;
            tagTransform = NuvroEngine::Matrix4x4::TRS(NuvroEngine::Vector3::zero(), NuvroEngine::Quaternion::Euler(0.0f, 0.0f, value), NuvroEngine::Vector3::one());
            tagTransformActive = true;
            return true;
        NUVRO_TAG("/scale", "/SCALE") :
        NUVRO_TAG("/rotate", "/ROTATE") : tagTransformActive = false; return true;
        NUVRO_TAG("font-weight", "FONT-WEIGHT") :
            if (value == kNoNumber)
                return false;
            // Only the hundreds from 100 to 900 are taken over. Another number, such as 450, keeps
            // the current weight, but it is pushed all the same so that the closing tag has an
            // entry to remove.
            for (int32_t weight = 100; weight <= 900; weight += 100)
                if (value == static_cast<float>(weight))
                    currentFontWeight = weight;
            fontWeightStack.Add(currentFontWeight);
            return true;
        NUVRO_TAG("/font-weight", "/FONT-WEIGHT") :
            fontWeightStack.Remove();
            currentFontWeight = activeStyle == 1 ? 700 : fontWeightStack.Current();
            return true;
        NUVRO_TAG("action", "ACTION") :
            if (inLayoutPass)
            {
                actionStack.Add(tag.valueHash);
                LogTagLine("Action ID: [" + std::to_string(tag.valueHash) + "] First character index: " + std::to_string(passCharacterCount));
            }
            return true;
        // The entry is read before it is removed. The count already includes the last character,
        // hence the minus 1: an action opened at index 5 around three characters ends at 7.
        NUVRO_TAG("/action", "/ACTION") :
            if (inLayoutPass)
                LogTagLine("Action ID: [" + std::to_string(actionStack.Current()) + "] Last character index: " + std::to_string(passCharacterCount - 1));
            actionStack.Remove();
            return true;
        // Only writes a log line and changes no layout. The width is seen only as the first
        // attribute, while td searches all its records.
        NUVRO_TAG("table", "TABLE") :
            if (tagAttributes[1].nameHash == TagNameHash(u"width"))
            {
                const RichTagAttribute& w = tagAttributes[1];
                LogTagLine("Table width = " + NumberText(ParseNumber(tagTextBuffer, w.valueStart, w.valueLength)) + " " + TagUnitText(w.unit));
            }
            return true;
        NUVRO_TAG("td", "TD") :
            for (int32_t r = 1; r < kTagAttributeCount && tagAttributes[r].nameHash != 0; ++r)
            {
                const RichTagAttribute& a = tagAttributes[r];
                if (a.nameHash == TagNameHash(u"width"))
                    LogTagLine("Column width = " + NumberText(ParseNumber(tagTextBuffer, a.valueStart, a.valueLength)) + " " + TagUnitText(a.unit));
                else if (a.nameHash == TagNameHash(u"align"))
                {
                    switch (a.valueHash)
                    {
                        case TagValueHash(u"left"): LogTagLine("Column alignment = left"); break;
                        case TagValueHash(u"right"): LogTagLine("Column alignment = right"); break;
                        case TagValueHash(u"center"): LogTagLine("Column alignment = center"); break;
                        case TagValueHash(u"justified"): LogTagLine("Column alignment = justified"); break;
                        default: break;
                    }
                }
            }
            return true;
        NUVRO_TAG("/pos", "/POS") :
        NUVRO_TAG("/table", "/TABLE") :
        NUVRO_TAG("th", "TH") :
        NUVRO_TAG("tr", "TR") :
        NUVRO_TAG("/td", "/TD") :
        NUVRO_TAG("/th", "/TH") :
        NUVRO_TAG("/tr", "/TR") :
        case TagNameHash(u"/a"):
            // These tags have no effect but are still taken, because the default below would
            // report them as unknown.
            return true;
        NUVRO_TAG("link", "LINK") : OpenLink(); return true;
        NUVRO_TAG("/link", "/LINK") : CloseLink(); return true;
        default: return false;
    }
}

#undef NUVRO_TAG
} // namespace RichText
