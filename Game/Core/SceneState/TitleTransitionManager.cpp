/*
 * Keeps the installed manager and the show-title flag in two independent variables, so replacing
 * or removing the manager leaves the flag as it was.
 */
#include "Game/Core/SceneState/TitleTransitionManager.h"

namespace Game::FrontEnd
{
namespace
{
ITitleTransitionManager* s_InstalledTitleManager = nullptr;
bool s_ShowTitleFlag = false;
}

ITitleTransitionManager* ITitleTransitionManager::Instance()
{
    return s_InstalledTitleManager;
}

void ITitleTransitionManager::SetInstance(ITitleTransitionManager* manager)
{
    // The bare pointer is stored; a manager must be uninstalled before it is destroyed.
    s_InstalledTitleManager = manager;
}

bool ITitleTransitionManager::ShowTitleFlag()
{
    return s_ShowTitleFlag;
}

void ITitleTransitionManager::SetShowTitleFlag(bool show)
{
    s_ShowTitleFlag = show;
}
} // namespace Game::FrontEnd
