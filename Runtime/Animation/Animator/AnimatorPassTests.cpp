// The animator passes end to end: clips evaluated in jobs and written to the bound
// transforms, culling, root motion taken over by "OnAnimatorMove", and the skin-matrix job.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorMessages.h"
#include "Runtime/Animation/Animator/AnimatorSkinning.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/TestRenderer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Globals, because the message handlers are plain functions without access to the fixture. SetUp
// resets them, so no count leaks from one test into the next.
int s_MoveCalls = 0;
int s_BuiltinCalls = 0;
bool s_BuiltinApplies = false;

void CountAnimatorMove(Object*, int32_t, const void*)
{
    ++s_MoveCalls;
}

void CountAnimatorMoveBuiltin(Object*, int32_t, const void* data)
{
    ++s_BuiltinCalls;
    // The receiver answers through the message data: setting didApply tells the sender that the
    // motion was taken. The data arrives as const, hence the cast.
    if (s_BuiltinApplies)
        const_cast<RootMotionData*>(static_cast<const RootMotionData*>(data))->didApply = true;
}

// Animators whose clips move a child "B" along x from 0 at time 0 to 2 at time 1 (flat
// ends: 2 (3t² - 2t³)), each through a second graph's clip playable that targets the
// animator.
float SlideAt(float t)
{
    // At t = 0.5 this is 2 * (0.75 - 0.25) = 1, the value most tests below expect.
    return 2.0f * (3.0f * t * t - 2.0f * t * t * t);
}

// Sets up a clock, a clip that slides "B" and a controller that lists the clip. Tests then call
// Animate or AnimateNew for an animator fed by its own extra graph, and RunBothPasses to evaluate
// and write it.
class AnimatorPassTest : public AnimatorTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        AnimatorTest::RegisterMoreTestClasses();
        RegisterTimeManagerClass();
        RegisterTestRendererClasses();
        RegisterMeshClass();
        RegisterSkinnedMeshRendererClass();
    }
    void RegisterHandlers() override
    {
        // Registered for the Transform type because each game object has one, so the handlers hear
        // the message without an extra component.
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetAnimatorMoveBuiltinMessage(), &CountAnimatorMoveBuiltin, nullptr);
        if (WithMoveReceiver())
            GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetAnimatorMoveMessage(), &CountAnimatorMove, nullptr);
    }
    // Virtual so that a derived fixture can add the "OnAnimatorMove" receiver; the handler is
    // registered per type and not per object, so the choice holds for the whole test.
    virtual bool WithMoveReceiver() const { return false; }
    void SetUp() override
    {
        s_MoveCalls = 0;
        s_BuiltinCalls = 0;
        s_BuiltinApplies = false;
        // Installed before clips are made, since EnsureMuscleClip below needs a builder. TearDown
        // takes it away last, after the base has been torn down.
        SetMuscleClipBuilder(&m_Builder);
        AnimatorTest::SetUp();
        m_Time = NewObject<TimeManager>();
        m_Time->SetClock(&m_Clock);
        SetManagerInContext(kTimeManager, m_Time);
        // Two frames pass before a test starts, so the time manager has a delta time above 0; an
        // animator that steps by 0 would stay in its first evaluation.
        Step(0.1);
        Step(0.1);
        m_Clip = NewAsset<AnimationClip>("Slide");
        AnimationCurveVec3 curve;
        curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 0, 0)));
        curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(2, 0, 0)));
        // The path is relative to the animator and must match the name of the child that Animate
        // creates.
        m_Clip->AddPositionCurve(curve, core::string("B"));
        // Called after the curve is added, so that the built clip contains it.
        m_Clip->EnsureMuscleClip();
        m_Controller = NewAsset<AnimatorController>("Moves");
        m_Controller->m_AnimationClips.push_back(PPtr<AnimationClip>(m_Clip));
    }
    void TearDown() override
    {
        // The extra graphs belong to the tests, not to the animators, so they are destroyed here
        // while the clips and animators they refer to still exist.
        for (HPlayableGraph graph : m_Graphs)
            GetPlayableGraphManager().DestroyGraph(graph);
        // The context lets go of the manager before it is destroyed, so no lookup can return a
        // dead pointer.
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        AnimatorTest::TearDown();
        SetMuscleClipBuilder(nullptr);
    }

    // Plain pointers to one animated set-up; the scene and the graph own the objects, so copying
    // the struct is fine but it must not outlive them.
    struct Animated
    {
        AnimatorComponent* animator = nullptr;
        Transform* child = nullptr;
        AnimationClipPlayable* clip = nullptr;
        AnimationPlayableOutput* output = nullptr;
        float X() const { return child->GetLocalPosition().x; }
    };
    // Connects the animator to the clip at the given time and binds it. The child, the controller
    // and the output's target all have to be in place before Refresh, which looks up what the clip
    // drives. The animator ends up with two outputs: its controller's and "Extra".
    Animated Animate(AnimatorComponent* animator, double clipTime)
    {
        Animated animated;
        animated.animator = animator;
        GameObject* owner = animator->GetGameObject();
        animated.child = TransformOf(MakeGameObject("B", TransformOf(owner)));
        animated.child->GetGameObject()->SetActive(true);
        animator->m_Controller = m_Controller;
        const HPlayableGraph handle = GetPlayableGraphManager().CreateGraph("Extra");
        m_Graphs.push_back(handle);
        PlayableGraph& graph = *handle.Resolve();
        animated.clip = CreateAnimationPlayable<AnimationClipPlayable>(graph, m_Clip);
        animated.clip->SetTime(clipTime);
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Extra");
        output->SetSourcePlayable(animated.clip);
        output->SetTarget(animator);
        animated.output = output;
        // The lighter refresh is enough here; the tests pass true where they want to force a new
        // binding.
        animator->Refresh(false);
        return animated;
    }
    Animated AnimateNew(const char* name, double clipTime)
    {
        GameObject* owner = MakeGameObject(name);
        owner->SetActive(true);
        return Animate(Add<AnimatorComponent>(owner), clipTime);
    }
    void Step(double seconds) { FrameStepper(m_Clock, *m_Time).Step(seconds); }
    static void RunBothPasses(AnimatorComponent& animator, bool forced = false)
    {
        // Evaluates and writes in one call, for the outputs of this animator alone.
        ProcessAnimatorOutputs(animator.GetOutputs().GetOutputs(), true, true, forced);
    }

    kolvex::CurveGroupingClipBuilder m_Builder;
    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
    AnimationClip* m_Clip = nullptr;
    AnimatorController* m_Controller = nullptr;
    std::vector<HPlayableGraph> m_Graphs;
};

