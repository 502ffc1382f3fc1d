#pragma once
// Test support: the engine's 3D physics under a script test on the player-loop fixture.
// The physics classes are registered, a physics manager with its defaults is in the
// context, and the engine's scene queries (the default physics scene, ray casts one, all
// and into a buffer, box overlaps) take the place of whatever answers the base fixture
// gave, so colliders that scripts add are hit by rays that scripts cast.

#include <memory>

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Dynamics/Bindings/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsCalls.h"
#include "ScriptApi/Calls/PhysicsModule/PhysicsSceneCalls.h"

// Base is a test on the script loop fixture; its SetUp runs first.
template<typename Base>
class WithScriptPhysics : public Base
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

    PhysicsManager* m_Physics = nullptr;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};
