#include "Game/Toolkits/Tween/TweenDriver.h"

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Tweening
{
void TweenDriver::Update()
{
    TweenHost::Step();
}
}

NUVRO_SCRIPT_CLASS(Tweening::TweenDriver, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Tweening", "TweenDriver")
{
    c.Method("Update", &Tweening::TweenDriver::Update);
}
