/*
 * Builds the text forms of the small rich-text records, fills the font creation settings, and
 * registers the records' fields and methods with the script runtime. The ToString methods turn
 * floats into text through RecordNumber, and both extents types share ExtentsText, so one change
 * there alters both. The registration blocks at the end pair a script-side name with a C++ member.
 * The records keep no shared state, so the methods can be called in any order.
 */
#include "ScriptApi/RichText/Fonts/RichSmallRecords.h"

#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
namespace
{
// Two decimals, whatever the process locale: the text forms are for logs and tools.
std::string RecordNumber(float value)
{
    // The longest finite float has 39 digits before the separator; with a sign, the separator and
    // two decimals that makes 43 characters, so 64 leaves room for the terminator.
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    std::string result(text);
    // snprintf takes its decimal separator from the C locale, so 3.25 may come out as "3,25". The
    // format asks for no digit grouping, so a comma can only be that separator and turning it into
    // a point gives "3.25".
    for (char& c : result)
        if (c == ',')
            c = '.';
    return result;
}

// Joins both corners into one line with three spaces between the halves: (-1.5, 2) and (3.25, 4)
// give "Min (-1.50, 2.00)   Max (3.25, 4.00)". The tests compare the whole text, spacing included.
ScriptRuntime::Ref<System::String> ExtentsText(NuvroEngine::Vector2 min, NuvroEngine::Vector2 max)
{
    return System::String::New("Min (" + RecordNumber(min.x) + ", " + RecordNumber(min.y) + ")   Max (" + RecordNumber(max.x) + ", " + RecordNumber(max.y) + ")");
}
} // namespace

ScriptRuntime::Ref<System::String> RichExtents::ToString() const
{
    return ExtentsText(min, max);
}

// Gives the same text as RichExtents for equal corners, although the two are separate types with
// separate registrations.
ScriptRuntime::Ref<System::String> RichMeshExtents::ToString() const
{
    return ExtentsText(min, max);
}

// Fills the record by field name, so the parameter order need not match the field order. The
// numeric parameters are all int32_t: a caller that swaps the point size and the sampling mode
// still compiles, and only the values show it.
RichFontCreationSettings RichFontCreationSettings::New(ScriptRuntime::Ref<System::String> sourceFontFileGUID, int32_t pointSize, int32_t pointSizeSamplingMode,
                                                       int32_t padding, int32_t packingMode, int32_t atlasWidth, int32_t atlasHeight,
                                                       int32_t characterSetSelectionMode, ScriptRuntime::Ref<System::String> characterSequence, int32_t renderMode)
{
    // The braces zero what is not assigned below: fontStyle and fontStyleModifier stay 0 and
    // includeFontFeatures stays false. Without them those fields would hold indeterminate values.
    RichFontCreationSettings settings{};
    // The three names the caller does not supply become empty strings, not null references, so
    // code can read their text straight away.
    settings.sourceFontFileName = System::String::Empty();
    // The string references are taken by value and moved on, so the parameters must not be used
    // after this.
    settings.sourceFontFileGUID = std::move(sourceFontFileGUID);
    settings.pointSizeSamplingMode = pointSizeSamplingMode;
    settings.pointSize = pointSize;
    settings.padding = padding;
    settings.packingMode = packingMode;
    settings.atlasWidth = atlasWidth;
    settings.atlasHeight = atlasHeight;
    settings.characterSetSelectionMode = characterSetSelectionMode;
    settings.characterSequence = std::move(characterSequence);
    settings.referencedFontAssetGUID = System::String::Empty();
    settings.referencedTextAssetGUID = System::String::Empty();
    settings.renderMode = renderMode;
    return settings;
}

// Lists the height before the width, unlike the field order: {1, 2, 30, 40} gives "x: 1.00, y:
// 2.00, h: 40.00, w: 30.00".
ScriptRuntime::Ref<System::String> RichSpriteFrame::ToString() const
{
    return System::String::New("x: " + RecordNumber(x) + ", y: " + RecordNumber(y) + ", h: " + RecordNumber(h) + ", w: " + RecordNumber(w));
}

// Here the width comes first, the reverse of RichSpriteFrame's text.
ScriptRuntime::Ref<System::String> RichSpriteSize::ToString() const
{
    return System::String::New("w: " + RecordNumber(w) + ", h: " + RecordNumber(h));
}
} // namespace RichText

using RichText::RichExtents;
using RichText::RichFontCreationSettings;
using RichText::RichMeshExtents;
using RichText::RichObjectEventArgs;
using RichText::RichProgressEventArgs;
using RichText::RichSpriteFrame;
using RichText::RichSpriteSheetSprite;
using RichText::RichSpriteSize;

