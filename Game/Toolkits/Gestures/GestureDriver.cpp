/*
 * Passes each player loop update on to GestureHost and registers the behaviour with the script
 * runtime under its class and method names.
 */
#include "Game/Toolkits/Gestures/GestureDriver.h"

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace TouchGestures
{
void GestureDriver::Update()
{
    GestureHost::Step();
}
}

NUVRO_SCRIPT_CLASS(TouchGestures::GestureDriver, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "TouchGestures",
                   "GestureDriver")
{
    c.Method("Update", &TouchGestures::GestureDriver::Update);
}
