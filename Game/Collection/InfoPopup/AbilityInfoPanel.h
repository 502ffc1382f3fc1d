#pragma once
// The pooled panel that describes one ability of a figure: its name, its description with
// the figure's numbers, its second text and, once the figure has unlocked the ability, the
// text of its upgrade, which pushes the second text up. The arrangement screen opens it
// over a tapped card, the battle's ability information pause beside the held marker.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Abilities
{
class AbilityInfoPanel : public NuvroEngine::NovaBehaviour
{
public:
    // A plain name holding this text is shown only up to its first opening parenthesis.
    static constexpr const char* kNameCutMarker = "(alt)";

    void ctor();

    // Nothing when both are the ones shown; otherwise keeps them and refreshes. Without
    // either the texts on screen stay as they are.
    void Set(ScriptRuntime::Ref<AbilityDefinition> definition, ScriptRuntime::Ref<Game::Figures::FigureStats> figure);
    // The battle's entry: the record is the figure's stats (anything else counts as none).
    void Show(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> record);
    // Fills the texts from the ability and figure shown; also run when the panel is enabled.
    virtual void Refresh();
    void OnEnable() { Refresh(); }

    const ScriptRuntime::Ref<AbilityDefinition>& Definition() const { return m_Definition; }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Figure() const { return m_Figure; }
    const ScriptRuntime::Ref<AbilityDefinition>& ShownAbility() const { return m_Definition; }

    // The plain name as the panel shows it.
    static std::string ShownPlainName(const std::string& name);

    ScriptRuntime::Ref<RichText::RichTextBase> NameText;
    ScriptRuntime::Ref<RichText::RichTextBase> DescriptionText;
    ScriptRuntime::Ref<RichText::RichTextBase> SubtitleText;
    ScriptRuntime::Ref<RichText::RichTextBase> UpgradeText;
    float SubtitleY;
    float SubtitleYWithUpgrade;
    ScriptRuntime::Ref<AbilityDefinition> m_Definition;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Figure;
};
} // namespace Game::Abilities
