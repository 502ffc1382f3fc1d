/*
 * Keeps one process-wide pointer to the installed card panels, and ShowOn forwards each request to
 * them.
 */
#include "Game/Missions/Rewards/VariantCardPanels.h"

namespace Game::Missions
{
namespace
{
VariantCardPanels* s_InstalledPanels = nullptr;
}

VariantCardPanels* VariantCardPanels::Current()
{
    return s_InstalledPanels;
}

void VariantCardPanels::Install(VariantCardPanels* panels)
{
    s_InstalledPanels = panels;
}

void VariantCardPanels::ShowOn(const ScriptRuntime::Ref<NuvroEngine::GameObject>& panel, const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition,
                               const ScriptRuntime::Ref<Game::Figures::FigureUnlockable>& variant)
{
    // With nothing installed the request is dropped, not queued, so a later Install does not
    // replay it.
    if (s_InstalledPanels != nullptr)
        s_InstalledPanels->Show(panel, definition, variant);
}
} // namespace Game::Missions
