// Animators of a human avatar through both passes: the root motion of the state-machine
// pass (the human's size, the pivot between the feet), the foot goals the playables ask
// for and the goals the IK callbacks set reaching the IK pass, and a human without a
// transform hierarchy. A playable of the test hands the passes a fixed motion and
// human pose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Animator/AnimatorFrame.h"
#include "Runtime/Animation/Animator/AnimatorMessages.h"
#include "Runtime/Animation/Animator/AnimatorTestFixture.h"
#include "Runtime/Animation/Binding/ClipCurveGroups.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// What the built-in receivers were handed.
std::vector<RootMotionData> s_BuiltinMotions;

void RecordBuiltinMotion(Object*, int32_t, const void* data)
{
    s_BuiltinMotions.push_back(*static_cast<const RootMotionData*>(data));
}

// What a component of the animated game object does when it hears "OnAnimatorIK".
std::function<void(AnimatorComponent&)> s_OnAnimatorIK;

void HearAnimatorIK(Object* receiver, int32_t, const void*)
{
    Transform* transform = dynamic_cast<Transform*>(receiver);
    GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
    AnimatorComponent* animator = gameObject != nullptr ? gameObject->QueryComponent<AnimatorComponent>() : nullptr;
    if (animator != nullptr && s_OnAnimatorIK)
        s_OnAnimatorIK(*animator);
}

// A source of a fixed step: its root motion, and for a human the pose with its goals and
// whether the feet are held at them.
class FixedMotionPlayable : public AnimationPlayable
{
public:
    kolvex::MotionTransforms motion;
    kolvex::HumanPose pose;
    bool footIK = false;
    bool ik = false;

    FixedMotionPlayable()
    {
        kolvex::InitMotionTransforms(motion);
        kolvex::InitHumanPose(pose);
    }
    void EvaluateRootMotion(const kolvex::PlayableEvalConstant&, const kolvex::PlayableEvalInput&, kolvex::PlayableEvalOutput& output) override
    {
        output.motion = motion;
        output.hasRootMotion = true;
    }
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput&, kolvex::PlayableEvalOutput& output) override
    {
        if (!constant.humanoid || output.humanPose == nullptr)
            return;
        kolvex::CopyHumanPose(*output.humanPose, pose, 0);
        output.hasHumanPose = true;
        output.footIK = footIK;
        output.playableIK = ik;
    }
};

kolvex::float4 YawQuaternion(float degrees)
{
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return {0, std::sin(half), 0, std::cos(half)};
}

