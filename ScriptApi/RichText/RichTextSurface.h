#pragma once
// What the game's localized text needs of a rich-text component beyond its text: the font
// asset (by its resource path), the font material's shader properties by their index in
// the package's list of property identifiers, and the layout values a language may
// change. The package's components are not built yet; RecordingRichTextSurface stands in
// for them in tests.

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
// Indices in the package's list of shader property identifiers.
namespace ShaderPropertyIndex
{
inline constexpr int32_t kFaceTexture = 1;
inline constexpr int32_t kFaceColor = 2;
inline constexpr int32_t kFaceDilation = 3;
inline constexpr int32_t kUnderlayColor = 5;
inline constexpr int32_t kUnderlayOffsetX = 6;
inline constexpr int32_t kUnderlayOffsetY = 7;
inline constexpr int32_t kOutlineWidth = 13;
inline constexpr int32_t kOutlineColor = 15;
inline constexpr int32_t kStencilId = 40;
inline constexpr int32_t kStencilComparison = 42;
} // namespace ShaderPropertyIndex

struct TextMargins
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool IsZero() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
    bool operator==(const TextMargins&) const = default;
};

class IRichTextSurface
{
public:
    virtual ~IRichTextSurface() = default;

    virtual std::string Text() = 0;
    virtual void SetText(const std::string& text) = 0;

    // The name of the font asset in use, "" when there is none.
    virtual std::string FontAssetName() = 0;
    // Loads the font asset at the resource path (none when missing), sets it and lets the
    // component reload it.
    virtual void SetFontAsset(const std::string& resourcePath) = 0;

    virtual bool HasSharedFontMaterial() = 0;
    // Reads go to the shared font material, writes to the component's own instance of it
    // until CommitFontMaterial makes that instance the shared one.
    virtual bool MaterialHasProperty(const std::string& name) = 0;
    virtual bool MaterialHasKeyword(const std::string& keyword) = 0;
    virtual float GetMaterialFloat(int32_t index) = 0;
    virtual void SetMaterialFloat(int32_t index, float value) = 0;
    virtual NuvroEngine::Color GetMaterialColor(int32_t index) = 0;
    virtual void SetMaterialColor(int32_t index, NuvroEngine::Color value) = 0;
    // The face texture is carried by its object identity only.
    virtual const void* GetMaterialTexture(int32_t index) = 0;
    virtual void SetMaterialTexture(int32_t index, const void* texture) = 0;
    virtual void CommitFontMaterial() = 0;

    virtual bool AutoSize() = 0;
    virtual void SetAutoSize(bool value) = 0;
    virtual float MinSize() = 0;
    virtual void SetMinSize(float value) = 0;
    virtual float MaxSize() = 0;
    virtual void SetMaxSize(float value) = 0;
    virtual int32_t StyleValue() = 0;
    virtual void SetStyleValue(int32_t value) = 0;
    virtual TextMargins Margins() = 0;
    virtual void SetMargins(TextMargins value) = 0;
    virtual float LineValue() = 0;
    virtual void SetLineValue(float value) = 0;
    virtual float Spacing() = 0;
    virtual void SetSpacing(float value) = 0;

    virtual void MarkPropertiesChanged() = 0;
};
} // namespace RichText