// The last macro argument is the script-side name, which can differ from the C++ one: this type is
// Extents to scripts. ToString is marked virtual, like the ToString of the other records here.
NUVRO_SCRIPT_STRUCT(RichText::RichExtents, "Nuvro.RichText.dll", "RichText", "Extents")
{
    c.Field("min", &RichExtents::min);
    c.Field("max", &RichExtents::max);
    c.Method("ToString", &RichExtents::ToString).Virtual();
}

NUVRO_SCRIPT_STRUCT(RichText::RichMeshExtents, "Nuvro.RichText.dll", "RichText", "Mesh_Extents")
{
    c.Field("min", &RichMeshExtents::min);
    c.Field("max", &RichMeshExtents::max);
    c.Method("ToString", &RichMeshExtents::ToString).Virtual();
}

// Fields are listed in the struct's order, with the sampling mode before the point size. A field
// added to the struct needs its own line here to be registered.
NUVRO_SCRIPT_STRUCT(RichText::RichFontCreationSettings, "Nuvro.RichText.dll", "RichText", "FontAssetCreationSettings")
{
    c.Field("sourceFontFileName", &RichFontCreationSettings::sourceFontFileName);
    c.Field("sourceFontFileGUID", &RichFontCreationSettings::sourceFontFileGUID);
    c.Field("pointSizeSamplingMode", &RichFontCreationSettings::pointSizeSamplingMode);
    c.Field("pointSize", &RichFontCreationSettings::pointSize);
    c.Field("padding", &RichFontCreationSettings::padding);
    c.Field("packingMode", &RichFontCreationSettings::packingMode);
    c.Field("atlasWidth", &RichFontCreationSettings::atlasWidth);
    c.Field("atlasHeight", &RichFontCreationSettings::atlasHeight);
    c.Field("characterSetSelectionMode", &RichFontCreationSettings::characterSetSelectionMode);
    c.Field("characterSequence", &RichFontCreationSettings::characterSequence);
    c.Field("referencedFontAssetGUID", &RichFontCreationSettings::referencedFontAssetGUID);
    c.Field("referencedTextAssetGUID", &RichFontCreationSettings::referencedTextAssetGUID);
    c.Field("fontStyle", &RichFontCreationSettings::fontStyle);
    c.Field("fontStyleModifier", &RichFontCreationSettings::fontStyleModifier);
    c.Field("renderMode", &RichFontCreationSettings::renderMode);
    c.Field("includeFontFeatures", &RichFontCreationSettings::includeFontFeatures);
}

NUVRO_SCRIPT_STRUCT(RichText::RichSpriteFrame, "Nuvro.RichText.dll", "RichText", "SpriteFrame")
{
    c.Field("x", &RichSpriteFrame::x);
    c.Field("y", &RichSpriteFrame::y);
    c.Field("w", &RichSpriteFrame::w);
    c.Field("h", &RichSpriteFrame::h);
    c.Method("ToString", &RichSpriteFrame::ToString).Virtual();
}

NUVRO_SCRIPT_STRUCT(RichText::RichSpriteSize, "Nuvro.RichText.dll", "RichText", "SpriteSize")
{
    c.Field("w", &RichSpriteSize::w);
    c.Field("h", &RichSpriteSize::h);
    c.Method("ToString", &RichSpriteSize::ToString).Virtual();
}

// Has fields only and no text form of its own. Both frame and spriteSourceSize are RichSpriteFrame
// values with a position and a size, while sourceSize holds just a width and a height.
NUVRO_SCRIPT_STRUCT(RichText::RichSpriteSheetSprite, "Nuvro.RichText.dll", "RichText", "SpriteSheetSprite")
{
    c.Field("filename", &RichSpriteSheetSprite::filename);
    c.Field("frame", &RichSpriteSheetSprite::frame);
    c.Field("rotated", &RichSpriteSheetSprite::rotated);
    c.Field("trimmed", &RichSpriteSheetSprite::trimmed);
    c.Field("spriteSourceSize", &RichSpriteSheetSprite::spriteSourceSize);
    c.Field("sourceSize", &RichSpriteSheetSprite::sourceSize);
    c.Field("pivot", &RichSpriteSheetSprite::pivot);
}

// Scripts see the fields without the m_ prefix. The constructor is an ordinary method named ctor
// in C++ and is registered under the name ".ctor".
NUVRO_SCRIPT_CLASS(RichText::RichProgressEventArgs, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichProgressEventArgs")
{
    c.Field("kind", &RichProgressEventArgs::m_Kind);
    c.Field("progress", &RichProgressEventArgs::m_Progress);
    c.Method(".ctor", &RichProgressEventArgs::ctor);
}

NUVRO_SCRIPT_CLASS(RichText::RichObjectEventArgs, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichObjectEventArgs")
{
    c.Field("kind", &RichObjectEventArgs::m_Kind);
    c.Field("object", &RichObjectEventArgs::m_Object);
    c.Method(".ctor", &RichObjectEventArgs::ctor);
}
