#pragma once
// Test support: the object model with game objects, components and behaviours
// registered and initialised, a minimal transform class that gives game objects a
// hierarchy, and helpers to build and destroy game objects as the engine does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

// Parent and children only: what the activation pass needs of a transform.
class TestTransform : public Nuvro::Component
{
public:
    TestTransform(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void SetParent(TestTransform* parent)
    {
        if (m_Parent != nullptr)
            m_Parent->m_Children.erase(std::find(m_Parent->m_Children.begin(), m_Parent->m_Children.end(), this));
        m_Parent = parent;
        if (parent != nullptr)
            parent->m_Children.push_back(this);
    }
    TestTransform* m_Parent = nullptr;
    std::vector<TestTransform*> m_Children;
};

class GameObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterObjectClass({&TestTransform::s_Type, Nuvro::Component::GetTypeStatic(), "Transform", "", "Core", 4, sizeof(TestTransform),
                             &ProduceObjectOfType<TestTransform>});
        RegisterMoreTestClasses();
    }
    virtual void RegisterMoreTestClasses() {}
    // Message handlers are registered here, between numbering and building the table.
    virtual void RegisterHandlers() {}

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        RegisterHandlers();
        GetMessageDispatchTable().Build();
        GameObjectHierarchyAccess access;
        access.transformType = TestTransform::GetTypeStatic();
        access.getParent = [](Nuvro::Component* transform) -> Nuvro::Component* { return static_cast<TestTransform*>(transform)->m_Parent; };
        access.getChildCount = [](Nuvro::Component* transform) { return static_cast<TestTransform*>(transform)->m_Children.size(); };
        access.getChild = [](Nuvro::Component* transform, size_t index) -> Nuvro::Component* {
            return static_cast<TestTransform*>(transform)->m_Children[index];
        };
        SetGameObjectHierarchyAccess(access);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_Created.size(); ++i)
            if (Object::IDToPointer(m_CreatedIDs[i]) == m_Created[i])
                DestroyGameObject(m_Created[i]);
        m_Created.clear();
        m_CreatedIDs.clear();
        SetGameObjectHierarchyAccess(GameObjectHierarchyAccess());
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        ObjectModelTest::TearDown();
    }

    // A game object created by code, with a transform, inactive until activated.
    GameObject* MakeGameObject(const char* name, TestTransform* parent = nullptr)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        TestTransform* transform = NewObject<TestTransform>();
        gameObject->InsertComponentFirst(transform);
        transform->SetParent(parent);
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static TestTransform* TransformOf(GameObject* gameObject) { return static_cast<TestTransform*>(gameObject->GetComponentAt(0)); }

    template<typename T>
    T* Add(GameObject* gameObject)
    {
        T* component = NewObject<T>();
        gameObject->AppendComponent(component);
        return component;
    }

    // Destruction as the engine's game-object utility performs it.
    static void DestroyGameObject(GameObject* gameObject)
    {
        TestTransform* transform = TransformOf(gameObject);
        while (!transform->m_Children.empty())
            DestroyGameObject(transform->m_Children.back()->GetGameObject());
        gameObject->WillDestroyGameObject();
        gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        transform->SetParent(nullptr);
        for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
            Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
        Object::DestroyPersistentAware(gameObject);
    }

    std::vector<GameObject*> m_Created;
    std::vector<int32_t> m_CreatedIDs;
};
