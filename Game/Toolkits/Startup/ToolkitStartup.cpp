/*
 * Brings the game's toolkits up in one static call and registers that call under the names the
 * player looks it up by.
 */
#include "Game/Toolkits/Startup/ToolkitStartup.h"

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace GameToolkits
{
void ToolkitStartup::StartToolkits()
{
    // Goes before the drivers are made, so whatever the 2D toolkit reports from then on reaches
    // the engine.
    Sprite2DToolkit::Sprite2DHost::Install();
    Tweening::TweenHost::EnsureDriver();
    Sprite2DToolkit::Sprite2DHost::EnsureDriver();
    TouchGestures::GestureHost::EnsureDriver();
    // Comes last, so the line is logged only after every call above has returned.
    NuvroEngine::Debug::Log(System::String::New(kStartedMessage));
}
} // namespace GameToolkits

NUVRO_SCRIPT_CLASS(GameToolkits::ToolkitStartup, ScriptRuntime::Object, GameToolkits::ToolkitStartup::kAssemblyName,
                   GameToolkits::ToolkitStartup::kNamespaceName, GameToolkits::ToolkitStartup::kClassName)
{
    c.Method(GameToolkits::ToolkitStartup::kMethodName, &GameToolkits::ToolkitStartup::StartToolkits);
}
