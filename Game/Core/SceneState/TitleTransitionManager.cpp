#include "Game/Core/SceneState/TitleTransitionManager.h"

namespace Game::FrontEnd
{
namespace
{
ITitleTransitionManager* s_InstalledTitleManager = nullptr;
bool s_IntroFinished = false;
}

ITitleTransitionManager* ITitleTransitionManager::Instance()
{
    return s_InstalledTitleManager;
}

void ITitleTransitionManager::SetInstance(ITitleTransitionManager* manager)
{
    s_InstalledTitleManager = manager;
}

bool ITitleTransitionManager::IntroFinished()
{
    return s_IntroFinished;
}

void ITitleTransitionManager::SetIntroFinished(bool finished)
{
    s_IntroFinished = finished;
}
} // namespace Game::FrontEnd
