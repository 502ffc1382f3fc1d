#pragma once
// The behaviour that runs the game's tweens on the player loop: its Update steps the
// tween manager once a frame (TweenHost::Step), its LateUpdate the late update's tweens. TweenHost::EnsureDriver puts one on a
// game object of its own that survives scene loads; the game calls it once at start.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Tweening
{
class TweenDriver : public NuvroEngine::NovaBehaviour
{
public:
    void Update();
    void LateUpdate();
};
}