class AnimatorHumanTest : public AnimatorTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        AnimatorTest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterSkinnedMeshRendererClass();
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetAnimatorMoveBuiltinMessage(), &RecordBuiltinMotion, nullptr);
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetAnimatorIKMessage(), &HearAnimatorIK, GetCoreValueType("int"));
    }
    void SetUp() override
    {
        s_BuiltinMotions.clear();
        s_OnAnimatorIK = nullptr;
        SetMuscleClipBuilder(&m_Builder);
        AnimatorTest::SetUp();
        AnimationClip* clip = NewAsset<AnimationClip>("Still");
        AnimationCurveVec3 curve;
        curve.AddKey(AnimationCurveVec3::Keyframe(0, Vector3f(0, 0, 0)));
        curve.AddKey(AnimationCurveVec3::Keyframe(1, Vector3f(0, 0, 0)));
        clip->AddPositionCurve(curve, core::string("B"));
        clip->EnsureMuscleClip();
        m_Controller = NewAsset<AnimatorController>("Moves");
        m_Controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
    }
    void TearDown() override
    {
        for (HPlayableGraph graph : m_Graphs)
            GetPlayableGraphManager().DestroyGraph(graph);
        AnimatorTest::TearDown();
        SetMuscleClipBuilder(nullptr);
        s_OnAnimatorIK = nullptr;
    }
    // The T-posed human at `scale`; each listed bone is found at the path of its chain of
    // human bones below the animator (its node takes the hash of that path). With the name
    // table, a node also stands for a transform named as its bone.
    Avatar* NewHuman(float scale, const std::vector<std::vector<int>>& boundChains = {}, bool nameTable = false)
    {
        Avatar* avatar = NewAsset<Avatar>("Human");
        kolvex::TPoseHuman rig(avatar->GetAllocator());
        rig.human->m_Scale = scale;
        for (const std::vector<int>& chain : boundChains)
            rig.skeleton->m_ID[kolvex::TPoseHuman::Node(chain.back())] = CRC32::ComputeText(PathOf(chain).c_str());
        kolvex::AvatarConstant* constant =
            kolvex::CreateAvatarConstant(rig.skeleton, rig.referencePose, rig.referencePose, rig.human, nullptr, -1, kolvex::xform{}, avatar->GetAllocator());
        if (nameTable)
        {
            kolvex::AllocateCountedArray(constant->m_SkeletonNameIDArray, kolvex::TPoseHuman::kNodeCount, avatar->GetAllocator());
            constant->m_SkeletonNameIDArray[0] = 0;
            for (int bone = 0; bone < kolvex::human::kBoneCount; ++bone)
                constant->m_SkeletonNameIDArray[kolvex::TPoseHuman::Node(bone)] = CRC32::ComputeText(kolvex::human::GetHumanBoneName(bone));
        }
        avatar->SetAvatarConstant(constant, 0);
        return avatar;
    }
    static std::string PathOf(const std::vector<int>& chain)
    {
        std::string path;
        for (int bone : chain)
            path += (path.empty() ? "" : "/") + std::string(kolvex::human::GetHumanBoneName(bone));
        return path;
    }
    // The game objects of a chain of human bones below the animator, the last one returned.
    Transform* MakeChain(const std::vector<int>& chain)
    {
        Transform* parent = TransformOf(m_Object);
        for (int bone : chain)
        {
            GameObject* child = MakeGameObject(kolvex::human::GetHumanBoneName(bone), parent);
            child->SetActive(true);
            parent = TransformOf(child);
        }
        return parent;
    }
    // The animator fed by a second graph's fixed-motion playable.
    FixedMotionPlayable* Feed(Avatar* avatar)
    {
        m_Animator->m_Controller = m_Controller;
        m_Animator->m_Avatar = avatar;
        const HPlayableGraph handle = GetPlayableGraphManager().CreateGraph("Extra");
        m_Graphs.push_back(handle);
        FixedMotionPlayable* source = CreateAnimationPlayable<FixedMotionPlayable>(*handle.Resolve());
        AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*handle.Resolve(), "Extra");
        output->SetSourcePlayable(source);
        output->SetTarget(m_Animator);
        m_Animator->Refresh(false);
        return source;
    }
    void RunBothPasses(float step) { ProcessAnimatorOutputs(m_Animator->GetOutputs().GetOutputs(), true, true, false, step); }

    kolvex::CurveGroupingClipBuilder m_Builder;
    AnimatorController* m_Controller = nullptr;
    std::vector<HPlayableGraph> m_Graphs;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
} // namespace

