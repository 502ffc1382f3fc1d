/*
 * Exercises controllers that replace clips of a base controller: which clip comes out in place of
 * which, what passes through from the base, what happens without a usable base, and how changes
 * travel on to users. The fixture's builders fill the objects' fields directly, so OnLoaded runs
 * only where a test calls it. Deliveries are counted file-wide by a handler registered for
 * Transform, which plays the part of a real user, and the count restarts for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
int s_OverrideUserMessages = 0;

// Takes no notice of who receives the message or what it carries; the tests look only at how many
// deliveries were made.
void CountOverrideUserMessage(Object*, int32_t, const void*)
{
    ++s_OverrideUserMessages;
}

class AnimatorOverrideControllerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterAnimationClipClasses();
        RegisterRuntimeAnimatorControllerClass();
        RegisterAnimatorControllerClass();
        RegisterAnimatorOverrideControllerClass();
    }
    void RegisterHandlers() override
    {
        RegisterAnimatorControllerHandlers();
        RegisterAnimatorOverrideControllerHandlers();
        // The handler is bound to Transform, so a test that wants to count messages has to hang
        // its user node on a transform, as the last test does.
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetDidModifyAnimatorControllerMessage(), &CountOverrideUserMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_OverrideUserMessages = 0;
    }
    // A controller with an (empty) state machine playing the clips in this order.
    AnimatorController& BaseController(std::vector<AnimationClip*> clips)
    {
        AnimatorController* controller = NewObject<AnimatorController>();
        for (AnimationClip* clip : clips)
            controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        // The one name the base knows. The chain test asks for ID 5 and expects this name through
        // two override controllers.
        controller->m_TOS[5] = "Base Layer";
        StreamWriteTransfer writer(0);
        controller->WriteToStream(writer); // makes the empty state machine
        return *controller;
    }
    // The override half of a pair is given as an instance ID, not a pointer, so that a test can
    // name a clip that no longer exists. Pairs keep the order they are given in, which matters
    // when two of them name the same original.
    AnimatorOverrideController& Override(RuntimeAnimatorController* base, std::vector<std::pair<AnimationClip*, int32_t>> pairs = {})
    {
        AnimatorOverrideController* controller = NewObject<AnimatorOverrideController>();
        controller->m_Controller = PPtr<RuntimeAnimatorController>(base);
        for (const auto& [original, overrideID] : pairs)
        {
            AnimationClipOverride& pair = controller->m_Clips.emplace_back();
            pair.m_OriginalClip = PPtr<AnimationClip>(original);
            pair.m_OverrideClip = PPtr<AnimationClip>(overrideID);
        }
        return *controller;
    }
    static std::vector<int32_t> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
    {
        std::vector<int32_t> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    static std::vector<int32_t> IDs(const dynamic_array<int32_t>& clips) { return std::vector<int32_t>(clips.begin(), clips.end()); }
};
} // namespace

TEST_F(AnimatorOverrideControllerTest, TheFirstPairOfAnOriginalWinsAndDeletedOverridesFallBack)
{
    AnimationClip* idle = NewObject<AnimationClip>();
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimationClip* run = NewObject<AnimationClip>();
    AnimationClip* sprint = NewObject<AnimationClip>();
    AnimationClip* limp = NewObject<AnimationClip>();
    AnimationClip* gone = NewObject<AnimationClip>();
    // Read before the clip is destroyed, because the pointer must not be used afterwards; the
    // number alone goes into the pair for run.
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyPersistentAware(gone);
    // The base plays walk in two states.
    AnimatorController& base = BaseController({walk, idle, walk, run});
    // Walk has two pairs and the first wins, run's override is gone, and idle has no pair. So the
    // base list walk, idle, walk, run becomes sprint, idle, sprint, run.
    AnimatorOverrideController& controller = Override(&base, {{walk, sprint->GetInstanceID()}, {walk, limp->GetInstanceID()}, {run, goneID}});

    EXPECT_EQ((std::vector<int32_t>{sprint->GetInstanceID(), idle->GetInstanceID(), sprint->GetInstanceID(), run->GetInstanceID()}),
              IDs(controller.GetAnimationClips()));
    // Base clips sorted and distinct; the stored override of the first pair, 0 without one.
    std::vector<std::pair<int32_t, int32_t>> byClip = {{walk->GetInstanceID(), sprint->GetInstanceID()}, {idle->GetInstanceID(), 0}, {run->GetInstanceID(), goneID}};
    // The expected order follows instance IDs, whatever values the clips were given. Sorting the
    // pairs by their first half carries each stored override along with its clip.
    std::sort(byClip.begin(), byClip.end());
    std::vector<int32_t> expectedCopy;
    for (const auto& entry : byClip)
        expectedCopy.push_back(entry.second);
    // Three entries are expected for a list of four, since walk counts once. The entry for run is
    // still the ID of the destroyed clip, where GetAnimationClips falls back to run itself.
    EXPECT_EQ(expectedCopy, IDs(controller.GetAnimationClipsCopy()));
}

TEST_F(AnimatorOverrideControllerTest, StateMachineDataComesThroughTheChainAndALoopHasNoBase)
{
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimatorController& base = BaseController({walk});
    AnimatorOverrideController& inner = Override(&base);
    AnimatorOverrideController& outer = Override(&inner);
    // Pointers are compared, so the outer controller must hand out the base's own constant,
    // reached through the inner one.
    EXPECT_EQ(base.GetControllerConstant(), outer.GetControllerConstant());
    EXPECT_EQ("Base Layer", std::string(outer.StringFromID(5).c_str()));
    EXPECT_EQ(base.GetBehaviourRanges(), outer.GetBehaviourRanges());
    EXPECT_TRUE(outer.IsMultiThreaded());
    EXPECT_EQ((std::vector<int32_t>{walk->GetInstanceID()}), IDs(outer.GetAnimationClips()));

    // A chain coming back on itself answers as having no base, without recursing.
    AnimatorOverrideController& first = Override(nullptr);
    AnimatorOverrideController& second = Override(&first);
    // The loop can only be closed once both controllers exist, so first starts without a base and
    // gets second here.
    first.m_Controller = PPtr<RuntimeAnimatorController>(&second);
    // Not part of the loop itself, but its chain runs first, second, first again, so it must also
    // end up without a base.
    AnimatorOverrideController& outside = Override(&first);
    for (AnimatorOverrideController* looped : {&first, &second, &outside})
    {
        EXPECT_EQ(nullptr, looped->GetBaseController());
        EXPECT_EQ(nullptr, looped->GetControllerConstant());
        EXPECT_EQ("", std::string(looped->StringFromID(5).c_str()));
        EXPECT_EQ(nullptr, looped->GetBehaviours());
        EXPECT_FALSE(looped->IsMultiThreaded());
        EXPECT_TRUE(looped->GetAnimationClips().empty());
    }
}

TEST_F(AnimatorOverrideControllerTest, BuildingWithoutAStateMachineDropsThePairs)
{
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimationClip* run = NewObject<AnimationClip>();
    AnimatorController* noStateMachine = NewObject<AnimatorController>();
    struct Case
    {
        const char* name;
        RuntimeAnimatorController* base;
    };
    // The second controller never goes through the stream write in BaseController, which is what
    // gives a base its state machine.
    const Case cases[] = {{"no base", nullptr}, {"base without a state machine", noStateMachine}};
    for (const Case& c : cases)
    {
        AnimatorOverrideController& controller = Override(c.base, {{walk, run->GetInstanceID()}});
        controller.BuildOverrideData();
        EXPECT_TRUE(controller.m_Clips.empty()) << c.name;
        // Asking for the bindings after the failed build still yields null, because there is no
        // state machine to bind clips for.
        EXPECT_EQ(nullptr, controller.GetClipBindings()) << c.name;
    }

    AnimatorOverrideController& valid = Override(&BaseController({walk}), {{walk, run->GetInstanceID()}});
    // Nothing has called BuildOverrideData here, so the request itself has to trigger the build,
    // and this time the pair list survives it.
    EXPECT_NE(nullptr, valid.GetClipBindings()) << "asked for, the bindings are built";
    EXPECT_EQ(1u, valid.m_Clips.size());
}

TEST_F(AnimatorOverrideControllerTest, ChangesOfTheBaseOrAClipClearTheDataAndReachTheUsers)
{
    AnimationClip* walk = NewObject<AnimationClip>();
    AnimationClip* run = NewObject<AnimationClip>();
    AnimatorController& base = BaseController({walk});
    AnimatorOverrideController& controller = Override(&base, {{walk, run->GetInstanceID()}});
    UserListNode user(TransformOf(MakeGameObject("animator")));
    // Connected before OnLoaded, or the message sent on loading would be missed and every later
    // count would be one lower.
    user.SetTarget(&controller.GetUsers());
    controller.OnLoaded(0);
    EXPECT_EQ(1, s_OverrideUserMessages) << "loading tells the users";
    // Bindings have to exist before the changes below, otherwise the last check would show a first
    // build and not a rebuild.
    ASSERT_NE(nullptr, controller.GetClipBindings());

    // Sent from the base and not from the controller: the count reaches 2 only when the controller
    // passes the message on to its own users.
    base.NotifyUsers(GetDidModifyAnimatorControllerMessage());
    EXPECT_EQ(2, s_OverrideUserMessages);
    // Run is not in the base's clip list; the controller knows it only through its pair.
    run->GetUserList().SendMessage(GetDidModifyMotionMessage());
    EXPECT_EQ(3, s_OverrideUserMessages) << "the controller watches its override clips";
    EXPECT_NE(nullptr, controller.GetClipBindings()) << "rebuilt when asked again";
}
