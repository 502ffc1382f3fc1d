#pragma once
// Test support: the object model with game objects, components, behaviours and
// transforms registered and initialised, and helpers to build and destroy game
// objects as the engine does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Transform/Transform.h"

class GameObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterMoreTestClasses();
    }
    virtual void RegisterMoreTestClasses() {}
    // Message handlers are registered here, between numbering and building the table.
    virtual void RegisterHandlers() {}

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Messages are numbered before the classes' initialisation registers handlers.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        RegisterHandlers();
        GetMessageDispatchTable().Build();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }

    // Destroys the game objects the test made that are still alive.
    void DestroyCreatedGameObjects()
    {
        for (size_t i = 0; i < m_Created.size(); ++i)
            if (Object::IDToPointer(m_CreatedIDs[i]) == m_Created[i])
                DestroyGameObject(m_Created[i]);
        m_Created.clear();
        m_CreatedIDs.clear();
    }

    // A game object created by code, with a transform, inactive until activated.
    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        if (parent != nullptr)
            transform->SetParent(parent);
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static Transform* TransformOf(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }

    template<typename T>
    T* Add(GameObject* gameObject)
    {
        T* component = NewObject<T>();
        gameObject->AppendComponent(component);
        return component;
    }

    // Destruction as the engine's game-object utility performs it: children first, the
    // transform detached from its tree before the objects leave the registry.
    static void DestroyGameObject(GameObject* gameObject)
    {
        Transform* transform = TransformOf(gameObject);
        while (transform != nullptr && !transform->GetChildrenInternal().empty())
            DestroyGameObject(transform->GetChildrenInternal().back()->GetGameObject());
        gameObject->WillDestroyGameObject();
        gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        if (transform != nullptr)
            transform->DetachForDestroy();
        for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
            Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
        Object::DestroyPersistentAware(gameObject);
    }

    std::vector<GameObject*> m_Created;
    std::vector<int32_t> m_CreatedIDs;
};
