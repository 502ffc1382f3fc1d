#pragma once
// Keeps an object of the district map turned towards a target (a person's model towards
// the map's camera rig). Its owners set the target; the turning itself is the map's.

#include <utility>

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class MapFacing : public NuvroEngine::NovaBehaviour
{
public:
    const ScriptRuntime::Ref<NuvroEngine::Transform>& get_Target() const { return Target; }
    void set_Target(ScriptRuntime::Ref<NuvroEngine::Transform> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
};
} // namespace Game::Map
