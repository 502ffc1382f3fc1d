#pragma once
// The tutorial's manager joins the game at its start: the player runs
// TutorialStartup.StartTutorial as one of its run-on-load methods (by assembly,
// namespace, class and method name as below) once the first scene is loaded. It makes
// the manager on a root object of its own, which the manager keeps across scene loads.
// A run while a manager lives makes none.

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Core
{
class TutorialStartup : public ScriptRuntime::Object
{
public:
    static constexpr const char* kAssemblyName = "Game.Core.dll";
    static constexpr const char* kNamespaceName = "Game.Core";
    static constexpr const char* kClassName = "TutorialStartup";
    static constexpr const char* kMethodName = "StartTutorial";
    static constexpr const char* kObjectName = "TutorialManager";

    static void StartTutorial();
};
} // namespace Game::Core