// The same set-up, but with a handler for "OnAnimatorMove", which also lets a test count how often
// the state machines ran.
class AnimatorMoveReceiverTest : public AnimatorPassTest
{
protected:
    bool WithMoveReceiver() const override { return true; }
};
} // namespace

TEST_F(AnimatorPassTest, EveryAnimatorsClipIsWrittenToItsTransformsWithAndWithoutWorkers)
{
    // Twelve records split into ranges of at least four: several jobs when workers run.
    for (int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
        {
            // The override has to be set before InitJobSystem, which creates the workers.
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        std::vector<Animated> all;
        dynamic_array<AnimationPlayableOutput*> outputs(kMemTempAlloc);
        for (int i = 0; i < 12; ++i)
        {
            // Each animator gets its own clip time, 0.05 to 0.6, so a result written to the wrong
            // animator shows up as a wrong x.
            all.push_back(AnimateNew("Walker", 0.05 * (i + 1)));
            for (AnimationPlayableOutput* output : all.back().animator->GetOutputs().GetOutputs())
                outputs.push_back(output);
        }
        // One call takes the outputs of all twelve animators, as it is the split of a shared list
        // that is under test.
        ProcessAnimatorOutputs(outputs, true, true, false);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(SlideAt(0.05f * float(i + 1)), all[size_t(i)].X(), 1e-4f) << i;
        if (workers > 0)
        {
            // The job system is taken down before the next round starts its own, and -1 ends the
            // override so later tests are not affected.
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
    }
}

TEST_F(AnimatorPassTest, AnOutputBelowFullWeightBlendsTowardTheDefaultsAndAGoneEntryIsSkipped)
{
    Animated animated = Animate(m_Animator, 0.5);
    animated.output->SetWeight(0.5f);
    RunBothPasses(*m_Animator);
    EXPECT_NEAR(0.5f, animated.X(), 1e-4f) << "half of x = 1 over the captured 0";

    animated.output->SetWeight(1.0f);
    RunBothPasses(*m_Animator);
    EXPECT_NEAR(1.0f, animated.X(), 1e-4f);

    // A record whose playable went away between collection and the jobs evaluates the
    // others only.
    std::vector<AnimatorJobRecord> records;
    // Collects without running the jobs, which leaves room to destroy a playable in between. The
    // two entries are the controller's output and the extra one.
    CollectAnimatorRecords(m_Animator->GetOutputs().GetOutputs(), kAnimatorEvaluationPass, false, records);
    ASSERT_EQ(1u, records.size());
    ASSERT_EQ(2u, records[0].entries.size());
    // The record was collected with this playable and still lists it; PrepareRecord has to notice
    // that it is gone and keep just the controller's source.
    animated.clip->GetGraph()->DestroyPlayable(animated.clip->GetHandle());
    m_Animator->PrepareRecord(records[0]);
    EXPECT_EQ(1u, records[0].sources.size());
}

TEST_F(AnimatorPassTest, WithoutAReceiverOnlyRootMotionHandsTheMotionToTheBuiltInComponents)
{
    Animate(m_Animator, 0.5);
    RunBothPasses(*m_Animator);
    // With root motion off and no receiver, nobody is told and the motion counts as not handled.
    EXPECT_EQ(0, s_BuiltinCalls);
    EXPECT_FALSE(m_Animator->IsRootMotionHandled());

    m_Animator->m_ApplyRootMotion = true;
    RunBothPasses(*m_Animator);
    EXPECT_EQ(1, s_BuiltinCalls);
    EXPECT_TRUE(m_Animator->IsRootMotionHandled());
}

TEST_F(AnimatorMoveReceiverTest, OnAnimatorMoveTakesTheRootMotionOverEvenWithRootMotionOff)
{
    for (bool applyRootMotion : {false, true})
    {
        SCOPED_TRACE(applyRootMotion);
        s_MoveCalls = 0;
        s_BuiltinCalls = 0;
        m_Animator->m_ApplyRootMotion = applyRootMotion;
        // Animate runs in the first round only. A second call would add another child "B" and a
        // third output, and the passes would no longer match the first round.
        if (m_Animator->GetOutputs().GetOutputs().size() < 2)
            Animate(m_Animator, 0.5);
        RunBothPasses(*m_Animator);
        EXPECT_EQ(1, s_MoveCalls);
        EXPECT_EQ(0, s_BuiltinCalls) << "the built-in receivers are left out";
        EXPECT_TRUE(m_Animator->IsRootMotionHandled());
    }
}

TEST_F(AnimatorMoveReceiverTest, CullingDecidesWhetherTheStateMachinesRunAndThePoseIsWritten)
{
    // No renderer below either animator: both count as invisible.
    Animated writeCulled = AnimateNew("WriteCulled", 0.5);
    writeCulled.animator->m_CullingMode = kCullingCullUpdateTransforms;
    // The culling mode was written to the field directly, so the animator has to be refreshed to
    // take it up.
    writeCulled.animator->Refresh(false);
    RunBothPasses(*writeCulled.animator);
    // The move message doubles as a probe: it is sent when the evaluation runs, so its count tells
    // whether the state machines advanced even though no transform changed.
    EXPECT_EQ(1, s_MoveCalls) << "the state machines advance";
    EXPECT_EQ(0.0f, writeCulled.X()) << "but nothing is written";

    s_MoveCalls = 0;
    Animated allCulled = AnimateNew("AllCulled", 0.5);
    allCulled.animator->m_CullingMode = kCullingCullCompletely;
    allCulled.animator->Refresh(false);
    RunBothPasses(*allCulled.animator);
    EXPECT_EQ(1, s_MoveCalls) << "its first evaluation runs the state machines once";
    // The first evaluation is over, so complete culling now applies and the count stays at 1.
    RunBothPasses(*allCulled.animator);
    EXPECT_EQ(1, s_MoveCalls) << "then nothing runs";
    EXPECT_EQ(0.0f, allCulled.X());

    // Becoming visible catches up at once with both passes.
    allCulled.animator->SetVisible(true);
    EXPECT_EQ(2, s_MoveCalls);
    EXPECT_NEAR(1.0f, allCulled.X(), 1e-4f);
}

TEST_F(AnimatorPassTest, TheSkinJobWarnsOfMisalignedOutputAndWritesIdentityWithoutAPose)
{
    Animate(m_Animator, 0.5);
    // Room for two matrices plus 16 spare bytes for the shifted case. With the buffer aligned to
    // 16, offset 0 gives aligned output and offset 4 does not.
    alignas(16) unsigned char storage[sizeof(Matrix4x4f) * 2 + 16];
    struct Case
    {
        size_t offset;
        const char* message;
    };
    // The default description the animator made has no skeleton: no pose to take.
    for (const Case& test : {Case{0, nullptr}, Case{4, "Skin matrices must be 16-byte aligned"}})
    {
        SCOPED_TRACE(test.offset);
        // Filled with a pattern that is no identity matrix, so the checks below prove that the job
        // wrote each element.
        std::memset(storage, 0x7F, sizeof(storage));
        Matrix4x4f* output = reinterpret_cast<Matrix4x4f*>(storage + test.offset);
        const uint16_t bones[2] = {0, 0};
        AnimatorSkinJob job;
        job.animator = m_Animator;
        job.skeletonIndices = bones;
        job.matrixCount = 2;
        job.output = output;
        LogCapture log;
        RunAnimatorSkinJob(&job, kolvex::xform(), *m_Animator);
        EXPECT_EQ(1, log.Count("no animated pose. thread failure."));
        // In the aligned case there is no text to look for, so both sides collapse to 0.
        EXPECT_EQ(test.message != nullptr ? 1 : 0, test.message != nullptr ? log.Count(test.message) : 0);
        for (int i = 0; i < 2; ++i)
        {
            float written[16];
            // Copied out before reading, because at offset 4 the floats may not be read through an
            // aligned matrix.
            std::memcpy(written, storage + test.offset + size_t(i) * sizeof(Matrix4x4f), sizeof(written));
            // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix: those are 1 and the
            // others 0.
            for (int e = 0; e < 16; ++e)
                EXPECT_EQ(e % 5 == 0 ? 1.0f : 0.0f, written[e]) << i << " " << e;
        }
    }
}

TEST_F(AnimatorPassTest, TheSkinningServiceFindsTheAnimatorAboveAMesh)
{
    ISkinnedMeshAnimation& service = GetAnimatorSkinningService();
    // The mesh is a child of the animator's object, so the service has to search upwards; the
    // loose object below has no animator above it.
    GameObject* mesh = MakeGameObject("Mesh", TransformOf(m_Object));
    EXPECT_EQ(m_Animator, service.FindAnimator(*mesh));
    EXPECT_EQ(m_Object, service.GetAnimatorGameObject(m_Animator));
    GameObject* loose = MakeGameObject("Loose");
    EXPECT_EQ(nullptr, service.FindAnimator(*loose));
    uint16_t index = 0;
    // Without a skeleton there is nothing to map a bone to, so the answer is false whatever the
    // hash.
    EXPECT_FALSE(service.MapSkeletonIndex(m_Animator, 1234u, index)) << "no skeleton";
}

TEST_F(AnimatorPassTest, ARecordingPreparesTheRecorderSoEveryEvaluationRecordsAFrame)
{
    Animate(m_Animator, 0.5);
    EXPECT_EQ(-1, m_Animator->GetRecorder().GetCapacity()) << "nothing records before a recording starts";
    m_Animator->StartRecording(3);
    LogCapture log;
    for (int frame = 0; frame < 5; ++frame)
        RunBothPasses(*m_Animator);
    EXPECT_FALSE(log.Contains("Could not record Animator. Frame allocation has failed."));
    const kolvex::AvatarPlayback& recorder = m_Animator->GetRecorder();
    // With three slots, frames 0 to 4 land in slots 0, 1, 2, 0 and 1. The oldest frame kept is
    // number 2 in slot 2, the newest number 4 in slot 1.
    EXPECT_EQ(2, recorder.GetFirstFrameIndex()) << "a ring of three after five frames";
    EXPECT_EQ(1, recorder.GetLastFrameIndex());
    const float step = m_Time->GetDeltaTime();
    ASSERT_GT(step, 0.0f);
    EXPECT_NEAR(4 * step, recorder.GetLastFrameTime(), 1e-5f) << "frames one step apart from time 0";

    // A negative speed walks the recorded frames back, one step per pass.
    m_Animator->SetSpeed(-1.0f);
    // Recording has set the recorder mode, so the negative speed was accepted. Each pass now takes
    // one step off the playback time, from 4 to 3, 2 and then 1, while the frames kept end at 2.
    RunBothPasses(*m_Animator);
    EXPECT_NEAR(3 * step, m_Animator->GetPlaybackTime(), 1e-5f);
    RunBothPasses(*m_Animator);
    EXPECT_NEAR(2 * step, m_Animator->GetPlaybackTime(), 1e-5f);
    RunBothPasses(*m_Animator);
    EXPECT_NEAR(step, m_Animator->GetPlaybackTime(), 1e-5f) << "the time asked for, older than every frame kept";
    EXPECT_EQ(2, recorder.GetCurrentFrameIndex()) << "the oldest frame kept plays";

    // Leaves the recorder mode, which also brings the speed of -1 back to 0.
    m_Animator->StopPlayback();
    EXPECT_EQ(0, m_Animator->GetRecorderMode());
}

namespace
{
// Filled by the dispatcher below, which is a plain function. The event name is copied into a
// string, so the entry does not depend on the event staying alive.
std::vector<std::pair<std::string, Object*>> s_FiredEvents;

void RecordFiredEvent(const AnimationEvent& event, Object* receiver, void*, void*)
{
    s_FiredEvents.emplace_back(event.functionName.c_str(), receiver);
}
} // namespace

TEST_F(AnimatorPassTest, EventsTheClipsCrossedFireOnTheMainThreadAlsoForAnAnimatorThatOnlyAdvances)
{
    AnimationEvent step;
    step.time = 0.25f;
    step.functionName = "Step";
    // Added to the clip before an animator binds it, so that HasAnimationEvents is true after
    // Refresh.
    m_Clip->m_Events.push_back(step);
    // Puts the previous dispatcher back when the test ends, also when a failed ASSERT returns
    // early. It reads the installed one on construction and so has to be created before the next
    // call.
    struct Restore
    {
        AnimationEventDispatcher installed = GetAnimationEventDispatcher();
        ~Restore() { SetAnimationEventDispatcher(installed); }
    } restore;
    SetAnimationEventDispatcher(&RecordFiredEvent);
    // The second mode writes no transforms while the animator is unseen, yet the event still has
    // to fire, because the clip's time advances.
    for (int32_t culling : {int32_t(kCullingAlwaysAnimate), int32_t(kCullingCullUpdateTransforms)})
    {
        SCOPED_TRACE(culling);
        s_FiredEvents.clear();
        Animated animated = AnimateNew("Stepper", 0.5);
        animated.animator->m_CullingMode = culling;
        animated.animator->Refresh(false);
        ASSERT_TRUE(animated.animator->HasAnimationEvents());
        RunBothPasses(*animated.animator);
        ASSERT_EQ(1u, s_FiredEvents.size()) << "the clip went from 0 to 0.5 over the event at 0.25";
        EXPECT_EQ("Step", s_FiredEvents[0].first);
        EXPECT_EQ(animated.animator, s_FiredEvents[0].second);
    }
}

TEST_F(AnimatorMoveReceiverTest, WatchedRenderersTellTheAnimatorWhenItIsSeen)
{
    Animated animated = AnimateNew("Culled", 0.5);
    GameObject* owner = animated.animator->GetGameObject();
    GameObject* body = MakeGameObject("Body", TransformOf(owner));
    TestRenderer* own = Add<TestRenderer>(owner);
    TestRenderer* below = Add<TestRenderer>(body);
    animated.animator->m_CullingMode = kCullingCullCompletely;
    // Both renderers already exist, one on the animator's object and one on its child, so this
    // refresh finds and watches the two of them.
    animated.animator->Refresh(false);
    ASSERT_EQ(2u, animated.animator->GetWatchedRenderers().size());
    ASSERT_FALSE(animated.animator->IsVisible());
    // Two passes, but the count ends at 1: complete culling lets only the first evaluation through
    // while no renderer is visible.
    RunBothPasses(*animated.animator);
    RunBothPasses(*animated.animator);
    ASSERT_EQ(1, s_MoveCalls) << "culled: only the first evaluation ran";

    below->BecameVisible();
    EXPECT_TRUE(animated.animator->IsVisible());
    EXPECT_EQ(2, s_MoveCalls) << "becoming visible catches up at once";
    EXPECT_NEAR(1.0f, animated.X(), 1e-4f);

    // The animator is visible as long as at least one watched renderer is. The rows build on each
    // other and start with the one below visible, so hiding it in the second row changes nothing
    // while its own still shows.
    const struct
    {
        const char* what;
        TestRenderer* renderer;
        bool shows;
        bool visible;
    } steps[] = {
        {"its own shows too", own, true, true},
        {"the one below hides while its own shows", below, false, true},
        {"the last visible one hides", own, false, false},
        {"the one below shows again", below, true, true},
    };
    for (const auto& step : steps)
    {
        if (step.shows)
            step.renderer->BecameVisible();
        else
            step.renderer->BecameInvisible();
        EXPECT_EQ(step.visible, animated.animator->IsVisible()) << step.what;
    }

    // After the last row only the renderer on this child is visible, so destroying it must drop it
    // from the list and make the animator invisible too.
    DestroyGameObject(body);
    EXPECT_EQ(1u, animated.animator->GetWatchedRenderers().size()) << "a destroyed renderer is no longer watched";
    EXPECT_FALSE(animated.animator->IsVisible()) << "the visible one went";

    // A renderer added later is watched once its game object announces it.
    TestRenderer* added = Add<TestRenderer>(owner);
    // The test sends the message itself; the animator reacts to it by watching the new renderer.
    owner->SendMessageToComponents(GetDidAddComponentMessage(), added);
    EXPECT_EQ(2u, animated.animator->GetWatchedRenderers().size());
    added->BecameVisible();
    EXPECT_TRUE(animated.animator->IsVisible());

    // A deactivated animator watches nothing.
    added->BecameInvisible();
    owner->SetActive(false);
    EXPECT_TRUE(animated.animator->GetWatchedRenderers().empty());
    // The event of a renderer that is no longer watched must not reach the animator.
    own->BecameVisible();
    EXPECT_FALSE(animated.animator->IsVisible());
}

TEST_F(AnimatorPassTest, CulledCompletelyTheFeedingPlayablesPauseUntilTheAnimatorIsSeen)
{
    // The second column is the play state expected while the animator is out of sight; only
    // complete culling pauses the playables that feed it.
    const struct
    {
        int32_t culling;
        int32_t unseen;
    } cases[] = {{kCullingCullCompletely, kPlayStatePaused}, {kCullingCullUpdateTransforms, kPlayStatePlaying}, {kCullingAlwaysAnimate, kPlayStatePlaying}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.culling);
        Animated animated = AnimateNew("Culled", 0.5);
        // Added before Refresh so that it is watched from the start. It is not visible yet, so the
        // first check sees the unseen state without any event.
        TestRenderer* renderer = Add<TestRenderer>(animated.animator->GetGameObject());
        animated.animator->m_CullingMode = c.culling;
        animated.animator->Refresh(false);
        EXPECT_EQ(c.unseen, animated.clip->GetPlayState()) << "as the set-up finds it";
        renderer->BecameVisible();
        EXPECT_EQ(kPlayStatePlaying, animated.clip->GetPlayState());
        renderer->BecameInvisible();
        EXPECT_EQ(c.unseen, animated.clip->GetPlayState());
    }
}

TEST_F(AnimatorPassTest, AnAnimatorInUnscaledTimeStepsWhileTheTimeScaleStandsStill)
{
    // Kept so that the last line of the test can put it back.
    const float scale = m_Time->GetTimeScale();
    m_Time->SetTimeScale(0);
    // With the scale at 0 this step gives a scaled delta time of 0, while unscaled time still
    // moves on by 0.1.
    Step(0.1);
    const struct
    {
        int32_t updateMode;
        bool firstEvaluationLeft;
    } cases[] = {{Animator::kUpdateNormal, true}, {Animator::kUpdateUnscaledTime, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.updateMode);
        Animated animated = AnimateNew("Timed", 0.5);
        animated.animator->m_UpdateMode = c.updateMode;
        animated.animator->Refresh(false);
        ASSERT_TRUE(animated.animator->IsFirstEvaluation());
        RunBothPasses(*animated.animator);
        // The normal mode steps by 0 and so remains in its first evaluation, while the unscaled
        // mode gets 0.1 and leaves it. That makes the flag a way to see which delta time was used.
        EXPECT_EQ(c.firstEvaluationLeft, animated.animator->IsFirstEvaluation()) << "only a step other than 0 ends the first evaluation";
    }
    m_Time->SetTimeScale(scale);
}

TEST_F(AnimatorPassTest, WithoutAHierarchyTheExposedTransformsFollowTheirNodesAndTheSkinUsesThePose)
{
    // Skeleton: 0 the animator, 1 "Hips" one unit up, 2 "Hips/Spine" half a unit above it.
    // The clip moves "Hips" along x; the animator's child "Spine" is exposed (its skinned
    // mesh follows node 2).
    Avatar* avatar = NewAsset<Avatar>("Rig");
    kolvex::memory::ChainedAllocator& blobs = avatar->GetAllocator();
    kolvex::Skeleton* skeleton = kolvex::CreateSkeleton(3, 0, blobs);
    const char* paths[] = {"", "Hips", "Hips/Spine"};
    const char* names[] = {"", "Hips", "Spine"};
    kolvex::SkeletonPose* pose = kolvex::CreateSkeletonPose(*skeleton, blobs);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Nodes are identified by the hash of their full path and the root by 0. The curve path
        // and the mesh's root bone hash below are matched against these ids.
        skeleton->m_ID[i] = i == 0 ? 0 : CRC32::ComputeText(paths[i]);
        // Gives the parents -1, 0 and 1: a single chain with the root at its top.
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
    }
    pose->m_X[1].t = kolvex::float4{0, 1, 0, 0};
    pose->m_X[2].t = kolvex::float4{0, 0.5f, 0, 0};
    kolvex::AvatarConstant* constant = kolvex::CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, kolvex::xform{}, blobs);
    kolvex::AllocateCountedArray(constant->m_SkeletonNameIDArray, 3, blobs);
    // These are hashes of the bare names, not the paths, so node 2 is "Spine" here and
    // "Hips/Spine" in m_ID.
    for (uint32_t i = 0; i < 3; ++i)
        constant->m_SkeletonNameIDArray[i] = i == 0 ? 0 : CRC32::ComputeText(names[i]);
    avatar->SetAvatarConstant(constant, 0);

    AnimationClip* clip = NewAsset<AnimationClip>("Sway");
    AnimationCurveVec3 curve;
    // Both keys keep y at 1, the height of the hips in the pose, as the curve replaces the whole
    // position. At time 0.5 the hips are at (1, 1, 0).
    curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 1, 0)));
    curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(2, 1, 0)));
    clip->AddPositionCurve(curve, core::string("Hips"));
    clip->EnsureMuscleClip();
    m_Controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));

    // A direct child of the animator, although its node sits below "Hips". Its local position must
    // therefore be node 2's position relative to the animator, not relative to the hips.
    GameObject* spine = MakeGameObject("Spine", TransformOf(m_Object));
    spine->SetActive(true);
    Mesh* mesh = NewAsset<Mesh>("Body");
    // Ties the mesh to node 2, which is how its transform becomes one of the exposed ones.
    mesh->SetRootBoneNameHash(CRC32::ComputeText("Hips/Spine"));
    Add<SkinnedMeshRenderer>(spine)->SetMesh(mesh);
    Transform* hero = TransformOf(m_Object);
    // The offset and the scale make local and world results differ, so a mix-up of the two spaces
    // cannot go unnoticed.
    hero->SetPosition(Vector3f(0, 0, 3));
    hero->SetLocalScale(Vector3f(2, 2, 2));

    m_Animator->m_Avatar = avatar;
    // With this off, the pose comes from the avatar's skeleton and not from a child transform per
    // bone; there is no "Hips" object in the scene at all.
    m_Animator->m_HasTransformHierarchy = false;
    m_Animator->m_Controller = m_Controller;
    const HPlayableGraph handle = GetPlayableGraphManager().CreateGraph("Extra");
    m_Graphs.push_back(handle);
    AnimationClipPlayable* playable = CreateAnimationPlayable<AnimationClipPlayable>(*handle.Resolve(), clip);
    playable->SetTime(0.5);
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*handle.Resolve(), "Extra");
    output->SetSourcePlayable(playable);
    output->SetTarget(m_Animator);
    m_Animator->Refresh(false);
    ASSERT_TRUE(m_Animator->IsInitialized());

    RunBothPasses(*m_Animator);
    // Hips at (1, 1, 0) half way, the spine half a unit above it; the animator scales by two.
    const Vector3f local = TransformOf(spine)->GetLocalPosition();
    EXPECT_NEAR(1.0f, local.x, 1e-4f);
    EXPECT_NEAR(1.5f, local.y, 1e-4f);
    EXPECT_NEAR(0.0f, local.z, 1e-4f);
    // World is local times two plus the animator's position: x = 1 * 2 = 2, y = 1.5 * 2 = 3, z = 0
    // * 2 + 3 = 3.
    const Vector3f world = TransformOf(spine)->GetPosition();
    EXPECT_NEAR(2.0f, world.x, 1e-4f);
    EXPECT_NEAR(3.0f, world.y, 1e-4f);
    EXPECT_NEAR(3.0f, world.z, 1e-4f);
    ASSERT_NE(nullptr, m_Animator->GetEvaluationData());
    // The skin job below reads the written pose, so this flag has to be set by the passes first.
    EXPECT_TRUE(m_Animator->GetEvaluationData()->poseWritten);

    // The bone world matrices of the skin come from the written pose.
    alignas(16) Matrix4x4f matrices[2];
    // Indices into the skeleton: the hips and the spine. The matrices come out in this order.
    const uint16_t bones[2] = {1, 2};
    AnimatorSkinJob job;
    job.animator = m_Animator;
    job.skeletonIndices = bones;
    job.matrixCount = 2;
    job.boneWorldMatrices = 1;
    job.output = matrices;
    JobFence fence;
    GetAnimatorSkinningService().ScheduleSkinMatrices(&job, JobFence(), fence);
    // Also the reason the matrices can be read right away, without waiting for the fence.
    ASSERT_FALSE(JobSystemExists()) << "the job runs at once without a job system";
    EXPECT_NEAR(2.0f, matrices[0].GetPosition().x, 1e-4f) << "the hips moved by the clip";
    EXPECT_NEAR(2.0f, matrices[0].GetPosition().y, 1e-4f);
    EXPECT_NEAR(2.0f, matrices[1].GetPosition().x, 1e-4f);
    EXPECT_NEAR(3.0f, matrices[1].GetPosition().y, 1e-4f);
    EXPECT_NEAR(3.0f, matrices[1].GetPosition().z, 1e-4f);
}

