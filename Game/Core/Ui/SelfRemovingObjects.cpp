/*
 * Two behaviours that decide once, in Awake, whether to destroy their own game object; Awake is
 * registered by name for the script runtime to find.
 */
#include "Game/Core/Ui/SelfRemovingObjects.h"

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
void RemoveDuringTransition::Awake()
{
    // Without a manager instance the object stays; the null test has to come before the
    // IsTransitioning call.
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr && titles->IsTransitioning())
        NuvroEngine::Object::Destroy(gameObject().Get());
}

void AutoDestroy::Awake()
{
    NuvroEngine::Object::Destroy(gameObject().Get());
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::RemoveDuringTransition, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "RemoveDuringTransition")
{
    c.Method("Awake", &Game::Core::RemoveDuringTransition::Awake);
}

NUVRO_SCRIPT_CLASS(Game::Core::AutoDestroy, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AutoDestroy")
{
    c.Method("Awake", &Game::Core::AutoDestroy::Awake);
}
