#pragma once
// Test support: the object model with the particle system's classes registered and its
// manager running, and helpers to make systems and particle records.

#include <memory>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Transform/TransformTestSupport.h"

class ParticleSystemComponentTest : public GameObjectTest
{
protected:
    // The renderer derives from the renderer base, registered before it.
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterParticleSystemClass();
    }
    void SetUp() override
    {
        // The systems register their transform-change systems when the classes initialise.
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        GameObjectTest::SetUp();
        InitializeParticleSystemManager();
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        CleanupParticleSystemManager();
    }
    // A particle system on an active game object.
    ParticleSystem* MakeSystem(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        ParticleSystem* system = Add<ParticleSystem>(gameObject);
        // Activation would play it on awake; the tests start from a stopped system.
        system->GetReadOnlyState().playOnAwake = false;
        gameObject->Activate();
        return system;
    }

    static ScriptParticle MakeRecord(float x, float remaining = 1.0f, float start = 2.0f)
    {
        ScriptParticle record{};
        record.position = Vector3f(x, 0.0f, 0.0f);
        record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
        record.remainingLifetime = remaining;
        record.startLifetime = start;
        return record;
    }

    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};

// The same with a time manager on a fake clock and the delayed-call queue, for tests that
// step frames.
class ParticleSystemTimedTest : public ParticleSystemComponentTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSystemComponentTest::RegisterMoreTestClasses();
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        ParticleSystemComponentTest::SetUp();
        m_Time = NewObject<TimeManager>();
        m_Time->SetClock(&m_Clock);
        SetManagerInContext(kTimeManager, m_Time);
        m_Delayed = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, m_Delayed);
    }
    void TearDown() override
    {
        SetManagerInContext(kDelayedCallManager, nullptr);
        Object::DestroyPersistentAware(m_Delayed);
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        ParticleSystemComponentTest::TearDown();
    }

    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
