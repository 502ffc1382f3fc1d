#pragma once
// Removes its game object after a time of scaled game time: by destroying it, by switching
// it off (and moving it under a given parent), or by handing it back to the object pool;
// the component can also remove itself once it has acted.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Transform;
}

namespace Game::Core
{
class TimedDestroy : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kDestroy = 1;
    static constexpr int32_t kDeactivate = 2;
    static constexpr int32_t kReturnToPool = 3;

    void ctor();
    void Initialize(int32_t mode, ScriptRuntime::Ref<NuvroEngine::Transform> returnParent, bool destroySelf, float lifetime);
    void SetRemaining(float seconds) { remaining = seconds; }
    void Update();

    float lifetime;
    // 2 switches off, 3 returns to the pool, any other value destroys.
    int32_t mode;
    ScriptRuntime::Ref<NuvroEngine::Transform> returnParent;
    bool destroySelf;
    float remaining;
};
} // namespace Game::Core
