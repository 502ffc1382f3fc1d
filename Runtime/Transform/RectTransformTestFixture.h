#pragma once
// Test support: an object model with game objects, transforms and rect transforms
// registered, both transform dispatches, and a record of the rect-transform messages
// ("<message>@<game object name>") in the order they arrived.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

inline void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

class RectTransformTest : public ObjectModelTest
{
protected:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static int& ReapplyCount()
    {
        static int count = 0;
        return count;
    }

    void RegisterTestClasses() override
    {
        // The game-object classes may bring the transform classes along.
        RegisterGameObjectClasses();
        if (FindTypeByPersistentID(4) == nullptr)
            RegisterTransformClasses();
        if (FindTypeByPersistentID(224) == nullptr)
            RegisterRectTransformClasses();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        MessageDispatchTable& table = GetMessageDispatchTable();
        table.Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        table.RegisterHandler(Transform::GetTypeStatic(), GetRectTransformDimensionsChangeMessage(), &Record, nullptr);
        table.RegisterHandler(Transform::GetTypeStatic(), GetRectTransformRemovedMessage(), &Record, nullptr);
        RegisterTestHandlers(table);
        table.Build();
        Messages().clear();
        ReapplyCount() = 0;
        SetRectTransformReapplyDrivenHook([](UI::RectTransform&) { ++ReapplyCount(); });
    }
    void TearDown() override
    {
        SetRectTransformReapplyDrivenHook(nullptr);
        SetSpriteRendererQuery(nullptr);
        DestroyTestTransforms(m_GameObjects, m_Transforms);
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        UnregisterTransformMessages();
        UnregisterRectTransformMessages();
        Messages().clear();
        ObjectModelTest::TearDown();
    }

    // Further message handlers of a test, registered before the table is built.
    virtual void RegisterTestHandlers(MessageDispatchTable& table) { (void)table; }

    static void Record(Object* receiver, int32_t messageIndex, const void*)
    {
        auto* transform = static_cast<Transform*>(receiver);
        Messages().push_back(std::string(MessageDispatchTable::GetMessage(messageIndex)->name) + "@" + transform->GetGameObjectName());
    }

    // A named game object holding a transform of type T, linked under father.
    template<typename T>
    T* Make(const char* name, Transform* father = nullptr)
    {
        return MakeTestTransform<T>(m_GameObjects, m_Transforms, name, father);
    }
    UI::RectTransform* MakeRect(const char* name, Transform* father = nullptr) { return Make<UI::RectTransform>(name, father); }

    // A root rect transform whose rectangle is (0, 0, width, height).
    UI::RectTransform* MakeCanvas(const char* name, float width, float height)
    {
        UI::RectTransform* canvas = MakeRect(name);
        canvas->SetPivot(Vector2f(0, 0));
        canvas->SetSizeDelta(Vector2f(width, height));
        Messages().clear();
        return canvas;
    }

    ScopedTransformDispatches m_Dispatches;
    TestGameObjects m_GameObjects;
    TestTransforms m_Transforms;
};
