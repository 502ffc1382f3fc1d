#pragma once
// What the reward presenters ask of the collection screens' variant card panel: to show a
// figure's item (a variant of the figure) on the panel of the given game object, or to
// empty it (both none). The collection screens install it; with none installed the panel
// is only shown and hidden.

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
class VariantCardPanels
{
public:
    virtual ~VariantCardPanels() = default;
    virtual void Show(const ScriptRuntime::Ref<NuvroEngine::GameObject>& panel, const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition,
                      const ScriptRuntime::Ref<Game::Figures::FigureUnlockable>& variant) = 0;

    // The installed panels, or null.
    static VariantCardPanels* Current();
    // Installs the panels (null removes them); the caller keeps ownership.
    static void Install(VariantCardPanels* panels);
    // Through the installed panels; nothing without them.
    static void ShowOn(const ScriptRuntime::Ref<NuvroEngine::GameObject>& panel, const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition,
                       const ScriptRuntime::Ref<Game::Figures::FigureUnlockable>& variant);
};
} // namespace Game::Missions