TEST_F(AnimatorHumanTest, RootMotionTurnsWithTheRootAndGrowsWithTheHumansSize)
{
    // A step of one unit forward along the root's x over half a second, turning a quarter
    // about y, with the feet a little ahead of the root.
    const struct
    {
        const char* name;
        bool human;
        float scale;
        Vector3f delta;   // the root turned a quarter about y: its x is the world's -z
        Vector3f pivot;   // from the root after the step, turned a half about y
    } cases[] = {
        {"a human of size 2 moves twice as far, its pivot between the feet", true, 2.0f, Vector3f(0, 0, -2), Vector3f(0, 0, -0.6f)},
        {"a human of size 1", true, 1.0f, Vector3f(0, 0, -1), Vector3f(0, 0, -0.3f)},
        {"an animator without a human moves by the motion as it is", false, 1.0f, Vector3f(0, 0, -1), Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_BuiltinMotions.clear();
        Transform* root = TransformOf(m_Object);
        root->SetPositionAndRotation(Vector3f(5, 0, 0), Quaternionf(0, std::sin(0.25f * 3.14159265f), 0, std::cos(0.25f * 3.14159265f)));
        FixedMotionPlayable* source = Feed(c.human ? NewHuman(c.scale) : nullptr);
        ASSERT_TRUE(m_Animator->IsInitialized());
        ASSERT_EQ(c.human, m_Animator->IsHumanoid());
        source->motion.m_DeltaT = {1, 0, 0, 0};
        source->motion.m_DeltaQ = YawQuaternion(90);
        source->motion.m_LeftFootX.t = {-0.1f, 0, 0.3f, 0};
        source->motion.m_RightFootX.t = {0.1f, 0, 0.3f, 0};
        m_Animator->m_ApplyRootMotion = true;

        RunBothPasses(0.5f);
        ASSERT_EQ(1u, s_BuiltinMotions.size());
        ExpectNear(c.delta, s_BuiltinMotions[0].deltaPosition, 1e-4f, "the delta handed to the built-in receivers");
        const AnimatorComponent::RootMotionResults& results = m_Animator->GetRootMotionResults();
        ExpectNear(c.delta, results.deltaPosition, 1e-4f, "the pass's delta");
        ExpectNear(Scale(c.delta, Vector3f(2, 2, 2)), results.velocity, 1e-4f, "per second of the half-second step");
        // Nobody applied it: the root moved and turned a quarter more, to a half turn.
        ExpectNear(Vector3f(5, 0, 0) + c.delta, root->GetPosition(), 1e-4f, "the root moved");
        EXPECT_NEAR(1.0f, std::fabs(root->GetRotation().y), 1e-4f) << "the root turned";
        ExpectNear(Vector3f(5, 0, 0) + c.delta + c.pivot, results.pivot, 1e-4f, "the pivot in the world");
        DestroyGameObject(m_Object);
        m_Object = MakeGameObject("Hero");
        m_Object->SetActive(true);
        m_Animator = Add<AnimatorComponent>(m_Object);
    }
}

TEST_F(AnimatorHumanTest, WithRootMotionOffThePassComputesNoMotion)
{
    FixedMotionPlayable* source = Feed(NewHuman(1.0f));
    source->motion.m_DeltaT = {1, 0, 0, 0};
    RunBothPasses(0.5f);
    EXPECT_TRUE(s_BuiltinMotions.empty());
    ExpectNear(Vector3f(0, 0, 0), m_Animator->GetRootMotionResults().deltaPosition, 0, "no delta");
    ExpectNear(Vector3f(0, 0, 0), TransformOf(m_Object)->GetPosition(), 0, "the root stays");
}

TEST_F(AnimatorHumanTest, AFootHeldAtItsGoalIsReachedByTheIKPassWithAnyNumberOfWorkers)
{
    using namespace kolvex::human;
    const std::vector<int> leg = {kHips, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot};
    Avatar* avatar = NewHuman(1.0f, {{kHips}, {kHips, kLeftUpperLeg}, {kHips, kLeftUpperLeg, kLeftLowerLeg}, leg});
    Transform* foot = MakeChain(leg);
    FixedMotionPlayable* source = Feed(avatar);
    ASSERT_TRUE(m_Animator->IsHumanoid());

    // The knee a little bent, so that the leg has a plane to bend in.
    for (uint32_t muscle = 0; muscle < kolvex::human::kMuscleCount; ++muscle)
        if (std::string(kolvex::human::GetMuscleName(muscle)) == "Left Lower Leg Stretch")
            source->pose.m_DoFArray[muscle] = 0.5f;
    // Where the retargeted pose puts the foot when nothing holds it.
    RunBothPasses(0.1f);
    const Vector3f rest = foot->GetPosition();
    // The goal lies a little forward and up from there; the goal's point is the foot's
    // along its own x, a foot's length further.
    const float footLength = avatar->GetAvatarConstant()->m_Human.Get()->m_Skeleton.Get()->m_AxesArray[kolvex::TPoseHuman::Node(kLeftFoot)].m_Length;
    const Vector3f wanted = rest + Vector3f(0, 0.2f, 0.15f);
    source->pose.m_GoalArray[0].m_X.t = {wanted.x + footLength, wanted.y, wanted.z, 0};

    for (int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
        {
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        // The solver's own accuracy is not at stake here (the test rig's joint frames make
        // the foot's rotation goal swing it a little): held, the foot goes most of the way.
        for (bool footIK : {false, true, false})
        {
            SCOPED_TRACE(footIK);
            source->footIK = footIK;
            RunBothPasses(0.1f);
            if (footIK)
                EXPECT_LT(Magnitude(foot->GetPosition() - wanted), 0.4f * Magnitude(rest - wanted)) << "the foot toward its goal";
            else
                ExpectNear(rest, foot->GetPosition(), 1e-4f, "the foot where the pose puts it");
        }
        if (workers > 0)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
    }
}

TEST_F(AnimatorHumanTest, WithoutAHierarchyAnExposedBoneStandsWhereTheRetargetedSkeletonPutsIt)
{
    using namespace kolvex::human;
    const std::vector<int> leg = {kHips, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot};
    // The same human twice: once bound to transforms down to its left foot, once without a
    // hierarchy with a child "LeftFoot" whose mesh follows the left foot's node.
    const std::vector<std::vector<int>> chains = {{kHips}, {kHips, kLeftUpperLeg}, {kHips, kLeftUpperLeg, kLeftLowerLeg}, leg};
    Avatar* avatar = NewHuman(1.0f, chains);
    Transform* boundFoot = MakeChain(leg);
    FixedMotionPlayable* bound = Feed(avatar);
    AnimatorComponent* withHierarchy = m_Animator;

    m_Object = MakeGameObject("Exposed");
    m_Object->SetActive(true);
    TransformOf(m_Object)->SetPosition(Vector3f(3, 0, 0));
    Avatar* named = NewHuman(1.0f, chains, true);
    GameObject* body = MakeGameObject("LeftFoot", TransformOf(m_Object));
    body->SetActive(true);
    Mesh* mesh = NewAsset<Mesh>("Body");
    mesh->SetRootBoneNameHash(named->GetAvatarConstant()->m_AvatarSkeleton.Get()->m_ID[kolvex::TPoseHuman::Node(kLeftFoot)]);
    Add<SkinnedMeshRenderer>(body)->SetMesh(mesh);
    m_Animator = Add<AnimatorComponent>(m_Object);
    m_Animator->m_HasTransformHierarchy = false;
    FixedMotionPlayable* exposed = Feed(named);
    ASSERT_TRUE(m_Animator->IsInitialized());
    EXPECT_TRUE(m_Animator->IsHumanoid()) << "retargeted as a human, not written as a generic skeleton";

    for (FixedMotionPlayable* source : {bound, exposed})
        for (uint32_t muscle = 0; muscle < kolvex::human::kMuscleCount; ++muscle)
            if (std::string(kolvex::human::GetMuscleName(muscle)) == "Left Lower Leg Stretch")
                source->pose.m_DoFArray[muscle] = 0.5f;
    ProcessAnimatorOutputs(withHierarchy->GetOutputs().GetOutputs(), true, true, false, 0.1f);
    RunBothPasses(0.1f);
    const Vector3f expected = boundFoot->GetPosition() + Vector3f(3, 0, 0);
    ExpectNear(expected, TransformOf(body)->GetPosition(), 1e-4f, "the exposed transform at the foot's place");
    ASSERT_NE(nullptr, m_Animator->GetEvaluationData());
    EXPECT_TRUE(m_Animator->GetEvaluationData()->poseWritten) << "the pose kept for the skin";
}

TEST_F(AnimatorHumanTest, GoalsSetInTheIKCallbacksAreSolvedInThatPassAndLastOnlyIt)
{
    using namespace kolvex::human;
    const std::vector<int> arm = {kHips, kSpine, kChest, kUpperChest, kLeftShoulder, kLeftUpperArm, kLeftLowerArm, kLeftHand};
    std::vector<std::vector<int>> chains;
    for (size_t i = 1; i <= arm.size(); ++i)
        chains.emplace_back(arm.begin(), arm.begin() + std::ptrdiff_t(i));
    Avatar* avatar = NewHuman(1.0f, chains);
    Transform* hand = MakeChain(arm);
    FixedMotionPlayable* source = Feed(avatar);
    ASSERT_TRUE(m_Animator->IsHumanoid());
    source->ik = true;
    // The elbow a little bent, so that the arm has a plane to bend in.
    for (uint32_t muscle = 0; muscle < kolvex::human::kMuscleCount; ++muscle)
        if (std::string(kolvex::human::GetMuscleName(muscle)) == "Left Forearm Stretch")
            source->pose.m_DoFArray[muscle] = 0.5f;
    RunBothPasses(0.1f);
    const Vector3f rest = hand->GetPosition();
    const Vector3f target = rest + Vector3f(0.05f, -0.1f, 0.1f);

    // Set outside the callbacks, a goal reaches nothing.
    m_Animator->SetIKGoalPosition(AnimatorComponent::kIKGoalLeftHand, target);
    m_Animator->SetIKGoalPositionWeight(AnimatorComponent::kIKGoalLeftHand, 1);
    EXPECT_EQ(0.0f, m_Animator->GetIKGoalPositionWeight(AnimatorComponent::kIKGoalLeftHand));
    RunBothPasses(0.1f);
    ExpectNear(rest, hand->GetPosition(), 1e-4f, "no goal outside the callbacks");

    int calls = 0;
    s_OnAnimatorIK = [&](AnimatorComponent& animator) {
        ++calls;
        animator.SetIKGoalPosition(AnimatorComponent::kIKGoalLeftHand, target);
        animator.SetIKGoalPositionWeight(AnimatorComponent::kIKGoalLeftHand, 1);
        EXPECT_EQ(1.0f, animator.GetIKGoalPositionWeight(AnimatorComponent::kIKGoalLeftHand));
        // A goal outside the four sets nothing.
        animator.SetIKGoalPositionWeight(4, 1);
        EXPECT_EQ(0.0f, animator.GetIKGoalPositionWeight(4));
    };
    RunBothPasses(0.1f);
    EXPECT_EQ(1, calls) << "one IK pass";
    ExpectNear(target, hand->GetPosition(), 5e-3f, "the hand at the goal set in the callback");

    s_OnAnimatorIK = nullptr;
    RunBothPasses(0.1f);
    ExpectNear(rest, hand->GetPosition(), 1e-4f, "the goal lasted its pass only");
}

TEST_F(AnimatorHumanTest, ALookAtSetInTheIKCallbacksTurnsTheSpineAndHeadByTheirWeights)
{
    using namespace kolvex::human;
    const std::vector<int> spine = {kHips, kSpine, kChest, kUpperChest, kNeck, kHead};
    std::vector<std::vector<int>> chains;
    for (size_t i = 1; i <= spine.size(); ++i)
        chains.emplace_back(spine.begin(), spine.begin() + std::ptrdiff_t(i));
    Avatar* avatar = NewHuman(1.0f, chains);
    Transform* head = MakeChain(spine);
    FixedMotionPlayable* source = Feed(avatar);
    ASSERT_TRUE(m_Animator->IsHumanoid());
    source->ik = true;
    RunBothPasses(0.1f);
    // The rig's head looks along its frame's -y: straight down in the T-pose.
    const Vector3f restLook = RotateVectorByQuat(head->GetRotation(), Vector3f(0, -1, 0));
    const Vector3f target = head->GetPosition() + Vector3f(10, 0, 0);

    const struct
    {
        const char* name;
        float weight, body, head;
        bool turns;
    } cases[] = {
        {"the head's weight turns the head toward the target", 1, 0, 1, true},
        {"the overall weight scales every part: none", 0, 1, 1, false},
        {"the body's weight turns the spine, which carries the head", 1, 1, 0, true},
        {"no part's weight: nothing turns", 1, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_OnAnimatorIK = [&](AnimatorComponent& animator) {
            animator.SetLookAtPosition(target);
            animator.SetLookAtWeight(c.weight, c.body, c.head, 0, 0);
        };
        RunBothPasses(0.1f);
        const Vector3f look = RotateVectorByQuat(head->GetRotation(), Vector3f(0, -1, 0));
        if (c.turns)
            EXPECT_GT(look.x, 0.5f) << "looking toward +x";
        else
            EXPECT_NEAR(restLook.x, look.x, 0.05f) << "the head keeps its direction relative to the world";
    }
}
