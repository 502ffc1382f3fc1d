#pragma once
// Test support: a text component that fills the virtual slots a drawing component fills.
// It records the graphic's dirty marks in order ('V' vertices, 'L' layout, 'M' material)
// instead of reaching the canvas, the hooks it is called through, and sizes its character
// storage from the parsing buffer: one character record per code point outside valid
// tags (a sprite tag is one sprite record), with the element the font asset has for it.

#include <string>
#include <vector>

#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
class TestRichTextComponent : public RichTextBase
{
public:
    void FlagVerticesDirty() override { marks += 'V'; }
    void FlagLayoutDirty() override { marks += 'L'; }
    void FlagMaterialDirty() override { marks += 'M'; }
    void PrepareFontAsset() override { hooks.push_back("PrepareFontAsset"); }
    void PushFaceColor(NuvroEngine::Color32 value) override
    {
        hooks.push_back("PushFaceColor");
        pushedFaceColor = value;
    }
    void SetCulling() override { hooks.push_back("SetCulling"); }
    void InternalUpdate() override { hooks.push_back("InternalUpdate " + name); }
    void Rebuild(NuvroEngine::UI::CanvasUpdate update) override { hooks.push_back("Rebuild " + std::to_string(static_cast<int32_t>(update)) + " " + name); }
    void MeasureMargins() override { hooks.push_back("MeasureMargins"); }
    void RebuildMeshNow() override
    {
        hooks.push_back("RebuildMeshNow");
        renderModeAtRebuild = m_renderMode;
    }
    void UpdateMeshGeometry(ScriptRuntime::Ref<NuvroEngine::Mesh>, int32_t materialIndex) override { hooks.push_back("UpdateMeshGeometry " + std::to_string(materialIndex)); }
    int32_t SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer) override;
    NuvroEngine::Vector2 MeasurePreferredSize(float defaultFontSize, NuvroEngine::Vector2 marginSize, bool ignoreTextAutoSizing) override
    {
        ++passes;
        passSizes.push_back(defaultFontSize);
        return RichTextBase::MeasurePreferredSize(defaultFontSize, marginSize, ignoreTextAutoSizing);
    }

    // Clears what was recorded.
    void Forget()
    {
        marks.clear();
        hooks.clear();
        m_havePropertiesChanged = false;
        m_isCalculateSizeRequired = false;
        m_isInputParsingRequired = false;
    }

    // What its recorded update and rebuilds are called by.
    std::string name;
    std::string marks;
    std::vector<std::string> hooks;
    NuvroEngine::Color32 pushedFaceColor{};
    int32_t renderModeAtRebuild = -1;
    int32_t sizedCharacters = -1;
    int32_t passes = 0;
    std::vector<float> passSizes;
};
} // namespace RichText
