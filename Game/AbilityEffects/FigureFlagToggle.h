#pragma once
// Binds a toolkit toggle button to one flag of a figure: the button shows the flag and a
// press writes it. The character screen hands it the figure it shows.

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToggleButtonComponent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class FigureFlagToggle : public NuvroEngine::NovaBehaviour
{
public:
    // Takes the toggle button of the same game object when none is set.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Binds the figure (none unbinds) and shows its flag; the bound figure again does
    // nothing.
    void SetStats(ScriptRuntime::Ref<Game::Figures::FigureStats> stats);
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureStats> stats) { SetStats(std::move(stats)); }
    ScriptRuntime::Ref<Game::Figures::FigureStats> Stats() const { return m_Stats; }

    void Refresh();
    void OnToggled(Sprite2DToolkit::ToggleButtonComponent& button);

    ScriptRuntime::Ref<Sprite2DToolkit::ToggleButtonComponent> Button;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Stats;
    int m_ToggledHandler = 0;
};
} // namespace Game::AbilityEffects
