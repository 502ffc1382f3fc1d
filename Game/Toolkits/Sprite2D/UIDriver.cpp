/*
 * Passes the player loop's Update on to the 2D toolkit's host and registers the behaviour by
 * assembly, namespace and class name.
 */
#include "Game/Toolkits/Sprite2D/UIDriver.h"

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Sprite2DToolkit
{
void UIDriver::Update()
{
    Sprite2DHost::Step();
}
}

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::UIDriver, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit",
                   "UIDriver")
{
    c.Method("Update", &Sprite2DToolkit::UIDriver::Update);
}
