#pragma once
// Test support: real colliders under a map scene test: the engine's physics and scene
// queries (Runtime/Dynamics/Bindings/TestScriptPhysics.h), and MakeBox, which puts a box
// collider of a size on a new object of the scene.

#include <gtest/gtest.h>

#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
// Base is a map scene test (it has Make); its SetUp runs first.
template<typename Base>
class WithMapPhysics : public WithScriptPhysics<Base>
{
protected:
    // A box collider of the size given on a new object, centred at the point.
    ScriptRuntime::Ref<NuvroEngine::GameObject> MakeBox(const char* name, const NuvroEngine::Vector3& centre, const NuvroEngine::Vector3& size,
                                                        int32_t layer = 0)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = this->Make(name);
        object->set_layer(layer);
        object->transform()->set_position(centre);
        object->transform()->set_localScale(size);
        EXPECT_NE(nullptr, object->AddComponent<NuvroEngine::BoxCollider>().Get()) << name;
        return object;
    }
};
} // namespace Game::Map