TEST_F(AnimatorPassTest, AnAnimatorInTheFixedStepTellsTheSystemsThatFollowAnimatedTransforms)
{
    // A dispatch is created only if none exists yet, and goes away with the test; the reference
    // below must not be used after that.
    std::optional<ScopedTransformDispatches> dispatches;
    if (GetTransformChangeDispatch() == nullptr)
        dispatches.emplace();
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    // The mask has just the animation bit, so the system is told of changes made by an animator.
    TransformChangeSystemHandle bodies = changes.RegisterSystem("AnimatedBodies", 1u << kTransformChangeAnimation);
    Animated animated = Animate(m_Animator, 0.5);
    const TransformAccess access = animated.child->GetTransformAccess();
    // A system hears only of transforms it is interested in, so the animated child is registered
    // by hand.
    changes.SetSystemInterested(*access.hierarchy, access.index, bodies, true);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    const struct
    {
        int32_t updateMode;
        uint32_t told;
    } cases[] = {
        {Animator::kUpdateNormal, 0},
        {Animator::kUpdateAnimatePhysics, 1},
        {Animator::kUpdateUnscaledTime, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.updateMode);
        // Moves the child away from 1, so each round's pass has a change to write.
        animated.child->SetLocalPosition(Vector3f(0, 0, 0));
        // Fetches and discards what is still pending, so that the count below covers this round's
        // pass alone.
        changes.GetChangedTransforms(bodies, changed);
        m_Animator->m_UpdateMode = c.updateMode;
        RunBothPasses(*m_Animator);
        EXPECT_NEAR(1.0f, animated.X(), 1e-4f) << "the clip moved the child";
        changed.clear();
        // Only the fixed-step mode reports the child, although the clip moved it in all three.
        EXPECT_EQ(c.told, changes.GetChangedTransforms(bodies, changed));
    }
    changes.UnregisterSystem(bodies);
}

