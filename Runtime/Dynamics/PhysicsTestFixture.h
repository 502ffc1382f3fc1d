#pragma once
// Test support: the object model with the 3D physics classes registered (so the kit and
// the default scene are up), and a physics manager at its defaults in manager slot 9.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/TransformTestSupport.h"

// A component standing in for a script: the messages its game object handles (a
// supported-messages mask) and the velocities it was told of after steps.
class PhysicsListener : public Nuvro::Component
{
public:
    PhysicsListener(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    uint32_t GetSupportedMessagesMask() const override { return mask; }

    uint32_t mask = 0;
    std::vector<Vector3f> velocities;
};

class PhysicsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterPhysicsClasses();
        RegisterObjectClass({&PhysicsListener::s_Type, Nuvro::Component::GetTypeStatic(), "PhysicsListener", "", "Physics", 100960,
                             sizeof(PhysicsListener), &ProduceObjectOfType<PhysicsListener>});
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(
            PhysicsListener::GetTypeStatic(), g_DidVelocityChangeMessage,
            [](Object* receiver, int32_t, const void* data) { static_cast<PhysicsListener*>(receiver)->velocities.push_back(*static_cast<const Vector3f*>(data)); },
            GetCoreValueType("Vector3f"));
    }

    void SetUp() override
    {
        // The module registers its change systems when the classes initialise.
        if (GetTransformChangeDispatch() == nullptr)
            m_Dispatches = std::make_unique<ScopedTransformDispatches>();
        GameObjectTest::SetUp();
        m_Manager = NewObject<PhysicsManager>();
        m_Manager->ResetToDefaults();
        SetManagerInContext(kPhysicsManager, m_Manager);
        m_Manager->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        SetManagerInContext(kPhysicsManager, nullptr);
        m_Dispatches.reset();
    }

    static PhysicsScene& DefaultScene() { return *GetPhysicsScene(GetDefaultPhysicsSceneHandle()); }
    static PhysicsKit::Physics& Kit() { return *GetKitPhysics(); }

    // A kit body with one box shape on the layer given, in the scene, outside any component.
    PhysicsKit::RigidDynamic* AddKitBody(PhysicsScene& scene, uint32_t layer, float y = 0.5f)
    {
        PhysicsKit::RigidDynamic* body = Kit().createRigidDynamic(PhysicsKit::Pose{PhysicsKit::Quat{}, PhysicsKit::Vec3{0, y, 0}});
        PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
        PhysicsKit::Shape* shape = Kit().createShape(PhysicsKit::Geometry::Box(PhysicsKit::Vec3{0.5f, 0.5f, 0.5f}), &material, 1, true,
                                                     PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery);
        shape->setSimulationFilterData(PhysicsKit::FilterData{layer, 0, 0, 0});
        body->attachShape(*shape);
        scene.kitScene->addActor(*body);
        return body;
    }
    PhysicsKit::RigidStatic* AddKitFloor(PhysicsScene& scene, uint32_t layer)
    {
        PhysicsKit::RigidStatic* floor = Kit().createRigidStatic(PhysicsKit::Pose{PhysicsKit::Quat{}, PhysicsKit::Vec3{0, -1, 0}});
        PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
        PhysicsKit::Shape* shape = Kit().createShape(PhysicsKit::Geometry::Box(PhysicsKit::Vec3{10, 1, 10}), &material, 1, true,
                                                     PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery);
        shape->setSimulationFilterData(PhysicsKit::FilterData{layer, 0, 0, 0});
        floor->attachShape(*shape);
        scene.kitScene->addActor(*floor);
        return floor;
    }

    // An active game object with a Rigidbody at its defaults, at the position given.
    Rigidbody* MakeBody(const char* name, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetPosition(position);
        Rigidbody* body = Add<Rigidbody>(gameObject);
        body->ResetToDefaults();
        gameObject->Activate();
        return body;
    }
    // A box shape of the half extents given put straight on a body's actor, as a collider would.
    PhysicsKit::Shape* AddKitShape(Rigidbody& body, const PhysicsKit::Vec3& halfExtents, uint32_t flags = PhysicsKit::kShapeSimulation)
    {
        PhysicsKit::Material* material = PhysicsManager::GetDefaultKitMaterial();
        PhysicsKit::Shape* shape = Kit().createShape(PhysicsKit::Geometry::Box(halfExtents), &material, 1, true, flags);
        body.GetActor()->attachShape(*shape);
        return shape;
    }

    PhysicsManager* m_Manager = nullptr;
    std::unique_ptr<ScopedTransformDispatches> m_Dispatches;
};
