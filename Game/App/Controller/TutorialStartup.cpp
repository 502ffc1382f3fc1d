/*
 * Checks for a live tutorial manager and, when there is none, adds one to a new named object; the
 * registration below lets that method be called by its names.
 */
#include "Game/App/Controller/TutorialStartup.h"

#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
void TutorialStartup::StartTutorial()
{
    // The test is the engine object's own conversion to bool, not a plain null check on the
    // reference.
    if (NuvroEngine::Object::op_Implicit(Story::TutorialManager::Instance().Get()))
        return;
    // The manager wakes as it is added: it loads the steps and keeps its object.
    ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    host->AddComponent<Story::TutorialManager>();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::TutorialStartup, ScriptRuntime::Object, Game::Core::TutorialStartup::kAssemblyName, Game::Core::TutorialStartup::kNamespaceName,
                   Game::Core::TutorialStartup::kClassName)
{
    c.Method(Game::Core::TutorialStartup::kMethodName, &Game::Core::TutorialStartup::StartTutorial);
}