TEST_F(AnimatorPassTest, TheSceneGetsItsBoundValuesBackBeforeTheAnimatorBindsAgain)
{
    // Each way of binding again, after a frame moved "B" from its bound x = 0 to 1.
    enum class Change
    {
        kRebind,
        kController,
        kOutputPlayables,
    };
    for (Change change : {Change::kRebind, Change::kController, Change::kOutputPlayables})
    {
        SCOPED_TRACE(int(change));
        Animated animated = AnimateNew("Rebound", 0.5);
        AnimatorComponent& animator = *animated.animator;
        // The output plays its clip through a mixer, so that its tree can change.
        PlayableGraph& graph = *animated.clip->GetGraph();
        AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
        // The second input stays unconnected until the last case, which plugs another clip into
        // it.
        mixer->SetInputCount(2);
        ASSERT_TRUE(ConnectPlayables(animated.clip, mixer, 0, 0));
        mixer->SetInputWeight(0, 1.0f);
        // The output was bound with the clip as its source, so the refresh after this line has to
        // pick up the mixer.
        animated.output->SetSourcePlayable(mixer);
        animator.Refresh(false);
        RunBothPasses(animator);
        ASSERT_NEAR(1.0f, animated.X(), 1e-4f);

        if (change == Change::kRebind)
            animator.Refresh(true);
        else if (change == Change::kController)
        {
            AnimatorController* other = NewAsset<AnimatorController>("Other");
            other->m_AnimationClips.push_back(PPtr<AnimationClip>(m_Clip));
            // The other controller lists the same clip but is no override of the first, so this
            // goes through the full rebuild and not through the swap that keeps the states.
            ASSERT_TRUE(animator.SetController(other));
        }
        else
        {
            AnimationClipPlayable* second = CreateAnimationPlayable<AnimationClipPlayable>(graph, m_Clip);
            ASSERT_TRUE(ConnectPlayables(second, mixer, 0, 1));
            // The tree under the output has changed while the animator still has its old binding;
            // this call announces it.
            animated.output->Rebind();
        }
        EXPECT_NEAR(0.0f, animated.X(), 1e-6f) << "back where it was bound";

        // Bound again from there: half the output's weight blends halfway from 0.
        animated.output->SetWeight(0.5f);
        RunBothPasses(animator);
        EXPECT_NEAR(0.5f, animated.X(), 1e-4f);
    }
}

