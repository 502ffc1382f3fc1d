#include "Game/Core/SceneState/TitleTransitionManager.h"

namespace Game::FrontEnd
{
namespace
{
ITitleTransitionManager* s_InstalledTitleManager = nullptr;
}

ITitleTransitionManager* ITitleTransitionManager::Instance()
{
    return s_InstalledTitleManager;
}

void ITitleTransitionManager::SetInstance(ITitleTransitionManager* manager)
{
    s_InstalledTitleManager = manager;
}
} // namespace Game::FrontEnd
