/*
 * Tests the animation module's interface object, its start-up and shut-down, and its script-class
 * flags. The fixture installs an animator query that answers from one file-level record, so a test
 * changes what counts as an animator, and what its avatar looks like, by editing that record
 * before calling the interface. The module tests read the engine's global hooks before start-up,
 * while the module runs and after shut-down, to show which ones it installs and removes. Because
 * that state is global, the fixture and the tests put it back before the objects it refers to go
 * away.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/Animation/Module/KolvexAnimation.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Interfaces/TestSkinnedMeshAnimation.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Utilities/CRC32.h"

// Names taken one by one: the module's interface class shares its name with the engine
// core's binding namespace, which a using-directive would make ambiguous in later headers.
using kolvex::AnimatorAvatarInfo;
using kolvex::CleanupAnimationModule;
using kolvex::FlagAnimationScriptClass;
using kolvex::GetGenericBindingRegistry;
using kolvex::InitializeAnimationModule;
using kolvex::IsAnimationModuleInitialized;
using kolvex::Node;
using kolvex::SetAnimatorAvatarQuery;
using kolvex::Skeleton;

namespace
{
// The animator the query answers for, and what it answers.
struct TestAnimator
{
    // Compared by address only, so an object of another class can play the animator.
    Object* object = nullptr;
    AnimatorAvatarInfo info;
};
TestAnimator s_TestAnimator;

// Answers for one object and refuses others, null included while a test animator is set. The
// answer is copied from the record at each call, so a test may change the record between two
// mappings.
bool QueryTestAnimator(Object* animator, AnimatorAvatarInfo& info)
{
    if (animator != s_TestAnimator.object)
        return false;
    info = s_TestAnimator.info;
    return true;
}

// A skeleton whose node i has the identifier i + 1000, node 1 "Hips" and node 2 "Spine".
struct NumberedSkeleton
{
    // Needs at least three nodes, because entries 1 and 2 are overwritten with name hashes. With a
    // count of 8 the identifiers are 1000, the hash of "Hips", the hash of "Spine", then 1003 to
    // 1007.
    explicit NumberedSkeleton(uint32_t count) : nodes(count), ids(count)
    {
        for (uint32_t i = 0; i < count; ++i)
            ids[i] = 1000 + i;
        ids[1] = CRC32::ComputeText("Hips");
        ids[2] = CRC32::ComputeText("Spine");
        skeleton.m_Count = count;
        // The skeleton refers to the vectors' storage instead of holding nodes itself, so the
        // vectors must keep their size and outlive its use.
        skeleton.m_Node.Set(nodes.data());
        skeleton.m_ID.Set(ids.data());
    }
    std::vector<Node> nodes;
    std::vector<uint32_t> ids;
    Skeleton skeleton;
};

// Sets up an animator whose avatar has a skeleton of 8 nodes and no transform hierarchy, the state
// in which bone mapping can succeed. An AnimationClip plays the animator, since the query alone
// decides what counts as one. The module itself is not started here; tests that need it start it.
class KolvexAnimationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterAnimationClipClasses(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Animator = NewObject<AnimationClip>();
        // Resets the whole record first, so that a null name or a changed flag left by an earlier
        // test does not carry over.
        s_TestAnimator = TestAnimator();
        s_TestAnimator.object = m_Animator;
        s_TestAnimator.info.skeleton = &m_Skeleton.skeleton;
        s_TestAnimator.info.avatarName = "Hero";
        s_TestAnimator.info.avatarInstanceID = 4242;
        SetAnimatorAvatarQuery(&QueryTestAnimator);
    }
    void TearDown() override
    {
        // The query goes first, because its record points to the skeleton in this fixture and to
        // the object destroyed below. The module is stopped here as well, which does nothing when
        // a test has already stopped it or never started it.
        SetAnimatorAvatarQuery(nullptr);
        CleanupAnimationModule();
        Object::DestroyPersistentAware(m_Animator);
        ObjectModelTest::TearDown();
    }
    Object* m_Animator = nullptr;
    NumberedSkeleton m_Skeleton{8};
    kolvex::KolvexAnimation m_Animation;
};
} // namespace

TEST_F(KolvexAnimationTest, BonesMapToSkeletonNodesUntilTheFirstUnknownOne)
{
    const uint32_t hips = CRC32::ComputeText("Hips"), spine = CRC32::ComputeText("Spine");
    // The order differs from the skeleton's on purpose: "Spine" is node 2 and "Hips" node 1, so
    // the expected output is 2, 1. The hash 77 belongs to no node.
    const uint32_t bones[3] = {spine, hips, 77};
    int16_t output[3] = {9, 9, 9};
    {
        LogCapture log;
        EXPECT_TRUE(m_Animation.MapBonesToSkeleton(m_Animator, bones, 0, output)) << "no bones map";
        EXPECT_TRUE(m_Animation.MapBonesToSkeleton(m_Animator, bones, 2, output));
        EXPECT_EQ(2, output[0]);
        EXPECT_EQ(1, output[1]);
        EXPECT_EQ(0u, log.Records().size());
    }
    {
        LogCapture log;
        EXPECT_FALSE(m_Animation.MapBonesToSkeleton(m_Animator, bones, 3, output));
        EXPECT_EQ(-1, output[2]);
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar is generated in optimized mode, or if the Avatar "
                  "is valid for the attached SkinnedMeshRenderer.",
                  log.Records()[0].message);
        EXPECT_EQ(kLogTypeError, log.Records()[0].type);
        EXPECT_EQ(4242, log.Records()[0].instanceID);
    }
    {
        // The instance ID in the record stays 4242, so the 0 expected below shows that the error
        // names no object when the avatar has no name.
        s_TestAnimator.info.avatarName = nullptr;
        LogCapture log;
        EXPECT_FALSE(m_Animation.MapBonesToSkeleton(m_Animator, bones, 3, output));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_NE(std::string::npos, log.Records()[0].message.find("Avatar(NULL)"));
        EXPECT_EQ(0, log.Records()[0].instanceID);
    }
}

// Covers the preconditions checked apart from the bones. Each case passes a bone count of 0, which
// succeeds for a suitable animator, so a false result can only come from the animator's state.
TEST_F(KolvexAnimationTest, MappingNeedsAnAnimatorWithoutTransformsAndWithASkeleton)
{
    const uint32_t bones[1] = {CRC32::ComputeText("Hips")};
    int16_t output[1] = {9};
    LogCapture log;
    struct Case
    {
        bool hierarchy;
        bool skeleton;
        bool animator;
        const char* why;
    } cases[] = {
        {true, true, true, "an animator with its transforms"},
        {false, false, true, "no skeleton"},
        {false, true, false, "an object that is no animator"},
    };
    for (const Case& c : cases)
    {
        s_TestAnimator.info.hasTransformHierarchy = c.hierarchy;
        s_TestAnimator.info.skeleton = c.skeleton ? &m_Skeleton.skeleton : nullptr;
        // The third case passes null, which the query refuses although the record still offers a
        // skeleton.
        EXPECT_FALSE(m_Animation.MapBonesToSkeleton(c.animator ? m_Animator : nullptr, bones, 0, output)) << c.why;
    }
    EXPECT_EQ(0u, log.Records().size()) << "these fail silently";
}

TEST_F(KolvexAnimationTest, NodesBeyondTheSixteenBitOutputCountAsMissing)
{
    // Node indices run to 39999 here, past 32767, the largest value an int16_t holds.
    NumberedSkeleton large(40000);
    s_TestAnimator.info.skeleton = &large.skeleton;
    // The identifiers select nodes 32767 and 35000. The first just fits; the second, cut to 16
    // bits, would read as 35000 - 65536 = -30536, so it has to be reported as -1 instead.
    const uint32_t bones[2] = {1000 + 32767, 1000 + 35000};
    int16_t output[2] = {0, 0};
    LogCapture log;
    EXPECT_FALSE(m_Animation.MapBonesToSkeleton(m_Animator, bones, 2, output));
    EXPECT_EQ(32767, output[0]);
    EXPECT_EQ(-1, output[1]) << "never a wrapped index";
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(KolvexAnimationTest, PropertyEvaluatorsAreMadeForClipsOnly)
{
    ScriptRuntime::InitializeDomain("Kolvex Animation Tests");
    ScriptRuntime::ClassBuilder builder("Animation.Module.Tests.dll", "Game", "Gauge");
    // The field's name has to match the curve's attribute "level" below, as that is how the
    // evaluator finds what to write.
    builder.AddField("level", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Single")));
    ScriptRuntime::Ref<ScriptRuntime::Object> gauge(ScriptRuntime::AllocateObject(builder));
    AnimationClip* clip = NewObject<AnimationClip>();
    AnimationCurve curve;
    // One key of value 0.5 at time 0, so evaluating at time 0 needs no interpolation and the
    // result can be compared exactly.
    curve.AddKey(Keyframe(0, 0.5f));
    clip->AddFloatCurve(curve, core::string(), nullptr, core::string("level"), 0);

    IAnimatedPropertyEvaluator* evaluator = m_Animation.CreatePropertyEvaluator(clip, gauge.Get());
    ASSERT_NE(nullptr, evaluator);
    evaluator->Evaluate(gauge.Get(), 0.0f);
    float level = 0;
    // Reads the field straight from the object's memory at the offset its metadata gives, so the
    // check does not depend on the evaluator's own way of reaching it.
    std::memcpy(&level, reinterpret_cast<const char*>(gauge.Get()) + ScriptRuntime::FindField(builder, "level")->offset, sizeof(float));
    EXPECT_EQ(0.5f, level);
    m_Animation.DestroyPropertyEvaluator(&evaluator);
    EXPECT_EQ(nullptr, evaluator);
    // The first destroy set the pointer to null, so this repeats the call on a null evaluator, and
    // the next line passes no pointer at all. Both must do nothing.
    m_Animation.DestroyPropertyEvaluator(&evaluator);
    m_Animation.DestroyPropertyEvaluator(nullptr);

    EXPECT_EQ(nullptr, m_Animation.CreatePropertyEvaluator(nullptr, gauge.Get()));
    Object::DestroyPersistentAware(clip);
    // The reference is dropped while the script runtime still exists; left to the end of the
    // scope, it would be released after Shutdown.
    gauge = nullptr;
    ScriptRuntime::Shutdown();
}

TEST_F(KolvexAnimationTest, StartUpInstallsTheModuleOnceAndShutDownOnlyAfterIt)
{
    CleanupAnimationModule();
    EXPECT_FALSE(IsAnimationModuleInitialized());
    EXPECT_EQ(nullptr, GetAnimationInterface()) << "a shut-down without start-up does nothing";

    InitializeAnimationModule();
    IAnimationServices* services = GetAnimationServices();
    ASSERT_NE(nullptr, services);
    EXPECT_NE(nullptr, GetMuscleClipBuilder()) << "clips compile their curves from now on";
    // Remembers the builder so that the second start-up can be shown to keep the installed one,
    // not replace it.
    MuscleClipBuilder* builder = GetMuscleClipBuilder();
    InitializeAnimationModule();
    EXPECT_EQ(services, GetAnimationServices()) << "a second start-up does nothing";
    EXPECT_EQ(builder, GetMuscleClipBuilder());

    // Property bindings registered through the engine core reach the registry.
    struct NullBinding final : ::KolvexAnimation::IGenericBinding
    {
        // The test compares only this handler's address, so the overrides return neutral values.
        float GetFloatValue(const ::KolvexAnimation::BoundCurveRecord&) const override { return 0; }
        void SetFloatValue(const ::KolvexAnimation::BoundCurveRecord&, float) const override {}
        void SetObjectReferenceValue(const ::KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
        int32_t GetObjectReferenceValue(const ::KolvexAnimation::BoundCurveRecord&) const override { return 0; }
        bool GenerateBinding(const char*, bool, ::KolvexAnimation::BoundCurveRecord&) const override { return false; }
        const TypeRecord* GetBoundValue(Object*, const ::KolvexAnimation::BoundCurveRecord&, int32_t&) const override { return nullptr; }
        core::string GetSerializedPropertyName(const ::KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
        core::string GetAttributeName(const ::KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
    } binding;
    ::KolvexAnimation::RegisterPropertyBinding(AnimationClip::GetTypeStatic(), 12, &binding);
    EXPECT_EQ(&binding, GetGenericBindingRegistry().GetHandler(12));
    // A null handler withdraws the binding at that index.
    services->RegisterPropertyBinding(AnimationClip::GetTypeStatic(), 12, nullptr);
    EXPECT_EQ(nullptr, GetGenericBindingRegistry().GetHandler(12));
    // Left registered on purpose, so that shut-down has a binding to drop. The handler is a local
    // object, and a registry that kept it would hold a dangling pointer after this test.
    services->RegisterPropertyBinding(AnimationClip::GetTypeStatic(), 13, &binding);

    CleanupAnimationModule();
    EXPECT_EQ(nullptr, GetGenericBindingRegistry().GetHandler(13)) << "a binding its module never withdrew is not kept past shut-down";
    EXPECT_EQ(nullptr, GetAnimationInterface());
    EXPECT_EQ(nullptr, GetMuscleClipBuilder());
    ::KolvexAnimation::RegisterPropertyBinding(AnimationClip::GetTypeStatic(), 12, &binding);
    EXPECT_EQ(nullptr, GetGenericBindingRegistry().GetHandler(12)) << "registrations go nowhere once the module stopped";
    // A repeated shut-down must do nothing, as in the first lines of this test.
    CleanupAnimationModule();
}

TEST_F(KolvexAnimationTest, TheRunningModuleServesSkinnedMeshesThroughTheAnimatorsSkinning)
{
    TestSkinnedMeshAnimation skinning;
    SetAnimatorSkinning(&skinning);
    // Clears the renderers' hook, so that whatever is found after start-up was installed by the
    // module.
    SetSkinnedMeshAnimation(nullptr);

    InitializeAnimationModule();
    EXPECT_EQ(&skinning, GetSkinnedMeshAnimation()) << "start-up installs the animator's skin-matrix job as the renderers' hook";
    CleanupAnimationModule();
    EXPECT_EQ(nullptr, GetSkinnedMeshAnimation()) << "shut-down removes it";

    // Installed by hand this time, so shut-down may remove the hook only if the module had been
    // started.
    SetSkinnedMeshAnimation(&skinning);
    CleanupAnimationModule();
    EXPECT_EQ(&skinning, GetSkinnedMeshAnimation()) << "a shut-down without start-up leaves the hook alone";
    // Both hooks point to a local object and must be cleared before it goes out of scope.
    SetSkinnedMeshAnimation(nullptr);
    SetAnimatorSkinning(nullptr);
}

TEST_F(KolvexAnimationTest, TheRunningModuleDeliversClipEventsToScripts)
{
    // Starts from no dispatcher, so the one found below can only come from start-up.
    SetAnimationEventDispatcher(nullptr);
    InitializeAnimationModule();
    EXPECT_NE(nullptr, GetAnimationEventDispatcher());
    CleanupAnimationModule();
    EXPECT_EQ(nullptr, GetAnimationEventDispatcher());
}

// Checks the two flags independently: each combination of deriving and carrying the attribute
// appears once. "Land" reaches StateMachineBehaviour through an intermediate class, so looking at
// the direct parent alone would not pass, and "Plain" carries an attribute of another class, so
// having some attribute is not enough.
TEST_F(KolvexAnimationTest, ScriptClassesAreFlaggedAsStateMachineBehavioursAndShared)
{
    ScriptRuntime::InitializeDomain("Kolvex Animation Flag Tests");
    ScriptRuntime::Class* behaviour = ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "NuvroEngine", "StateMachineBehaviour");
    ScriptRuntime::Class* shared = ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "NuvroEngine", "SharedBetweenAnimatorsAttribute");
    ScriptRuntime::Class* other = ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "OtherAttribute");
    struct Case
    {
        ScriptRuntime::Class* klass;
        bool stateMachine;
        bool sharedFlag;
    } cases[] = {
        {ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "Jump").Parent(behaviour), true, false},
        {ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "Land").Parent(ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "Base").Parent(behaviour)).Attribute(shared), true, true},
        {ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "Plain").Attribute(other), false, false},
        {ScriptRuntime::ClassBuilder("Animation.Module.Tests.dll", "Game", "Marked").Attribute(shared), false, true},
    };
    for (const Case& c : cases)
    {
        NovaScriptCache cache;
        cache.klass = c.klass;
        // Preset to the opposite of the expected value, so the check fails unless the function
        // writes the flag in both directions, false included.
        cache.isStateMachineBehaviour = !c.stateMachine;
        FlagAnimationScriptClass(cache);
        EXPECT_EQ(c.stateMachine, cache.isStateMachineBehaviour) << c.klass->name;
        EXPECT_EQ(c.sharedFlag, cache.sharedBetweenAnimators) << c.klass->name;
    }
    ScriptRuntime::Shutdown();
}