// Disabled and bound again after a frame moved "B" from its bound x = 0 to 1: an animator
// that keeps its controller's state binds with the values it first bound with, so its
// defaults still put "B" back at 0; one that does not takes the scene as it finds it. A
// modified controller forgets the kept values, and the next binding keeps what it finds.
TEST_F(AnimatorPassTest, KeepingTheStateOnDisableBindsAgainWithTheValuesFirstBound)
{
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        Animated animated = AnimateNew("Keeper", 0.5);
        AnimatorComponent& animator = *animated.animator;
        animator.m_KeepAnimatorControllerStateOnDisable = keep;
        animator.Refresh(false);
        // The state that may be kept is that of the controller, so the test needs its playable to
        // exist.
        ASSERT_NE(nullptr, animator.GetControllerPlayable());
        RunBothPasses(animator);
        ASSERT_NEAR(1.0f, animated.X(), 1e-4f);

        // "B" is at 1 when the binding is cleared. The new binding captures either that 1 or the
        // kept 0, and WriteDefaults makes the captured value visible in the transform.
        animator.ClearBindings();
        animator.Rebind();
        animator.WriteDefaults();
        EXPECT_NEAR(keep ? 0.0f : 1.0f, animated.X(), 1e-6f);

        // Second half: the modified controller drops the kept values, so the next binding captures
        // 3. "B" then moves to 5 before one more binding, which with keeping still holds 3 and
        // without it takes 5.
        animated.child->SetLocalPosition(Vector3f(3, 0, 0));
        animator.OnControllerModified();
        animator.Rebind();
        animated.child->SetLocalPosition(Vector3f(5, 0, 0));
        animator.ClearBindings();
        animator.Rebind();
        animator.WriteDefaults();
        EXPECT_NEAR(keep ? 3.0f : 5.0f, animated.X(), 1e-6f) << "bound again from where the modified controller's binding found it";
    }
}

