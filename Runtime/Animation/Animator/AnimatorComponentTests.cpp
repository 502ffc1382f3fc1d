/*
 * Checks how an animator component stores its settings, binds its avatar and controller, and drops
 * those bindings again. Tests set the public fields directly, call Rebind or Refresh to turn them
 * into a graph, output and controller playable, then read the result through the getters. Writing
 * the fields alone changes no binding, so that call has to come between the set-up and the checks.
 * The shared animator and its game object come from the base fixture, while tests that need an
 * untouched or oddly set up animator make their own. Change messages and visibility are driven by
 * direct calls, with no frame loop running.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"

namespace
{
class AnimatorComponentTest : public AnimatorTest
{
protected:
    // No controller data is loaded into the asset here. Binding still gives it a controller
    // playable, which is enough for tests that look at the graph and the messages; a test that
    // needs layers and states loads them itself.
    AnimatorController* NewController() { return NewAsset<AnimatorController>("Moves"); }
};

// The stored bytes of an animator and its layout, with the layout's version and one of
// its bool fields renamed.
struct StoredAnimator
{
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
};
// Bytes and layout are made in two separate passes over the same animator, and the changes
// afterwards touch only the layout. The bytes therefore stay as the current code writes them,
// while the reader is told they have another version or field name. The result goes through a
// parameter because ASSERT_TRUE needs a function that returns void.
void StoreAnimator(AnimatorComponent& animator, StoredAnimator& stored, int version, const char* renameField, const char* newName)
{
    StreamWriteTransfer writer(0);
    animator.WriteToStream(writer);
    // Copied out because the writer, and its buffer with it, ends with this function.
    stored.bytes.assign(writer.GetData().begin(), writer.GetData().end());
    TypeTreeTransfer builder(stored.tree, 0);
    builder.BeginField("Base", "Animator", nullptr, 0);
    animator.BuildTypeTree(builder);
    builder.EndField();
    // The version sits on the root node, so it applies to the animator as a whole.
    stored.tree.GetNode(stored.tree.Root()).m_Version = uint16_t(version);
    if (renameField != nullptr)
    {
        // A renamed bool keeps its place and size in the bytes, so the fields after it still line
        // up. A null name skips this step and leaves the layout's names as built.
        const TypeTreeIterator field = stored.tree.Root().FindChildByPath(renameField);
        ASSERT_TRUE(field.IsValid());
        stored.tree.SetName(field, newName);
    }
}

TEST_F(AnimatorComponentTest, StoredFormRoundTripsAndOlderDataTakesTheUpdateModeFromThePhysicsFlag)
{
    EXPECT_STREQ("Animator", m_Animator->GetTypeInfo()->GetName());
    EXPECT_EQ(95, m_Animator->GetTypeInfo()->persistentTypeID);

    m_Animator->m_CullingMode = kCullingCullCompletely;
    m_Animator->m_UpdateMode = Animator::kUpdateUnscaledTime;
    m_Animator->m_ApplyRootMotion = true;
    m_Animator->m_HasTransformHierarchy = false;
    m_Animator->m_KeepAnimatorControllerStateOnDisable = true;
    {
        StreamWriteTransfer writer(0);
        m_Animator->WriteToStream(writer);
        // Behaviour part, two references, two integers, two bytes, align, three bytes, align.
        AnimatorComponent* read = NewObject<AnimatorComponent>();
        // The reader is given a pointer into the writer's buffer, so the writer has to stay in
        // scope until the read is over.
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
        read->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(kCullingCullCompletely, read->m_CullingMode);
        EXPECT_EQ(Animator::kUpdateUnscaledTime, read->m_UpdateMode);
        EXPECT_TRUE(read->m_ApplyRootMotion);
        EXPECT_FALSE(read->m_HasTransformHierarchy);
        EXPECT_TRUE(read->m_KeepAnimatorControllerStateOnDisable);
        Object::DestroyPersistentAware(read);
    }

    // Version 2 carried "m_AnimatePhysics"; it decides the update mode whatever
    // "m_UpdateMode" holds. The stored physics flag rides in the bytes of another bool.
    struct Case
    {
        int version;
        bool storedPhysics;
        int32_t storedMode;
        int32_t expectedMode;
    };
    // The stored mode differs from the expected one in both version 2 rows, so a read that ignored
    // the flag would fail: unscaled time with the flag set becomes animate physics, and animate
    // physics with the flag clear becomes normal. The version 3 row has the same input as the
    // first, yet keeps unscaled time, which shows that the version decides and not the mere
    // presence of the field.
    const Case cases[] = {
        {2, true, Animator::kUpdateUnscaledTime, Animator::kUpdateAnimatePhysics},
        {2, false, Animator::kUpdateAnimatePhysics, Animator::kUpdateNormal},
        {3, true, Animator::kUpdateUnscaledTime, Animator::kUpdateUnscaledTime},
    };
    for (const Case& c : cases)
    {
        m_Animator->m_UpdateMode = c.storedMode;
        // This bool lends its byte to the physics flag: its value is written here, and the
        // renaming in StoreAnimator makes the reader see it as "m_AnimatePhysics".
        m_Animator->m_LinearVelocityBlending = c.storedPhysics;
        StoredAnimator stored;
        StoreAnimator(*m_Animator, stored, c.version, "m_LinearVelocityBlending", "m_AnimatePhysics");
        AnimatorComponent* read = NewObject<AnimatorComponent>();
        ASSERT_TRUE(ReadObjectChecked(*read, stored.tree, stored.bytes));
        EXPECT_EQ(c.expectedMode, read->m_UpdateMode) << c.version << " " << c.storedPhysics;
        Object::DestroyPersistentAware(read);
    }
}

TEST_F(AnimatorComponentTest, NewAndResetAnimatorsTakeTheDefaults)
{
    AnimatorComponent* fresh = NewObject<AnimatorComponent>();
    EXPECT_EQ(kCullingAlwaysAnimate, fresh->m_CullingMode);
    EXPECT_EQ(Animator::kUpdateNormal, fresh->GetUpdateMode());
    EXPECT_FALSE(fresh->m_ApplyRootMotion);
    EXPECT_FALSE(fresh->m_LinearVelocityBlending);
    EXPECT_TRUE(fresh->m_HasTransformHierarchy);
    EXPECT_TRUE(fresh->m_AllowConstantClipSamplingOptimization);
    EXPECT_FALSE(fresh->m_KeepAnimatorControllerStateOnDisable);
    EXPECT_EQ(1.0f, fresh->m_Speed);

    // These seven fields are all moved off their defaults, so the checks after the reset can tell
    // a field that was restored from one that was left alone. Five go back and two keep the values
    // given here.
    fresh->m_CullingMode = kCullingCullUpdateTransforms;
    fresh->m_UpdateMode = Animator::kUpdateAnimatePhysics;
    fresh->m_ApplyRootMotion = true;
    fresh->m_LinearVelocityBlending = true;
    fresh->m_HasTransformHierarchy = false;
    fresh->m_AllowConstantClipSamplingOptimization = false;
    fresh->m_KeepAnimatorControllerStateOnDisable = true;
    fresh->ResetToDefaults();
    EXPECT_EQ(kCullingAlwaysAnimate, fresh->m_CullingMode);
    EXPECT_EQ(Animator::kUpdateNormal, fresh->m_UpdateMode);
    EXPECT_FALSE(fresh->m_ApplyRootMotion);
    EXPECT_TRUE(fresh->m_HasTransformHierarchy);
    EXPECT_FALSE(fresh->m_KeepAnimatorControllerStateOnDisable);
    // Left as they were.
    EXPECT_TRUE(fresh->m_LinearVelocityBlending);
    EXPECT_FALSE(fresh->m_AllowConstantClipSamplingOptimization);
    Object::DestroyPersistentAware(fresh);
}

TEST_F(AnimatorComponentTest, WithoutAvatarOnlyAnAnimatorThatKeepsItsHierarchyBindsWithAnOwnedDefaultDescription)
{
    GameObject* flat = MakeGameObject("Flat");
    AnimatorComponent* animator = NewObject<AnimatorComponent>();
    animator->m_HasTransformHierarchy = false;
    // The component is set up and attached before the object is activated, so activation already
    // finds it without a hierarchy.
    flat->AppendComponent(animator);
    flat->SetActive(true);
    animator->Rebind();
    EXPECT_FALSE(animator->IsAvatarBound());
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(nullptr, animator->GetGraph());

    m_Animator->Rebind();
    EXPECT_TRUE(m_Animator->IsAvatarBound());
    EXPECT_TRUE(m_Animator->IsInitialized());
    ASSERT_NE(nullptr, m_Animator->GetAvatarConstant());
    EXPECT_TRUE(m_Animator->OwnsAvatarConstant());
    // The default description stands in for an avatar that is not there: it has no skeleton, no
    // human and no root motion bone, the last shown by the index -1. Code that reads the avatar
    // data has to cope with these nulls even on an initialised animator.
    EXPECT_TRUE(m_Animator->GetAvatarConstant()->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(m_Animator->GetAvatarConstant()->m_Human.IsNull());
    EXPECT_EQ(-1, m_Animator->GetAvatarConstant()->m_RootMotionBoneIndex);

    // An inactive game object binds nothing.
    m_Animator->ClearBindings();
    m_Object->SetActive(false);
    m_Animator->Rebind();
    EXPECT_FALSE(m_Animator->IsInitialized());
}

TEST_F(AnimatorComponentTest, TheBindingVersionSkipsZeroAndMinusOne)
{
    struct Case
    {
        int32_t before;
        int32_t after;
    };
    // From -2 the plain successor would be -1, which is reserved, so the result jumps over 0 and 1
    // to 2. From -3 the successor -2 is allowed and kept. Starting at a reserved value also gives
    // 2, even for 0, whose successor 1 would not itself be reserved.
    const Case cases[] = {{1, 2}, {0, 2}, {-1, 2}, {-2, 2}, {-3, -2}, {41, 42}};
    for (const Case& c : cases)
        EXPECT_EQ(c.after, AnimatorComponent::NextBindingVersion(c.before)) << c.before;

    AnimatorComponent* fresh = NewObject<AnimatorComponent>();
    EXPECT_EQ(1, fresh->GetBindingVersion());
    Object::DestroyPersistentAware(fresh);
    const int32_t before = m_Animator->GetBindingVersion();
    m_Animator->Rebind();
    m_Animator->Rebind();
    // One step for each Rebind, for example 1 to 2 to 3. The plain sum holds because the count
    // starts well away from the skipped values.
    EXPECT_EQ(before + 2, m_Animator->GetBindingVersion());
}

TEST_F(AnimatorComponentTest, AControllerGetsItsOwnGraphOutputAndControllerPlayableAsTheFirstOutput)
{
    m_Animator->m_Controller = NewController();
    m_Animator->m_UpdateMode = Animator::kUpdateUnscaledTime;
    m_Animator->Rebind();
    PlayableGraph* graph = m_Animator->GetGraph();
    ASSERT_NE(nullptr, graph);
    EXPECT_STREQ("Hero.Animator", graph->GetName().c_str());
    // The animator's update mode sets two things on the graph: the clock it takes its time from
    // and the phase it is evaluated in.
    EXPECT_EQ(kDirectorUpdateUnscaledGameTime, graph->GetTimeUpdateMode());
    EXPECT_EQ(3, graph->GetUpdatePhase());
    AnimationPlayableOutput* output = m_Animator->GetOutput();
    ASSERT_NE(nullptr, output);
    // The name is spelled exactly as the animator creates it; since the output is compared by
    // hash, a single changed letter would fail here.
    EXPECT_EQ(CRC32::ComputeText("AnimatorOuput"), output->GetNameHash());
    // The component has several base classes, and the output knows its target by the Animator one,
    // so the pointer is converted to that base before comparing.
    EXPECT_EQ(static_cast<Animator*>(m_Animator), output->GetTarget());
    AnimatorControllerPlayable* controller = m_Animator->GetControllerPlayable();
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(controller, output->GetSourcePlayable());
    EXPECT_EQ(controller, m_Animator->GetOwnControllerPlayable());
    ASSERT_EQ(1u, m_Animator->GetOutputs().GetOutputs().size());
    EXPECT_EQ(output, m_Animator->GetOutputs().GetOutputs()[0]);

    // A second output of another graph comes after the animator's own.
    PlayableGraph* other = GetPlayableGraphManager().CreateGraph("Cutscene").Resolve();
    AnimationPlayableOutput* extra = AnimationPlayableOutput::Create(*other, "Extra");
    extra->SetTarget(m_Animator);
    ASSERT_EQ(2u, m_Animator->GetOutputs().GetOutputs().size());
    EXPECT_EQ(output, m_Animator->GetOutputs().GetOutputs()[0]);

    // The fixed update mode evaluates the graph in the fixed step; the phase changes
    // only while the graph is stopped.
    m_Animator->m_UpdateMode = Animator::kUpdateAnimatePhysics;
    // While the graph plays, the new mode is not applied and the phase stays at 3. After
    // unregistering, the same call takes effect and the phase becomes 0.
    graph->Play();
    m_Animator->ApplyUpdateModeToGraph();
    EXPECT_EQ(3, graph->GetUpdatePhase());
    m_Animator->UnregisterFromManager();
    m_Animator->ApplyUpdateModeToGraph();
    EXPECT_EQ(0, graph->GetUpdatePhase());

    // A controller edit drops the bindings and the controller playable; the next
    // evaluation binds again.
    m_Animator->OnControllerModified();
    EXPECT_FALSE(m_Animator->IsInitialized());
    EXPECT_EQ(nullptr, m_Animator->GetControllerPlayable());
    m_Animator->PrepareAnimation(3);
    EXPECT_TRUE(m_Animator->IsInitialized());
    EXPECT_NE(nullptr, m_Animator->GetControllerPlayable());

    // Destroying the animator leaves the other output without a target.
    const int32_t id = m_Animator->GetInstanceID();
    DestroyCreatedGameObjects();
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, extra->GetTarget());
}

TEST_F(AnimatorComponentTest, ControllerAvatarAndClipMessagesReachTheAnimatorsThatUseThem)
{
    AnimatorController* controller = NewController();
    Avatar* avatar = NewObject<Avatar>();
    m_Assets.push_back(avatar->GetInstanceID());
    m_Animator->m_Controller = controller;
    m_Animator->m_Avatar = avatar;
    m_Animator->Refresh(true);
    ASSERT_TRUE(m_Animator->IsInitialized());
    ASSERT_NE(nullptr, m_Animator->GetControllerPlayable());

    controller->NotifyUsers(GetDidModifyAnimatorControllerMessage());
    EXPECT_FALSE(m_Animator->IsInitialized());
    EXPECT_EQ(nullptr, m_Animator->GetControllerPlayable());

    // The controller message has already dropped the bindings, so they are made again; otherwise
    // the avatar check below would pass without its message doing anything.
    m_Animator->Refresh(true);
    ASSERT_TRUE(m_Animator->IsInitialized());
    avatar->GetUsers().SendMessage(GetDidModifyAvatarMessage());
    EXPECT_FALSE(m_Animator->IsInitialized());

    AnimationClip* clip = NewObject<AnimationClip>();
    m_Assets.push_back(clip->GetInstanceID());
    clip->m_Events.push_back(AnimationEvent());
    // The controller has no clips, so binding found no events and the flag can only come from the
    // message sent below.
    ASSERT_FALSE(m_Animator->HasAnimationEvents());
    // The message carries the clip its handler takes, so the table lets the animator hear it.
    EXPECT_TRUE(GetMessageDispatchTable().ClassHandlesMessage(m_Animator->GetRuntimeTypeIndex(), GetDidChangeMotionEventsMessage().messageIndex));
    GetMessageDispatchTable().Dispatch(m_Animator->GetRuntimeTypeIndex(), m_Animator, GetDidChangeMotionEventsMessage().messageIndex, clip);
    EXPECT_TRUE(m_Animator->HasAnimationEvents());
}

// A controller woken before the clip it plays was read (a scene's reference loads both, the
// controller first) built its shared set without the clip; the animator binding it later
// binds the clip all the same, which its curves and events need.
TEST_F(AnimatorComponentTest, AnAnimatorBindsAClipItsControllersSetMissed)
{
    namespace data = kolvex::animation;
    data::ControllerBlobBuilder blob;
    data::ControllerConstant* constant = blob.New<data::ControllerConstant>();
    data::StateMachineConstant* machine = blob.New<data::StateMachineConstant>();
    // The smallest controller that can be bound for this test: one layer over one state machine
    // with one state that plays at normal speed.
    machine->m_SynchronizedLayerCount = 1;
    data::StateConstant* state = blob.New<data::StateConstant>();
    state->m_Speed = 1.0f;
    blob.Link(machine->m_StateConstantArray, {state});
    data::LayerConstant* layer = blob.New<data::LayerConstant>();
    layer->m_DefaultWeight = 1.0f;
    blob.Link(constant->m_LayerArray, {layer});
    blob.Link(constant->m_StateMachineArray, {machine});
    AnimatorController* controller = NewController();
    AnimatorController* scratch = NewAsset<AnimatorController>("Scratch");
    ASSERT_TRUE(LoadControllerConstant(*controller, *scratch, *constant));

    // The clip is not registered while the controller wakes.
    Object* produced = Object::Produce(AnimationClip::GetTypeStatic(), AnimationClip::GetTypeStatic(), 1000, kMemAnimation, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, produced);
    AnimationClip* clip = static_cast<AnimationClip*>(produced);
    clip->m_Events.push_back(AnimationEvent());
    // The reference holds the clip's id, not its pointer, so it finds nothing until the clip is
    // registered.
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
    controller->OnLoaded(0);
    ASSERT_NE(nullptr, controller->GetClipBindings());
    // The set keeps a slot for the clip although it could not be found, and that slot's pointer is
    // null. This check proves the starting point of the test: if the clip were found here, the
    // rest would show nothing.
    ASSERT_EQ(nullptr, controller->GetClipBindings()->clipSet->entries[0].clip);
    // Must come after the controller has loaded and before the animator binds: from here on the id
    // leads to the clip.
    clip->RegisterLocked();
    m_Assets.push_back(clip->GetInstanceID());

    m_Animator->m_Controller = controller;
    m_Animator->Rebind();
    ASSERT_TRUE(m_Animator->IsInitialized());
    ASSERT_NE(nullptr, m_Animator->GetEvaluationData());
    // The lookup goes through the animator's own evaluation data, which has the clip even though
    // the controller's shared set was built without it.
    EXPECT_NE(nullptr, m_Animator->GetEvaluationData()->constant.FindClipBinding(clip));
    EXPECT_TRUE(m_Animator->HasAnimationEvents());
}

TEST_F(AnimatorComponentTest, CullingOtherThanAlwaysWithoutARendererCountsAsInvisible)
{
    struct Case
    {
        int32_t mode;
        bool visible;
    };
    const Case cases[] = {{kCullingAlwaysAnimate, true}, {kCullingCullUpdateTransforms, false}, {kCullingCullCompletely, false}};
    for (const Case& c : cases)
    {
        // Starts from the opposite of the expected value, so the check passes only if Refresh
        // worked the visibility out again. For the always mode it goes from false to true.
        m_Animator->SetVisible(!c.visible);
        m_Animator->m_CullingMode = c.mode;
        m_Animator->Refresh(false);
        EXPECT_EQ(c.visible, m_Animator->IsVisible()) << c.mode;
        EXPECT_TRUE(m_Animator->GetWatchedRenderers().empty());
    }
}

TEST_F(AnimatorComponentTest, OnlyAClipWithEventsMarksTheAnimatorAsHavingEvents)
{
    AnimationClip* quiet = NewObject<AnimationClip>();
    m_Assets.push_back(quiet->GetInstanceID());
    AnimationClip* loud = NewObject<AnimationClip>();
    m_Assets.push_back(loud->GetInstanceID());
    loud->m_Events.push_back(AnimationEvent());

    m_Animator->OnMotionEventsChanged(quiet);
    EXPECT_FALSE(m_Animator->HasAnimationEvents());
    m_Animator->OnMotionEventsChanged(loud);
    EXPECT_TRUE(m_Animator->HasAnimationEvents());
    // The flag is not worked out again when events go away: with no events left on either clip, a
    // further message still leaves it set.
    loud->m_Events.clear();
    m_Animator->OnMotionEventsChanged(quiet);
    EXPECT_TRUE(m_Animator->HasAnimationEvents());
}
} // namespace
