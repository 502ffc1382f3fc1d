#pragma once
// Moves its target 4.8 units towards the camera once when it starts, so that the target
// draws in front of the layer it was placed on. Later moves of the target are left alone.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class DepthNudge : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kNudge = -4.8f;

    void Start();

    ScriptRuntime::Ref<NuvroEngine::Component> Target;
};
} // namespace Game::Collection