TEST_F(AnimatorPassTest, PlayingBackEvaluatesTheTimeLeftPastTheFramePlayed)
{
    Animate(m_Animator, 0.5);
    m_Animator->m_ApplyRootMotion = true;
    const float step = m_Time->GetDeltaTime();
    ASSERT_GT(step, 0.0f);
    // With 0 as the frame count all five frames stay available: the passes below go back as far as
    // frame 0.
    m_Animator->StartRecording(0);
    // The step is passed explicitly here and below, so the times do not depend on the clock.
    for (int frame = 0; frame < 5; ++frame)
        ProcessAnimatorOutputs(m_Animator->GetOutputs().GetOutputs(), true, true, false, step);
    ASSERT_NEAR(4 * step, m_Animator->GetRecorder().GetLastFrameTime(), 1e-5f);
    ASSERT_NEAR(step, m_Animator->GetEvaluationData()->rootMotion.m_DeltaTime, 1e-6f) << "recording evaluates the step";

    m_Animator->SetSpeed(-1.0f);
    // Each pass counts back from the frame last played, not from the time last asked for. After
    // 2.5 steps played frame 2, going back 0.9 leads to 1.1 and not to 1.6.
    const struct
    {
        float back;      // how far back this pass asks, in steps
        float played;    // the frame played, in steps
        float evaluated; // the time evaluated from it, in steps
    } passes[] = {
        {1.5f, 2.0f, 0.5f},  // from 4 to 2.5: frame 2 and half a step
        {0.9f, 1.0f, 0.1f},  // from 2 to 1.1: frame 1
        {0.25f, 0.0f, 0.75f}, // from 1 to 0.75: frame 0
        {2.0f, 0.0f, -2.0f},  // before the first frame: that frame, the time short of it
    };
    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.back);
        ProcessAnimatorOutputs(m_Animator->GetOutputs().GetOutputs(), true, true, false, pass.back * step);
        EXPECT_NEAR(pass.played * step, m_Animator->GetRecorder().GetCurrentFrameTime(), 1e-5f);
        // The frame and the rest add up to the time asked for, as in 2 + 0.5 = 2.5. In the last
        // row 0 - 2 = -2, so the playback time is not clamped to the first frame.
        EXPECT_NEAR((pass.played + pass.evaluated) * step, m_Animator->GetPlaybackTime(), 1e-5f) << "the playback time is the time asked for";
        EXPECT_NEAR(pass.evaluated * step, m_Animator->GetEvaluationData()->rootMotion.m_DeltaTime, 1e-5f);
        // Asked again with the same delta, the animator has to give the same remainder, since the
        // evaluation must agree with the root motion.
        EXPECT_NEAR(pass.evaluated * step, m_Animator->EvaluationDelta(pass.back * step), 1e-5f) << "the evaluation pass evaluates the same";
    }

    // Playing forward again evaluates the step.
    m_Animator->StopPlayback();
    // StopPlayback has raised the speed of -1 to 0, so it needs to be set again for the animator
    // to move forward.
    m_Animator->SetSpeed(1.0f);
    ProcessAnimatorOutputs(m_Animator->GetOutputs().GetOutputs(), true, true, false, step);
    EXPECT_NEAR(step, m_Animator->GetEvaluationData()->rootMotion.m_DeltaTime, 1e-6f);
}

