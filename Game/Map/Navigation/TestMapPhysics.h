#pragma once
// Test support: real colliders under a map scene test. The engine's physics classes and
// queries (the default physics scene, ray casts one, all and into a buffer, box overlaps)
// take the place of whatever empty answers the base fixture gave, and MakeBox puts a box
// collider of a size on a new object of the scene.

#include <memory>

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Dynamics/Bindings/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsSceneCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
// Base is a map scene test (it has Make); its SetUp runs first.
template<typename Base>
class WithMapPhysics : public Base
{
protected:
    void RegisterMoreTestClasses() override
    {
        Base::RegisterMoreTestClasses();
        RegisterPhysicsClasses();
    }
    void SetUp() override
    {
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        this->m_MoreImages.push_back("NuvroEngine.PhysicsModule.dll");
        Base::SetUp();
        m_Physics = NewObject<PhysicsManager>();
        m_Physics->ResetToDefaults();
        SetManagerInContext(kPhysicsManager, m_Physics);
        m_Physics->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The engine's queries in place of the base's, which scripts may have resolved.
        RegisterPhysicsInternalCalls();
        UseEngineCall<PhysicsCalls::get_defaultPhysicsScene_Injected>();
        UseEngineCall<PhysicsCalls::Internal_RaycastAll_Injected>();
        UseEngineCall<PhysicsCalls::OverlapBoxNonAlloc_Internal_Injected>();
        UseEngineCall<PhysicsSceneCalls::Internal_Raycast_Injected>();
        UseEngineCall<PhysicsSceneCalls::Internal_RaycastNonAlloc_Injected>();
        ScriptRuntime::ClearInternalCallSlots();
    }
    void TearDown() override
    {
        Base::TearDown();
        SetManagerInContext(kPhysicsManager, nullptr);
        m_Dispatches.reset();
    }
    template<typename Call>
    static void UseEngineCall()
    {
        ScriptRuntime::AddInternalCall(Call::kScriptName, ScriptRuntime::FindInternalCall(Call::kEngineName, nullptr),
                                       ScriptRuntime::InternalCallSignature<typename Call::Signature>());
    }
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

    PhysicsManager* m_Physics = nullptr;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};
} // namespace Game::Map
