#pragma once
// Small behaviours of the map and the menus: TargetSnap puts its object on its target's
// place whenever the target reference changes (not when the target moves; a target set
// to none leaves the object where it is), ObjectGroupToggle shows or hides its group at
// once; and the numeric range helpers.

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class TargetSnap : public NuvroEngine::NovaBehaviour
{
public:
    void Update();

    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    ScriptRuntime::Ref<NuvroEngine::Transform> lastTarget;
};

class ObjectGroupToggle : public NuvroEngine::NovaBehaviour
{
public:
    // Every listed object in turn; a missing entry is passed over.
    void SetAllActive(bool active);

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>> objects;
};

class RangeHelpers
{
public:
    // Inclusive: min <= value <= max; exclusive: min < value < max.
    static bool InRange(float value, float min, float max, bool inclusive);
    static bool InRange(int32_t value, int32_t min, int32_t max, bool inclusive);
    // The value less its whole part (cut toward zero): negative values give a negative fraction.
    static float Frac(float value);
};
} // namespace Game::Map
