#pragma once
// Turns its object with the two input axes while its game object is active: about the
// downward axis by the first axis times the speed, about the right axis by the second
// times the speed, both in the world; then reports the object's world rotation (x, y, z, w)
// to the callback when one is set.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class InputAxisRotator : public NuvroEngine::NovaBehaviour
{
public:
    using RotationCallback = ScriptRuntime::Delegate<void(float, float, float, float)>;

    static constexpr const char* kFirstAxis = "Horizontal";
    static constexpr const char* kSecondAxis = "Vertical";

    void ctor() { speed = 1.0f; }
    void Update();
    void set_OnRotated(const RotationCallback& callback) { onRotated = callback; }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    float speed;
    RotationCallback onRotated;
};
} // namespace Game::Core
