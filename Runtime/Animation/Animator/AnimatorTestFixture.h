#pragma once
// The animator tests' fixture: the animation classes registered, an active game object
// "Hero" with an animator, and assets made by the test destroyed with it.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

class AnimatorTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterAnimationClipClasses();
        RegisterAvatarClass();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
        RegisterAnimatorOverrideControllerClass();
        RegisterAnimatorClasses();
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
