#pragma once
// The map camera's follow component: the camera size it heads for (the zoom the avatar's
// walk and the map's nodes ask for), the switch to smooth following, and what it follows
// with its follow mode (story scenes point it at a place of the map for a while and give
// it back). The base form keeps the values; the camera rig's own component fills in the
// motion.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class MapCameraFollow : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { TargetSize = 12.0f; }

    float get_TargetSize() const { return TargetSize; }
    void set_TargetSize(float size) { TargetSize = size; }
    virtual void Smooth() { SmoothFollow = true; }
    ScriptRuntime::Ref<NuvroEngine::Transform> get_Target() const { return Target; }
    void set_Target(ScriptRuntime::Ref<NuvroEngine::Transform> target) { Target = std::move(target); }
    int32_t get_Mode() const { return Mode; }
    void set_Mode(int32_t mode) { Mode = mode; }

    float TargetSize;
    bool SmoothFollow;
    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    int32_t Mode;
};
} // namespace Game::Map
