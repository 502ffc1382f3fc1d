#pragma once
// Test support: the game-object fixture with the two transform dispatches, helpers
// that build game-object trees as code creates them, and a tear-down that destroys
// whatever a test left alive.
// Subclasses register extra classes in RegisterMoreTestClasses and message handlers
// in RegisterHandlers.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

class GameObjectHierarchyTest : public GameObjectTest
{
protected:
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
                DestroyGameObject(gameObject);
        }
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            Object::DestroyPersistentAware(object);
        GameObjectTest::TearDown();
        UnregisterTransformMessages();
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

    ScopedTransformDispatches m_Dispatches;
};
