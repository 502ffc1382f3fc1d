#pragma once
// Small records the rich-text package shares: the two extents records, the font-asset
// creation settings, the two progress event arguments, and the records of a sprite-sheet
// description (only their text forms are used).

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
struct RichExtents
{
    NuvroEngine::Vector2 min;
    NuvroEngine::Vector2 max;

    static RichExtents New(NuvroEngine::Vector2 min, NuvroEngine::Vector2 max) { return {min, max}; }
    // "Min (x, y)   Max (x, y)" with two decimals.
    ScriptRuntime::Ref<System::String> ToString() const;
};

struct RichMeshExtents
{
    NuvroEngine::Vector2 min;
    NuvroEngine::Vector2 max;

    ScriptRuntime::Ref<System::String> ToString() const;
};

struct RichFontCreationSettings
{
    ScriptRuntime::Ref<System::String> sourceFontFileName;
    ScriptRuntime::Ref<System::String> sourceFontFileGUID;
    int32_t pointSizeSamplingMode;
    int32_t pointSize;
    int32_t padding;
    int32_t packingMode;
    int32_t atlasWidth;
    int32_t atlasHeight;
    int32_t characterSetSelectionMode;
    ScriptRuntime::Ref<System::String> characterSequence;
    ScriptRuntime::Ref<System::String> referencedFontAssetGUID;
    ScriptRuntime::Ref<System::String> referencedTextAssetGUID;
    int32_t fontStyle;
    int32_t fontStyleModifier;
    int32_t renderMode;
    bool includeFontFeatures;

    // The point size comes before the sampling mode here, after it in the fields.
    static RichFontCreationSettings New(ScriptRuntime::Ref<System::String> sourceFontFileGUID, int32_t pointSize, int32_t pointSizeSamplingMode, int32_t padding,
                                        int32_t packingMode, int32_t atlasWidth, int32_t atlasHeight, int32_t characterSetSelectionMode,
                                        ScriptRuntime::Ref<System::String> characterSequence, int32_t renderMode);
};

struct RichSpriteFrame
{
    float x;
    float y;
    float w;
    float h;

    // "x: .., y: .., h: .., w: ..": the height is listed before the width.
    ScriptRuntime::Ref<System::String> ToString() const;
};

struct RichSpriteSize
{
    float w;
    float h;

    ScriptRuntime::Ref<System::String> ToString() const;
};
// The description of one packed sprite of a sheet.
struct RichSpriteSheetSprite
{
    ScriptRuntime::Ref<System::String> filename;
    RichSpriteFrame frame;
    bool rotated;
    bool trimmed;
    RichSpriteFrame spriteSourceSize;
    RichSpriteSize sourceSize;
    NuvroEngine::Vector2 pivot;
};

// Progress of a long task: a kind code and the fraction done.
class RichProgressEventArgs : public ScriptRuntime::Object
{
public:
    void ctor(int32_t kind, float progress)
    {
        m_Kind = kind;
        m_Progress = progress;
    }
    int32_t m_Kind;
    float m_Progress;
};

// A kind code and the object a task reports about.
class RichObjectEventArgs : public ScriptRuntime::Object
{
public:
    void ctor(int32_t kind, ScriptRuntime::Ref<ScriptRuntime::Object> object)
    {
        m_Kind = kind;
        m_Object = std::move(object);
    }
    int32_t m_Kind;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Object;
};
} // namespace RichText
