#pragma once
// Test support: the object model with game objects, behaviours and the real Transform
// registered and initialised, the two transform dispatches, and helpers that build
// game-object trees as code creates them and destroy whatever a test left alive.
// Subclasses register extra classes in RegisterMoreTestClasses and message handlers
// in RegisterHandlers.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

class GameObjectHierarchyTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterTransformClasses();
        RegisterMoreTestClasses();
    }
    virtual void RegisterMoreTestClasses() {}
    // Between numbering the types and building the message table.
    virtual void RegisterHandlers() {}

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        MessageDispatchTable& table = GetMessageDispatchTable();
        table.Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        RegisterHandlers();
        table.Build();
    }
    void TearDown() override
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), ids, false);
        for (int32_t id : ids)
        {
            // Looked up again: destroying a tree destroys the game objects below it.
            GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
            if (gameObject == nullptr)
                continue;
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyTree(gameObject);
        }
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            Object::DestroyPersistentAware(object);
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        UnregisterTransformMessages();
        ObjectModelTest::TearDown();
    }

    // Destruction as the engine's game-object utility performs it, children first.
    static void DestroyTree(GameObject* gameObject)
    {
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            while (transform->GetChildCount() != 0)
                DestroyTree(transform->GetChild(static_cast<int>(transform->GetChildCount()) - 1)->GetGameObject());
        gameObject->WillDestroyGameObject();
        gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
            Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
        Object::DestroyPersistentAware(gameObject);
    }

    // A game object with a transform, created by code and not yet activated.
    GameObject* MakeInactive(const char* name, GameObject* parent = nullptr, Vector3f position = Vector3f(0, 0, 0), Vector3f scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        transform->SetSerializedLocalPose(position, Quaternionf(0, 0, 0, 1), scale);
        gameObject->InsertComponentFirst(transform);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (parent != nullptr)
            transform->SetParent(TransformOf(parent), Transform::kLocalPositionStays);
        return gameObject;
    }
    GameObject* Make(const char* name, GameObject* parent = nullptr, Vector3f position = Vector3f(0, 0, 0), Vector3f scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeInactive(name, parent, position, scale);
        gameObject->Activate();
        return gameObject;
    }
    static Transform* TransformOf(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }

    ScopedTransformDispatches m_Dispatches;
};
