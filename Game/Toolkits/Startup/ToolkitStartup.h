#pragma once
// The game's toolkits join the player once its first scene is loaded: the player runs
// ToolkitStartup.StartToolkits as one of its run-on-load methods (after the scene
// loaded, by assembly, namespace, class and method name as below). It points the 2D
// toolkit's error lines and UI messages at the engine and makes the one driver of each
// toolkit (tweens, UI items, gestures) that steps it every frame across scene loads.
// Running it again makes no second driver. Each run logs kStartedMessage once the
// drivers are there, so a player's log shows that the game's start-up ran.

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace GameToolkits
{
class ToolkitStartup : public ScriptRuntime::Object
{
public:
    static constexpr const char* kAssemblyName = "Game.Toolkits.dll";
    static constexpr const char* kNamespaceName = "GameToolkits";
    static constexpr const char* kClassName = "ToolkitStartup";
    static constexpr const char* kMethodName = "StartToolkits";
    static constexpr const char* kStartedMessage = "Game toolkits started: tweens, UI items, gestures";

    static void StartToolkits();
};
} // namespace GameToolkits
