#pragma once
// Floats its object up and down forever: a looping local-height tween, started at a random
// point of its cycle so that neighbours move out of step, paused while disabled.

#include <memory>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Tween
{
class Tween;
} // namespace Tween

namespace Game::Figures
{
class IdleBob : public NuvroEngine::NovaBehaviour
{
public:
    // One second up, one down, 10 units high.
    void ctor();
    void Start();
    void OnDisable();
    void OnEnable();

    float bobDuration;
    float bobDistance;
    std::shared_ptr<Tween::Tween> bobTween;
};
} // namespace Game::Figures
