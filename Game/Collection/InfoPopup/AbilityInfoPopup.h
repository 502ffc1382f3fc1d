#pragma once
// The pooled pop-up that describes one ability of a figure. Screens open it over a tapped
// ability slot with Set and clear it with none before they give it back to the pool. Its
// texts are drawn by Redraw, which runs whenever the ability or the figure changes.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class AbilityInfoPopup : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~AbilityInfoPopup() = default;

    // Keeps both and redraws, unless both are the ones it shows.
    void Set(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    ScriptRuntime::Ref<AbilityDefinition> Ability() const { return m_Ability; }
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return m_Figure; }
    virtual void Redraw() {}

    ScriptRuntime::Ref<AbilityDefinition> m_Ability;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;
};
} // namespace Game::Abilities
