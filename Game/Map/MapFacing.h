#pragma once
// Keeps an object of the district map turned as its target is (a person's flat model as
// the map's camera rig, so that it faces the camera from any view). Its owners set the
// target; without one the object keeps its rotation.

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
    // After the camera rig has moved in the frame.
    void LateUpdate();

    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
};
} // namespace Game::Map
