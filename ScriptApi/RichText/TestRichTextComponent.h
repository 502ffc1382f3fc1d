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
    // Takes itself out of the per-frame updates first when dequeueOnUpdate is set.
    void InternalUpdate() override;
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
    bool dequeueOnUpdate = false;
    NuvroEngine::Color32 pushedFaceColor{};
    int32_t renderModeAtRebuild = -1;
    int32_t sizedCharacters = -1;
    int32_t passes = 0;
    std::vector<float> passSizes;
};

// Test support: a text that runs the character preparation, with sub-mesh slots that
// record what the preparation asks of them (made from an entry, given its material,
// hidden) instead of child objects. Vertices per quad are settable.
class TestPreparedRichText : public TestRichTextComponent
{
public:
    struct Slot
    {
        bool made = false;
        bool hidden = false;
        int32_t materialId = 0;
    };

    int32_t SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer) override
    {
        sizedCharacters = PrepareCharacters(std::move(buffer));
        return sizedCharacters;
    }
    int32_t VerticesPerQuad() const override { return verticesPerQuad; }
    int32_t SubMeshSlotCount() const override { return static_cast<int32_t>(slots.size()); }
    void ResizeSubMeshSlots(int32_t count) override { slots.resize(static_cast<size_t>(count)); }
    bool SubMeshInUse(int32_t index) const override { return slots[static_cast<size_t>(index)].made; }
    bool PrepareSubMesh(int32_t index, const MaterialReference& entry) override
    {
        Slot& slot = slots[static_cast<size_t>(index)];
        const bool made = !slot.made;
        slot.made = true;
        slot.hidden = false;
        slot.materialId = entry.material.Get() != nullptr ? entry.material->GetInstanceID() : 0;
        return made;
    }
    void HideSubMesh(int32_t index) override { slots[static_cast<size_t>(index)].hidden = true; }
    // Each layout pass records the font size it starts at; clearing records its kind.
    void BuildTextMesh() override
    {
        layoutSizes.push_back(m_fontSize);
        RichTextBase::BuildTextMesh();
    }
    void ClearTextMesh(bool upload) override { hooks.push_back(upload ? "ClearTextMesh true" : "ClearTextMesh false"); }
    void ClearTextMesh() override { hooks.push_back("ClearTextMesh"); }

    int32_t verticesPerQuad = 4;
    std::vector<Slot> slots = std::vector<Slot>(8);
    std::vector<float> layoutSizes;
};
} // namespace RichText