TEST(AnimatorEvaluationDataTest, OnlyClipsWithEulerCurvesBindEulerIndices)
{
    kolvex::memory::HeapAllocator allocator(kMemAnimation);
    kolvex::ValueArrayCounts counts;
    // Two rotation slots and no others; the maps below therefore have two elements each.
    counts.count[kolvex::kValueRotation] = 2;
    kolvex::SceneBindingSet scene;
    scene.defaults.values = kolvex::CreateValueArray(counts, allocator);

    // The binding set fills every clip's euler map, with -1 where a rotation has no euler curve.
    int16_t none[2] = {-1, -1}, second[2] = {-1, 7}, orders[2] = {-1, 4};
    const struct
    {
        const char* name;
        int16_t* eulerMap;
        std::vector<int32_t> expectedIndices; // empty: no indices and no orders
    } cases[] = {
        {"no euler map", nullptr, {}},
        {"no euler curve", none, {}},
        {"an euler curve on the second rotation", second, {-1, 7}},
    };
    std::vector<kolvex::ClipSetEntry> entries(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        entries[i].eulerMap = cases[i].eulerMap;
        // All clips get the same order map, so whether a record has orders must depend on its
        // euler map alone.
        entries[i].eulerOrderMap = orders;
    }
    kolvex::ClipSet set;
    set.clipCount = uint32_t(entries.size());
    set.entries = entries.data();
    // The clip set and the scene defaults share the same counts, as the per-clip index arrays are
    // sized by the rotation slots.
    set.slotCounts = counts;
    kolvex::ClipBindingSet clips;
    clips.clipSet = &set;

    AnimatorEvaluationData* data = CreateAnimatorEvaluationData(clips, scene, nullptr, allocator);
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(std::size(cases), size_t(data->constant.clipBindingCount));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const kolvex::ClipBindingRecord& record = data->constant.clipBindings[i];
        // A clip without a single euler curve gets null arrays, whether its map is absent or holds
        // only -1.
        if (cases[i].expectedIndices.empty())
        {
            EXPECT_EQ(nullptr, record.eulerCurveIndices) << cases[i].name;
            EXPECT_EQ(nullptr, record.eulerRotationOrders) << cases[i].name;
            continue;
        }
        ASSERT_NE(nullptr, record.eulerCurveIndices) << cases[i].name;
        ASSERT_NE(nullptr, record.eulerRotationOrders) << cases[i].name;
        // The record holds 32-bit indices made from the 16-bit map, and -1 must survive the
        // widening as -1, not as 65535.
        EXPECT_EQ(cases[i].expectedIndices, std::vector<int32_t>(record.eulerCurveIndices, record.eulerCurveIndices + 2)) << cases[i].name;
        EXPECT_EQ(4, int(record.eulerRotationOrders[1])) << cases[i].name;
    }
    // Only the evaluation data and the default values came from the allocator; the clip set and
    // its entries are locals of the test and need no release.
    DestroyAnimatorEvaluationData(data, allocator);
    kolvex::DestroyValueArray(scene.defaults.values, allocator);
}
