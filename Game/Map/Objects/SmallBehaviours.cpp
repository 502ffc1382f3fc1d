/*
 * Gathers a position snap, a group switch and numeric helpers, none of which calls another. The
 * snap alone keeps state between calls: each Update compares the target reference with the one it
 * last handled.
 */
#include "Game/Map/Objects/SmallBehaviours.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
template<typename T>
bool Within(T value, T min, T max, bool inclusive)
{
    // The flag switches both bounds together. With min above max no value is inside in either
    // mode.
    return inclusive ? min <= value && value <= max : min < value && value < max;
}
} // namespace

void TargetSnap::Update()
{
    // A destroyed target counts as none.
    Ref<NuvroEngine::Transform> current = NuvroEngine::Object::op_Implicit(target.Get()) ? target : nullptr;
    // The stored reference gets the same test, so once the handled target is destroyed both sides
    // are none and the object stays put.
    Ref<NuvroEngine::Transform> last = NuvroEngine::Object::op_Implicit(lastTarget.Get()) ? lastTarget : nullptr;
    if (current.Get() == last.Get())
        return;
    // Stored even when it is none, so the same target set again later counts as a change.
    lastTarget = current;
    if (current != nullptr)
        transform()->set_position(current->position());
}

void ObjectGroupToggle::SetAllActive(bool active)
{
    for (int32_t i = 0; objects != nullptr && i < objects->Length(); ++i)
        if (const Ref<NuvroEngine::GameObject>& object = (*objects)[i]; NuvroEngine::Object::op_Implicit(object.Get()))
            object->SetActive(active);
}

bool RangeHelpers::InRange(float value, float min, float max, bool inclusive)
{
    return Within(value, min, max, inclusive);
}

bool RangeHelpers::InRange(int32_t value, int32_t min, int32_t max, bool inclusive)
{
    return Within(value, min, max, inclusive);
}

float RangeHelpers::Frac(float value)
{
    // With floor, -1.25 would give 0.75; trunc gives -0.25.
    return value - std::trunc(value);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TargetSnap, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TargetSnap")
{
    c.Field("target", &Game::Map::TargetSnap::target);
    c.Field("lastTarget", &Game::Map::TargetSnap::lastTarget);
    c.Method("Update", &Game::Map::TargetSnap::Update);
}

NUVRO_SCRIPT_CLASS(Game::Map::ObjectGroupToggle, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "ObjectGroupToggle")
{
    c.Field("objects", &Game::Map::ObjectGroupToggle::objects);
    c.Method("SetAllActive", &Game::Map::ObjectGroupToggle::SetAllActive);
}
