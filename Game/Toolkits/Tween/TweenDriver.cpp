/*
 * Passes the player loop's two calls on to the tween host: Update to Step and LateUpdate to
 * LateStep. The tweens themselves are kept behind the host.
 */
#include "Game/Toolkits/Tween/TweenDriver.h"

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Tweening
{
void TweenDriver::Update()
{
    TweenHost::Step();
}

void TweenDriver::LateUpdate()
{
    TweenHost::LateStep();
}
}

NUVRO_SCRIPT_CLASS(Tweening::TweenDriver, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Tweening", "TweenDriver")
{
    c.Method("Update", &Tweening::TweenDriver::Update);
    c.Method("LateUpdate", &Tweening::TweenDriver::LateUpdate);
}
