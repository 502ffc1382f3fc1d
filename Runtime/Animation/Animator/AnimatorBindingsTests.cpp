#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Animation/Animator/AnimatorBindings.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

namespace
{
class AnimatorBindingsTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimationClipClasses();
        RegisterAvatarClass();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
        RegisterAnimatorClasses();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        DestroyPlayableGraphManager();
        ScriptBehaviourTest::TearDown();
    }
    // A script wrapper of an engine object.
    ScriptRuntime::Ref<ScriptRuntime::Object> Wrap(Object* native)
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> wrapper(
            ScriptRuntime::AllocateObject(ScriptRuntime::FindClass(ScriptRuntime::FindImage(script_behaviour_test::kBindingImage), "NuvroEngine", "Object")));
        Scripting::SetCachedPtr(wrapper.Get(), native);
        return wrapper;
    }
};

TEST_F(AnimatorBindingsTest, TheScriptCallsReachTheAnimator)
{
    RegisterAnimatorInternalCalls();
    using Self = ScriptRuntime::Object*;
    auto* hash = ScriptRuntime::FindInternalCall<int32_t(System::String*)>("NuvroEngine.Animator::StringToHash");
    auto* setSpeed = ScriptRuntime::FindInternalCall<void(Self, float)>("NuvroEngine.Animator::set_speed");
    auto* getFloat = ScriptRuntime::FindInternalCall<float(Self, System::String*)>("NuvroEngine.Animator::GetFloatString");
    auto* setRoot = ScriptRuntime::FindInternalCall<void(Self, bool)>("NuvroEngine.Animator::set_applyRootMotion");
    auto* getRoot = ScriptRuntime::FindInternalCall<bool(Self)>("NuvroEngine.Animator::get_applyRootMotion");
    auto* bound = ScriptRuntime::FindInternalCall<bool(Self)>("NuvroEngine.Animator::get_hasBoundPlayables");
    auto* setController = ScriptRuntime::FindInternalCall<void(Self, Self)>("NuvroEngine.Animator::set_runtimeAnimatorController");
    auto* layerWeight = ScriptRuntime::FindInternalCall<float(Self, int32_t)>("NuvroEngine.Animator::GetLayerWeight");
    ASSERT_NE(nullptr, hash);
    ASSERT_NE(nullptr, setSpeed);
    ASSERT_NE(nullptr, getFloat);
    ASSERT_NE(nullptr, setRoot);
    ASSERT_NE(nullptr, getRoot);
    ASSERT_NE(nullptr, bound);
    ASSERT_NE(nullptr, setController);
    ASSERT_NE(nullptr, layerWeight);

    EXPECT_EQ(0, hash(nullptr));
    EXPECT_EQ(0, hash(System::String::Empty().Get()));
    EXPECT_EQ(int32_t(0xCBF43926u), hash(System::String::New("123456789").Get()));

    GameObject* object = MakeGameObject("Hero");
    object->SetActive(true);
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    animator->m_HasTransformHierarchy = false;
    object->AppendComponent(animator);
    ScriptRuntime::Ref<ScriptRuntime::Object> self = Wrap(animator);

    setSpeed(self.Get(), -1.0f);
    EXPECT_EQ(0.0f, animator->m_Speed);
    setRoot(self.Get(), true);
    EXPECT_TRUE(animator->m_ApplyRootMotion);
    EXPECT_TRUE(getRoot(self.Get()));
    EXPECT_FALSE(bound(self.Get()));
    EXPECT_EQ(0.0f, getFloat(self.Get(), System::String::New("Speed").Get()));
    EXPECT_EQ(-1.0f, layerWeight(self.Get(), 0));

    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName("Moves");
    animator->m_HasTransformHierarchy = true;
    ScriptRuntime::Ref<ScriptRuntime::Object> controllerWrapper = Wrap(controller);
    setController(self.Get(), controllerWrapper.Get());
    EXPECT_EQ(controller->GetInstanceID(), animator->m_Controller.GetInstanceID());
    EXPECT_TRUE(bound(self.Get()));

    // A wrapper without a native animator raises the null-reference error.
    ScriptRuntime::Ref<ScriptRuntime::Object> dead = Wrap(nullptr);
    EXPECT_THROW(setSpeed(dead.Get(), 1.0f), ScriptRuntime::ScriptException);

    DestroyCreatedGameObjects();
    Object::DestroyPersistentAware(controller);
}
} // namespace
