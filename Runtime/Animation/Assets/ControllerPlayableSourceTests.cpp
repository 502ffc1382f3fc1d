/*
 * Tests the source that stands between a controller and its playable, using real controller, clip
 * and script behaviour objects. One test reads names, clips and flags before and after the
 * controller is destroyed. The other walks a behaviour list whose entries are cloned, shared or
 * unresolved, then destroys the clone.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/ControllerPlayableSource.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Nova/NovaScriptCache.h"

namespace
{
class ControllerPlayableSourceTest : public ScriptBehaviourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base fixture's classes are kept and the animation classes added to them, the
        // abstract controller before the AnimatorController derived from it.
        ScriptBehaviourTest::RegisterMoreTestClasses();
        RegisterAnimationClipClasses();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
    }
    void BuildMoreScriptClasses() override
    {
        // A second script class beside m_Mover is needed because the shared flag is held per
        // class: one class could not serve both kinds of behaviour.
        m_SharedClass = ScriptRuntime::ClassBuilder(script_behaviour_test::kBindingImage, "Game", "Watcher").Parent(m_BehaviourClass);
    }
    // A state machine behaviour as controllers hold them: a script host of its own. The
    // shared flag belongs to the class's script cache.
    NovaBehaviour* NewBehaviour(bool shared)
    {
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, shared ? m_SharedClass : m_Mover, nullptr);
        // Setting the flag changes it for every behaviour of the same class, so all m_Mover
        // behaviours stay unshared and all m_SharedClass ones shared.
        if (NovaScriptCache* cache = behaviour->GetCache())
            cache->sharedBetweenAnimators = shared;
        return behaviour;
    }
    ScriptRuntime::Class* m_SharedClass = nullptr;
};
} // namespace

TEST_F(ControllerPlayableSourceTest, ThePlayableSeesTheControllersNamesClipsAndFlags)
{
    AnimatorController* controller = NewObject<AnimatorController>();
    controller->SetName("Hero");
    controller->m_TOS[42] = "Speed";
    AnimationClip* walk = NewObject<AnimationClip>();
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(walk));
    // No object has this ID. The entry still counts as a clip, but resolves to null.
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(987654));
    controller->m_MultiThreadedStateMachine = false;

    RuntimeAnimatorControllerSource source(controller);
    EXPECT_STREQ("Hero", source.GetName());
    EXPECT_STREQ("Speed", source.GetParameterName(42));
    // A live controller without this ID gives the same empty text as a destroyed one.
    EXPECT_STREQ("", source.GetParameterName(7));
    EXPECT_EQ(2u, source.GetClipCount());
    EXPECT_EQ(walk, source.GetClip(0));
    EXPECT_EQ(nullptr, source.GetClip(1)) << "a clip that is not loaded";
    EXPECT_EQ(nullptr, source.GetClip(2));
    EXPECT_FALSE(source.IsMultiThreadedStateMachine());
    EXPECT_FALSE(source.HasStateMachineBehaviours());
    EXPECT_EQ(controller->GetInstanceID(), source.GetInstanceID());
    EXPECT_EQ(nullptr, source.GetControllerConstant()) << "no state machine was loaded";

    // The source outlives its controller here and must notice the destruction by itself, as nobody
    // calls SetController.
    Object::DestroyPersistentAware(controller);
    EXPECT_STREQ("", source.GetName()) << "a destroyed controller reads as an empty one";
    EXPECT_EQ(0u, source.GetClipCount());
    EXPECT_EQ(nullptr, source.GetClip(0));
    // The clip survives its controller, so the test destroys it separately.
    Object::DestroyPersistentAware(walk);
}

TEST_F(ControllerPlayableSourceTest, SharedAndMissingBehavioursAreHandedOutAndOthersCopied)
{
    AnimatorController* controller = NewObject<AnimatorController>();
    NovaBehaviour* own = NewBehaviour(false);
    NovaBehaviour* shared = NewBehaviour(true);
    controller->m_StateMachineBehaviours.push_back(PPtr<Object>(own));
    controller->m_StateMachineBehaviours.push_back(PPtr<Object>(shared));
    // The list now holds an unshared behaviour at 0, a shared one at 1 and an ID without an object
    // at 2, so index 3 is the first out of range.
    controller->m_StateMachineBehaviours.push_back(PPtr<Object>(55555));
    RuntimeAnimatorControllerSource source(controller);
    ASSERT_TRUE(source.HasStateMachineBehaviours());
    ASSERT_EQ(3u, source.GetStateMachineBehaviourCount());

    bool copied = false;
    core::string className;
    const int32_t copy = source.PrepareStateMachineBehaviour(0, copied, className);
    EXPECT_TRUE(copied);
    EXPECT_NE(own->GetInstanceID(), copy);
    Object* copyObject = Object::IDToPointer(copy);
    ASSERT_NE(nullptr, copyObject);
    // The clone keeps the script class of the original, although it is a separate object with its
    // own ID.
    EXPECT_EQ(m_Mover, static_cast<NovaBehaviour*>(copyObject)->GetClass());
    EXPECT_EQ("Mover", std::string(className.c_str()));

    // The flag is still true from the first call, so finding it false below proves that each call
    // resets it.
    EXPECT_EQ(shared->GetInstanceID(), source.PrepareStateMachineBehaviour(1, copied, className));
    EXPECT_FALSE(copied);
    EXPECT_EQ("Watcher", std::string(className.c_str()));
    // The unresolved entry comes back as its stored ID, not as 0.
    EXPECT_EQ(55555, source.PrepareStateMachineBehaviour(2, copied, className));
    EXPECT_FALSE(copied);
    EXPECT_EQ(0, source.PrepareStateMachineBehaviour(3, copied, className));

    // Only the clone goes; the original is still alive and is destroyed below.
    source.DestroyStateMachineBehaviourCopy(copy);
    EXPECT_EQ(nullptr, Object::IDToPointer(copy));
    Object::DestroyPersistentAware(controller);
    Object::DestroyPersistentAware(own);
    Object::DestroyPersistentAware(shared);
}
