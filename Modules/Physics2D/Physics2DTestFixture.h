#pragma once
// Test support: the object model with the 2D physics classes registered, the manager
// initialised with its default scene, settings at their defaults in manager slot 14 and a
// time source the test steps by hand.

#include <gtest/gtest.h>

#include <memory>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Transform/TransformTestSupport.h"

class ManualPhysics2DTime : public Physics2DTimeSource
{
public:
    double GetFixedTime() const override { return fixedTime; }
    float GetFixedDeltaTime() const override { return fixedDeltaTime; }
    double GetCurrentTime() const override { return currentTime; }
    float GetDeltaTime() const override { return deltaTime; }

    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    double currentTime = 0;
    float deltaTime = 0.02f;
};

class Physics2DTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterPhysics2DClasses(); }

    void SetUp() override
    {
        // The manager registers its change systems when the classes initialise.
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        GameObjectTest::SetUp();
        m_Settings = NewObject<Physics2DSettings>();
        m_Settings->ResetToDefaults();
        SetManagerInContext(kPhysics2DSettings, m_Settings);
        m_Settings->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Manager().SetTimeSource(&m_Time);
    }
    void TearDown() override
    {
        if (PhysicsManager2D* manager = PhysicsManager2D::Get())
            manager->SetTimeSource(nullptr);
        GameObjectTest::TearDown();
        SetManagerInContext(kPhysics2DSettings, nullptr);
        m_Dispatches.reset();
    }

    static PhysicsManager2D& Manager() { return *PhysicsManager2D::Get(); }
    static PhysicsScene2DData& DefaultScene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsSceneHandle()); }

    // An active game object with a Rigidbody2D at its defaults, at the position given.
    Rigidbody2D* MakeBody(const char* name, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr,
                          int32_t bodyType = kRigidbodyDynamic)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetPosition(position);
        Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
        body->ResetToDefaults();
        body->m_BodyType = bodyType;
        gameObject->Activate();
        return body;
    }
    template<typename T>
    T* AddCollider(GameObject* gameObject)
    {
        T* collider = Add<T>(gameObject);
        collider->ResetToDefaults();
        collider->OnLoaded(gameObject->IsActiveInHierarchy() ? kDidLoadFromActivation : kDefaultAwakeFromLoad);
        return collider;
    }

    // One fixed step of the default scene at the given step length.
    bool Step(float seconds = 0.02f)
    {
        m_Time.fixedTime += seconds;
        m_Time.fixedDeltaTime = seconds;
        return Manager().Simulate(DefaultScene(), seconds);
    }

    Physics2DSettings* m_Settings = nullptr;
    ManualPhysics2DTime m_Time;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};
