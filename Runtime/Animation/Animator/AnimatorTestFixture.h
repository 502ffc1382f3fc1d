#pragma once
// The animator tests' fixture: the animation classes registered, an active game object
// "Hero" with an animator, and assets made by the test destroyed with it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Serialization/StreamTransfer.h"

// Gives a controller that was never stored a state machine built in code, through the
// controller's stored form: the stream of an empty controller (as `scratch` writes it)
// with its empty state machine replaced by this one and empty lists after it. The lists
// (clips, behaviours) are the caller's to fill afterwards.
inline bool LoadControllerConstant(AnimatorController& controller, AnimatorController& scratch, const kolvex::animation::ControllerConstant& constant)
{
    StreamWriteTransfer empty(0);
    scratch.WriteToStream(empty);
    StreamWriteTransfer emptyConstant(0);
    kolvex::animation::WriteControllerConstant(emptyConstant, *scratch.GetControllerConstant());
    // Five empty list counts and the multi-threading flag end an empty controller's stream.
    constexpr size_t kTail = 24;
    if (empty.GetData().size() < kTail + emptyConstant.GetData().size() + 4)
        return false;
    std::vector<uint8_t> bytes(empty.GetData().begin(), empty.GetData().end() - std::ptrdiff_t(kTail + emptyConstant.GetData().size()));
    const int32_t reserved = 1 << 20;
    std::memcpy(bytes.data() + bytes.size() - 4, &reserved, 4);
    StreamWriteTransfer built(0);
    kolvex::animation::WriteControllerConstant(built, constant);
    bytes.insert(bytes.end(), built.GetData().begin(), built.GetData().end());
    bytes.resize(bytes.size() + kTail, 0);
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    controller.ReadFromStream(reader);
    return !reader.HasFailed() && reader.GetRemaining() == 0 && controller.GetControllerConstant() != nullptr;
}

class AnimatorTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        m_Object = MakeGameObject("Hero");
        m_Object->SetActive(true);
        m_Animator = Add<AnimatorComponent>(m_Object);
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        // A test may have destroyed an asset already: each is looked up by its ID.
        for (int32_t id : m_Assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyPersistentAware(asset);
        DestroyPlayableGraphManager();
        GameObjectTest::TearDown();
    }
    template<typename T>
    T* NewAsset(const char* name)
    {
        T* asset = NewObject<T>();
        asset->SetName(name);
        m_Assets.push_back(asset->GetInstanceID());
        return asset;
    }

    GameObject* m_Object = nullptr;
    AnimatorComponent* m_Animator = nullptr;
    std::vector<int32_t> m_Assets;
};
