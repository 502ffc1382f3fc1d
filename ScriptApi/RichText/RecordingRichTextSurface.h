/*
 * Stands in for a real text surface by backing the interface with plain public fields. Setters
 * write those fields and getters read them, so a test can arrange state by assignment and inspect
 * it after the code under test has run. The fields don't affect one another: setting a font asset
 * leaves the reported asset name alone, and material writes can be read back before a commit.
 */
#pragma once
// A rich-text surface in memory for tests: one font material whose values are kept by
// property index, the font paths set in order, and counts of commits and change marks.

#include <map>
#include <set>
#include <vector>

#include "ScriptApi/RichText/RichTextSurface.h"

namespace RichText
{
class RecordingRichTextSurface : public IRichTextSurface
{
public:
    std::string Text() override { return text; }
    void SetText(const std::string& value) override { text = value; }
    std::string FontAssetName() override { return fontAssetName; }
    // Appends on each call, so setting the same path twice leaves two entries and a test can see
    // repeated assignments.
    void SetFontAsset(const std::string& resourcePath) override { fontPaths.push_back(resourcePath); }
    bool HasSharedFontMaterial() override { return hasMaterial; }
    bool MaterialHasProperty(const std::string& name) override { return propertyNames.contains(name); }
    bool MaterialHasKeyword(const std::string& keyword) override { return keywords.contains(keyword); }
    // The map's operator[] inserts a missing index, so reading one that was never set returns 0
    // and leaves an entry behind. The size of the map therefore counts indices read as well as
    // written.
    float GetMaterialFloat(int32_t index) override { return floats[index]; }
    void SetMaterialFloat(int32_t index, float value) override { floats[index] = value; }
    NuvroEngine::Color GetMaterialColor(int32_t index) override { return colors[index]; }
    void SetMaterialColor(int32_t index, NuvroEngine::Color value) override { colors[index] = value; }
    const void* GetMaterialTexture(int32_t index) override { return textures[index]; }
    // Keeps the bare pointer without owning the texture. An index never set reads back as null.
    void SetMaterialTexture(int32_t index, const void* texture) override { textures[index] = texture; }
    void CommitFontMaterial() override { ++commits; }
    bool AutoSize() override { return autoSize; }
    void SetAutoSize(bool value) override { autoSize = value; }
    float MinSize() override { return minSize; }
    // Stored as given, with no check against the maximum: a minimum of 40 beside a maximum of 20
    // keeps both values.
    void SetMinSize(float value) override { minSize = value; }
    float MaxSize() override { return maxSize; }
    void SetMaxSize(float value) override { maxSize = value; }
    int32_t StyleValue() override { return styleValue; }
    void SetStyleValue(int32_t value) override { styleValue = value; }
    TextMargins Margins() override { return margins; }
    void SetMargins(TextMargins value) override { margins = value; }
    float LineValue() override { return lineValue; }
    void SetLineValue(float value) override { lineValue = value; }
    float Spacing() override { return spacing; }
    void SetSpacing(float value) override { spacing = value; }
    void MarkPropertiesChanged() override { ++changeMarks; }

    std::string text;
    std::string fontAssetName;
    std::vector<std::string> fontPaths;
    // Starts true so that code asking for a shared material finds one unless the test clears this.
    bool hasMaterial = true;
    std::set<std::string> propertyNames;
    std::set<std::string> keywords;
    std::map<int32_t, float> floats;
    std::map<int32_t, NuvroEngine::Color> colors;
    std::map<int32_t, const void*> textures;
    int commits = 0;
    bool autoSize = false;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    int32_t styleValue = 0;
    TextMargins margins;
    float lineValue = 0.0f;
    float spacing = 0.0f;
    int changeMarks = 0;
};
} // namespace RichText
