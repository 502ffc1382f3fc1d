/*
 * Tests how an avatar and clip bindings are tied to a small scene, and how values are written back
 * through the resulting tables. Two helper classes build a clip binding set and an avatar that
 * name transforms by path hash, so a binding, a skeleton node and a scene object meet when their
 * paths agree. The fixture supplies an animator with children B and D, and C below B. Tests pose
 * the scene before they build a table, because defaults and poses are captured during the build.
 * TearDown releases the tables kept in the fixture and then expects no live allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Binding/SceneWrite.h"
#include "Runtime/Animation/Binding/ScriptBehaviourTestSupport.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
// A hand-made clip binding set: transform bindings (the first `varying` of them varying,
// the rest constant with the given values), float bindings, and the value layout a clip
// set would give them (floats, then transforms by kind).
class TestClipBindings
{
public:
    // The path runs from the animator's child down, and "" names the animator itself. Inside
    // TestClipBindings this name hides the engine's Transform.
    struct Transform
    {
        const char* path;
        uint32_t kind;
    };

    // `constants` holds the components of the bindings from index `varying` on, back to back.
    // m_Set only points into the vectors, m_Layout and m_ClipSet, so a copy of this object would
    // still refer to the first one's storage; use it in place.
    TestClipBindings(std::vector<Transform> transforms, uint32_t varying, std::vector<float> constants, std::vector<GenericBinding> floats = {})
        : m_Floats(std::move(floats)), m_Constants(std::move(constants))
    {
        for (const Transform& t : transforms)
            m_Transforms.push_back(TransformBinding{CRC32::ComputeText(t.path), t.kind});
        AllocateCountedArray(m_Layout.m_ValueArray, uint32_t(m_Floats.size() + m_Transforms.size()), m_Heap);
        uint32_t element = 0;
        for (size_t i = 0; i < m_Floats.size(); ++i)
            m_Layout.m_ValueArray[element++] = animation::ValueConstant{m_Floats[i].attribute, animation::kFloatType, uint32_t(i)};
        uint32_t perKind[3] = {};
        for (const TransformBinding& t : m_Transforms)
        {
            // The result indexes perKind, so the kind must be one of the TransformBindingKind
            // values; another one would give -1. Slots are counted separately per kind: position,
            // position, rotation, scale, scale get 0, 1, 0, 0, 1. Euler bindings take rotation
            // slots and are laid out as quaternions.
            const int kind = TransformBindingValueKind(t.attribute);
            const uint32_t type = kind == kValuePosition ? animation::kPositionType : kind == kValueRotation ? animation::kQuaternionType : animation::kScaleType;
            m_Layout.m_ValueArray[element++] = animation::ValueConstant{t.path, type, perKind[kind]++};
        }
        m_ClipSet.valueConstant = &m_Layout;
        // The pointers are taken only now that m_Transforms has stopped growing, since a
        // reallocation would leave them dangling.
        m_Set.transformBindingCount = uint32_t(m_Transforms.size());
        m_Set.transformBindings = m_Transforms.data();
        m_Set.varyingTransformCount = varying;
        // Counts floats, not bindings: two constant positions and one Euler rotation give 9.
        m_Set.constantValueCount = uint32_t(m_Constants.size());
        m_Set.constantValues = m_Constants.data();
        m_Set.floatBindingCount = uint32_t(m_Floats.size());
        m_Set.floatBindings = m_Floats.data();
        m_Set.clipSet = &m_ClipSet;
    }
    // The array came from m_Heap and goes back to it here, while that member is still alive.
    ~TestClipBindings() { DeallocateCountedArray(m_Layout.m_ValueArray, m_Heap); }

    const ClipBindingSet& Get() const { return m_Set; }
    // The untrimmed count, against which the trimming test measures what a built set kept.
    uint32_t ValueCount() const { return m_Layout.m_ValueArray.size(); }

private:
    memory::HeapAllocator m_Heap{kMemAnimation};
    std::vector<TransformBinding> m_Transforms;
    std::vector<GenericBinding> m_Floats;
    std::vector<float> m_Constants;
    animation::ValueArrayConstant m_Layout;
    ClipSet m_ClipSet;
    ClipBindingSet m_Set;
};

// An avatar whose skeleton nodes carry the given path hashes, node i's parent given (or
// -1), optionally human with the given human-to-avatar node map.
class TestAvatar
{
public:
    // Parents are node indices, and a parent comes before its children in the lists passed here.
    // `humanNodes` alone decides whether the avatar is human: an empty list leaves the human
    // record null.
    TestAvatar(std::vector<const char*> paths, std::vector<int32_t> parents, std::vector<int32_t> humanNodes = {})
    {
        Skeleton* skeleton = CreateSkeleton(uint32_t(paths.size()), 0, m_Memory);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Memory);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            skeleton->m_ID[i] = paths[i][0] == 0 ? 0 : CRC32::ComputeText(paths[i]);
            skeleton->m_Node[i].m_ParentId = parents[i];
            // Puts node i at (i, 0, 0), so the x of a default taken from the avatar pose tells
            // which node it came from.
            pose->m_X[i].t = float4{float(i), 0, 0, 0};
        }
        Human* human = nullptr;
        if (!humanNodes.empty())
        {
            human = NewRecord<Human>(m_Memory);
            InitHuman(*human);
            Skeleton* humanSkeleton = CreateSkeleton(uint32_t(humanNodes.size()), 0, m_Memory);
            // Human node i repeats the ID of avatar node humanNodes[i]: with {2}, the single human
            // bone carries the hash of the avatar's third path.
            for (size_t i = 0; i < humanNodes.size(); ++i)
                humanSkeleton->m_ID[i] = skeleton->m_ID[humanNodes[i]];
            human->m_Skeleton.Set(humanSkeleton);
        }
        m_Avatar = CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, xform{}, m_Memory);
        // The name table lists the skeleton's node IDs.
        AllocateCountedArray(m_Avatar->m_SkeletonNameIDArray, skeleton->m_Count, m_Memory);
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            m_Avatar->m_SkeletonNameIDArray[i] = skeleton->m_ID[i];
    }
    const AvatarConstant& Get() const { return *m_Avatar; }

private:
    memory::ChainedAllocator m_Memory;
    AvatarConstant* m_Avatar = nullptr;
};

// m_Scene and m_Skeleton belong to the fixture once a test assigns them. A table held in a local
// must be destroyed by the test itself, or the live count in TearDown is not 0.
class SceneBindingTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        m_Animator = MakeGameObject("Animator");
        // Creation order fixes the order of the animator's children as B, D. The path test depends
        // on it: a child it adds later has index 2.
        m_B = MakeGameObject("B", TransformOf(m_Animator));
        m_C = MakeGameObject("C", TransformOf(m_B));
        m_D = MakeGameObject("D", TransformOf(m_Animator));
    }
    void TearDown() override
    {
        // Tests may leave either pointer null, so both destroy functions must accept null.
        DestroySceneBindingSet(m_Scene, m_Allocator);
        DestroySkeletonTransformBinding(m_Skeleton, m_Allocator);
        ScriptBehaviourTest::TearDown();
        EXPECT_EQ(0, m_Allocator.m_Live);
    }
    Transform& Root() { return *TransformOf(m_Animator); }

    GameObject* m_Animator = nullptr;
    GameObject* m_B = nullptr;
    GameObject* m_C = nullptr;
    GameObject* m_D = nullptr;
    test_support::FailingAllocator m_Allocator{1 << 30};
    SceneBindingSet* m_Scene = nullptr;
    SkeletonTransformBinding* m_Skeleton = nullptr;
};

// Has no nodes and no human, so no path finds a skeleton node and no transform binding is withheld
// as a human bone. It is built on first use and shared by later callers.
const TestAvatar& NoAvatar()
{
    static const TestAvatar avatar({}, {});
    return avatar;
}
} // namespace

// The walk is depth first, so C comes before D and the second B comes last. Node order here
// differs from walk order: D is fourth in the walk but node 1, and B, which the avatar does not
// list, reports -1.
TEST_F(SceneBindingTest, PathsHashFromTheAnimatorDownAndFindTheirSkeletonNodes)
{
    MakeGameObject("B", &Root()); // a second child of the same name
    const TestAvatar avatar({"", "D", "B/C"}, {-1, 0, 0});
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(Root(), CRC32::Start(), entries, &avatar.Get(), SkeletonNodeLookup::kNodeID);

    const struct
    {
        uint32_t hash;
        Transform* transform;
        int32_t node;
    } expected[] = {
        {0, &Root(), 0},
        {CRC32::ComputeText("B"), TransformOf(m_B), -1},
        {CRC32::ComputeText("B/C"), TransformOf(m_C), 2},
        {CRC32::ComputeText("D"), TransformOf(m_D), 1},
        {CRC32::ComputeText("B"), Root().GetChild(2), -1},
    };
    ASSERT_EQ(std::size(expected), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(expected[i].hash, entries[i].pathHash) << i;
        EXPECT_EQ(expected[i].transform, entries[i].transform) << i;
        EXPECT_EQ(expected[i].node, entries[i].skeletonNode) << i;
    }

    // Of two paths with one hash, the first in walk order is bound.
    TestClipBindings bindings({{"B", kTransformPosition}}, 1, {});
    m_Scene = BuildSceneBindingSetWithHierarchy(bindings.Get(), Root(), NoAvatar().Get(), false, m_Allocator);
    ASSERT_NE(nullptr, m_Scene);
    EXPECT_EQ(TransformOf(m_B), m_Scene->transformBindings[0].target);
}

// Constants that the scene already holds need no writing. Records end after the last constant that
// differs, while the value layout is cut only if no constant differs.
TEST_F(SceneBindingTest, ConstantBindingsAreTrimmedOnlyWhenEveryOneMatchesTheScene)
{
    TransformOf(m_B)->SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(m_C)->SetLocalPosition(Vector3f(4, 5, 6));
    TransformOf(m_D)->SetLocalRotation(Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    // Used with `varying` 1: the root scale varies and the other three are constants of 3 floats
    // each. {1, 2, 3, 4, 5, 6, 90, 0, 0} gives B (1, 2, 3), B/C (4, 5, 6) and D 90 degrees about
    // x, which is the rotation set on D above.
    const std::vector<TestClipBindings::Transform> threeConstants = {{"", kTransformScale}, {"B", kTransformPosition}, {"B/C", kTransformPosition}, {"D", kTransformEulerRotation}};
    // With 5.5 as B/C's y, the second constant differs and D's matches: 1 varying plus 2 constants
    // leave 3 records, yet all 4 values stay. 1.5708 is compared as degrees, so D differs and all
    // 4 records stay. E has no transform, so its 9s count as no difference. Without constants,
    // `trimmed` is true although nothing is dropped.
    const struct Case
    {
        const char* name;
        std::vector<TestClipBindings::Transform> transforms;
        uint32_t varying;
        std::vector<float> constants;
        bool allowTrimming;
        uint32_t keptBindings;
        bool trimmed;
        bool allValues;
    } cases[] = {
        {"all equal", threeConstants, 1, {1, 2, 3, 4, 5, 6, 90, 0, 0}, true, 1, true, false},
        {"within the tolerance", threeConstants, 1, {1.000004f, 2, 3, 4, 5, 6, 90, 0, 0}, true, 1, true, false},
        {"the second of three differs", threeConstants, 1, {1, 2, 3, 4, 5.5f, 6, 90, 0, 0}, true, 3, false, true},
        {"an Euler constant in radians differs", threeConstants, 1, {1, 2, 3, 4, 5, 6, 1.5708f, 0, 0}, true, 4, false, true},
        {"trimming not allowed", threeConstants, 1, {1, 2, 3, 4, 5, 6, 90, 0, 0}, false, 4, false, true},
        {"no constants", {{"B", kTransformPosition}}, 1, {}, true, 1, true, true},
        {"an unbound constant never counts", {{"B", kTransformPosition}, {"E", kTransformPosition}}, 1, {9, 9, 9}, true, 1, true, false},
    };
    for (const Case& c : cases)
    {
        TestClipBindings bindings(c.transforms, c.varying, c.constants);
        SceneBindingSet* set = BuildSceneBindingSetWithHierarchy(bindings.Get(), Root(), NoAvatar().Get(), c.allowTrimming, m_Allocator);
        ASSERT_NE(nullptr, set) << c.name;
        EXPECT_EQ(c.keptBindings, set->transformBindingCount) << c.name;
        EXPECT_EQ(c.trimmed, set->constantsTrimmed) << c.name;
        // Trimming removes one value per constant binding, not per float: 4 transforms with 1
        // varying leave 4 - 3 = 1.
        const uint32_t expectedValues = c.allValues ? bindings.ValueCount() : bindings.ValueCount() - uint32_t(c.transforms.size() - c.varying);
        EXPECT_EQ(expectedValues, set->defaults.constant->m_ValueArray.size()) << c.name;
        // The stored values must shrink together with the layout that describes them.
        EXPECT_EQ(expectedValues, set->defaults.values->counts.Total()) << c.name;
        DestroySceneBindingSet(set, m_Allocator);
    }
}

TEST_F(SceneBindingTest, TheSetRecordsTheRootAndCapturesTheSceneAsDefaults)
{
    NovaBehaviour* mover = AddMover(m_B);
    ASSERT_TRUE(mover->HasLiveInstance());
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    GenericBinding speed = registry.CreateGenericBinding(core::string("B"), NovaBehaviour::GetTypeStatic(), 0, core::string("speed"), false);
    GenericBinding missing = registry.CreateGenericBinding(core::string("Nowhere"), NovaBehaviour::GetTypeStatic(), 0, core::string("speed"), false);
    BoundCurve speedRecord;
    // The field is set before the build, so 7.5 is a scene value that the set has to capture by
    // itself.
    registry.Bind(speed, *TransformOf(m_B), speedRecord);
    registry.SetFloat(speedRecord, 7.5f);

    Root().SetLocalPosition(Vector3f(1, 0, 0));
    TransformOf(m_B)->SetLocalPosition(Vector3f(0, 2, 0));
    const Quaternionf turn(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    TransformOf(m_C)->SetLocalRotation(turn);
    TransformOf(m_D)->SetLocalScale(Vector3f(3, 3, 3));
    // Slots by kind: B's position 0, the root's position 1, C's rotation 0, D's scale 0, the
    // root's scale 1. `varying` covers all five, so there is no constant to drop even though
    // trimming is allowed.
    TestClipBindings bindings({{"B", kTransformPosition}, {"", kTransformPosition}, {"B/C", kTransformRotation}, {"D", kTransformScale}, {"", kTransformScale}}, 5, {},
                              {speed, missing});
    const TestAvatar avatar({"", "B", "B/C"}, {-1, 0, 1});
    m_Scene = BuildSceneBindingSetWithHierarchy(bindings.Get(), Root(), avatar.Get(), true, m_Allocator);
    ASSERT_NE(nullptr, m_Scene);

    // Root indices are slots within their kind, not binding indices: the root scale is the fifth
    // binding but the second scale, hence 1. Without a root rotation binding the index stays -1.
    EXPECT_EQ(1, m_Scene->rootPositionIndex);
    EXPECT_EQ(-1, m_Scene->rootRotationIndex);
    EXPECT_EQ(1, m_Scene->rootScaleIndex);
    const ValueArray& defaults = *m_Scene->defaults.values;
    EXPECT_EQ((float4{0, 2, 0, 0}), defaults.positions[0]);
    EXPECT_EQ((float4{1, 0, 0, 0}), defaults.positions[1]);
    // Read back from the transform instead of reusing `turn`, so the exact comparison does not
    // depend on how the transform stores a rotation.
    const Quaternionf stored = TransformOf(m_C)->GetLocalRotation();
    EXPECT_EQ((float4{stored.x, stored.y, stored.z, stored.w}), defaults.rotations[0]);
    EXPECT_EQ((float4{3, 3, 3, 0}), defaults.scales[0]);
    EXPECT_EQ(7.5f, defaults.floats[0]);
    EXPECT_EQ(0.0f, defaults.floats[1]) << "an unfound binding keeps the default";
    EXPECT_EQ(mover, m_Scene->floatBindings[0].target);
    EXPECT_EQ(nullptr, m_Scene->floatBindings[1].target);

    // Node slots: node 0 (the animator) has position slot 1 and scale slot 1, node 1 (B)
    // position slot 0, node 2 (B/C) rotation slot 0.
    const int32_t expectedSlots[] = {1, -1, 1, 0, -1, -1, -1, 0, -1};
    // D's scale holds slot 0, but D is no node of this avatar, so 0 does not appear in the scale
    // column of any node.
    ASSERT_EQ(3u, m_Scene->defaults.nodeCount);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expectedSlots[i], m_Scene->defaults.nodeSlots[i]) << i;
}

// A human bone's record stays in the list with a null target instead of being removed. That keeps
// later slots in place: D's position is still slot 2, after the root's 0 and B/C's 1.
TEST_F(SceneBindingTest, HumanBonesAreDrivenByThePoseNotByTransformBindings)
{
    // Node 1 (B) and node 2 (B/C) are human bones; the animator's own node is not bound
    // out even when the human skeleton names it.
    const TestAvatar avatar({"", "B", "B/C", "D"}, {-1, 0, 1, 0}, {0, 1, 2});
    TestClipBindings bindings({{"", kTransformPosition}, {"B", kTransformRotation}, {"B/C", kTransformPosition}, {"D", kTransformPosition}}, 4, {});
    m_Scene = BuildSceneBindingSetWithHierarchy(bindings.Get(), Root(), avatar.Get(), false, m_Allocator);
    ASSERT_NE(nullptr, m_Scene);
    EXPECT_EQ(&Root(), m_Scene->transformBindings[0].target);
    EXPECT_EQ(nullptr, m_Scene->transformBindings[1].target);
    EXPECT_EQ(nullptr, m_Scene->transformBindings[2].target);
    EXPECT_EQ(TransformOf(m_D), m_Scene->transformBindings[3].target);
}

// Binding follows the parents up from the first human bone: node 2, then 1, then 0. D is neither a
// human bone nor on that chain, so its entry is null.
TEST_F(SceneBindingTest, TheSkeletonBindsHumanBonesAndTheChainAboveTheFirst)
{
    TransformOf(m_B)->SetLocalPosition(Vector3f(0, 1, 0));
    TransformOf(m_C)->SetLocalPosition(Vector3f(0, 0, 2));
    // Nodes: 0 the animator, 1 B, 2 B/C, 3 D. The human skeleton's first bone is node 2.
    const TestAvatar avatar({"", "B", "B/C", "D"}, {-1, 0, 1, 0}, {2});
    m_Skeleton = BindSkeletonToTransforms(Root(), avatar.Get(), m_Allocator);
    ASSERT_NE(nullptr, m_Skeleton);
    ASSERT_EQ(4u, m_Skeleton->nodeCount);
    // The ID is that of the game object, not of its transform.
    EXPECT_EQ(m_Animator->GetInstanceID(), m_Skeleton->rootObjectID);
    Transform* const expected[] = {&Root(), TransformOf(m_B), TransformOf(m_C), nullptr};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], m_Skeleton->nodeTransforms[i]) << i;
    // The pose comes from the scene and not from the avatar, whose own pose has node 1 at (1, 0,
    // 0).
    EXPECT_EQ((float4{0, 1, 0, 0}), m_Skeleton->pose->m_X[1].t);
    EXPECT_EQ((float4{0, 0, 2, 0}), m_Skeleton->pose->m_X[2].t);
    EXPECT_EQ((float4{0, 0, 0, 0}), m_Skeleton->pose->m_X[3].t) << "an unbound node keeps the identity";
    EXPECT_EQ((float4{1, 1, 1, 1}), m_Skeleton->pose->m_X[2].s);

    // Without human indices no node is bound, but the pose is still there.
    const TestAvatar generic({"", "B"}, {-1, 0});
    // Kept in a local because m_Skeleton still holds the first binding, so it has to be destroyed
    // by hand.
    SkeletonTransformBinding* none = BindSkeletonToTransforms(Root(), generic.Get(), m_Allocator);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none->nodeTransforms[0]);
    EXPECT_EQ(nullptr, none->nodeTransforms[1]);
    DestroySkeletonTransformBinding(none, m_Allocator);

    // An avatar without a skeleton binds nothing and has no pose.
    SkeletonTransformBinding* empty = BindSkeletonToTransforms(Root(), NoAvatar().Get(), m_Allocator);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->nodeCount);
    EXPECT_EQ(nullptr, empty->pose);
    DestroySkeletonTransformBinding(empty, m_Allocator);
}

// Destroying an object clears it from both tables, and the writers pass over the null entries
// without shifting the values of the others.
TEST_F(SceneBindingTest, ADestroyedTargetIsNulledAndSkippedByWriting)
{
    const TestAvatar avatar({"", "B", "B/C"}, {-1, 0, 1}, {1, 2});
    m_Skeleton = BindSkeletonToTransforms(Root(), avatar.Get(), m_Allocator);
    TestClipBindings bindings({{"B/C", kTransformPosition}, {"D", kTransformPosition}}, 2, {});
    // Built with the avatar that has no human: with the other one, B/C is a human bone and its
    // record would have no target from the start.
    m_Scene = BuildSceneBindingSetWithHierarchy(bindings.Get(), Root(), NoAvatar().Get(), false, m_Allocator);
    ASSERT_NE(nullptr, m_Skeleton);
    ASSERT_NE(nullptr, m_Scene);
    ASSERT_EQ(TransformOf(m_C), m_Scene->transformBindings[0].target);
    ASSERT_EQ(TransformOf(m_C), m_Skeleton->nodeTransforms[2]);

    // m_C must not be used after this call, so the checks below reach its entries by index.
    DestroyGameObject(m_C);
    EXPECT_EQ(nullptr, m_Scene->transformBindings[0].target);
    EXPECT_EQ(nullptr, m_Skeleton->nodeTransforms[2]);
    EXPECT_EQ(TransformOf(m_B), m_Skeleton->nodeTransforms[1]);

    ValueArray& values = *m_Scene->defaults.values;
    // Slot 0 belongs to the destroyed C and slot 1 to D. D must receive (1, 2, 3) and not (5, 5,
    // 5), because a record without a target still uses up its slot.
    values.positions[0] = float4{5, 5, 5, 0};
    values.positions[1] = float4{1, 2, 3, 0};
    EXPECT_TRUE(WriteTransformBindings(*m_Scene, values, nullptr, 0));
    EXPECT_EQ(Vector3f(1, 2, 3), TransformOf(m_D)->GetLocalPosition());
    m_Skeleton->pose->m_X[2].t = float4{9, 9, 9, 0};
    m_Skeleton->pose->m_X[1].t = float4{0, 4, 0, 0};
    // Starts at node 1, because node 0 is the animator, bound as the parent of the first human
    // bone, and this write must leave it alone.
    EXPECT_TRUE(WriteSkeletonPose(*m_Skeleton, *m_Skeleton->pose, 1, 0));
    EXPECT_EQ(Vector3f(0, 4, 0), TransformOf(m_B)->GetLocalPosition());
}

TEST_F(SceneBindingTest, WithoutAHierarchyTheAvatarPoseGivesDefaultsAndScaleFlagsFollowTheSkeleton)
{
    NovaBehaviour* mover = AddMover(m_B);
    GenericBindingRegistry& registry = GetGenericBindingRegistry();
    GenericBinding speed = registry.CreateGenericBinding(core::string("B"), NovaBehaviour::GetTypeStatic(), 0, core::string("speed"), false);
    // Nodes: 0 the animator, 1 B, 2 B/C (a human bone), 3 D; node i's pose position is (i, 0, 0).
    const TestAvatar avatar({"", "B", "B/C", "D"}, {-1, 0, 1, 0}, {2});
    // The fields are transform, own node and followed node. The last entry follows node 3 without
    // having a node itself, so it gets flag 0 although D's other entry gets 1.
    ExposedTransform exposed[] = {{TransformOf(m_B), 1, 1}, {TransformOf(m_D), 3, 3}, {TransformOf(m_C), 2, 2}, {TransformOf(m_D), -1, 3}};
    // Filled by hand with a local array, so it must not go to DestroySkeletonTransformBinding.
    SkeletonTransformBinding skeleton;
    skeleton.exposedCount = 4;
    skeleton.exposed = exposed;

    const struct Case
    {
        const char* name;
        float constant;
        bool trimmed;
    } cases[] = {
        {"the constant equals the pose", 2, true},
        {"the constant differs from the pose", 2.5f, false},
    };
    for (const Case& c : cases)
    {
        // Position slots are B 0, D 1 and B/C 2; scale slots are the root 0 and B 1. Only B/C is
        // constant: (2, 0, 0) equals node 2's pose and is trimmed, while (2.5, 0, 0) is kept.
        TestClipBindings bindings({{"B", kTransformPosition}, {"", kTransformScale}, {"D", kTransformPosition}, {"B", kTransformScale}, {"B/C", kTransformPosition}},
                                  4, {c.constant, 0, 0}, {speed});
        SceneBindingSet* set = BuildSceneBindingSetWithoutHierarchy(bindings.Get(), Root(), avatar.Get(), skeleton, true, m_Allocator);
        ASSERT_NE(nullptr, set) << c.name;
        EXPECT_EQ(0u, set->transformBindingCount) << c.name << ": transforms are evaluated into the pose";
        EXPECT_EQ(c.trimmed, set->constantsTrimmed) << c.name;
        EXPECT_EQ(-1, set->rootPositionIndex) << c.name;
        EXPECT_EQ(0, set->rootScaleIndex) << c.name;
        const ValueArray& defaults = *set->defaults.values;
        EXPECT_EQ((float4{1, 0, 0, 0}), defaults.positions[0]) << c.name;
        EXPECT_EQ((float4{3, 0, 0, 0}), defaults.positions[1]) << c.name;
        // Position slot 2 exists only if the constant was kept. Its default is still the pose's 2,
        // not the clip's 2.5.
        if (!c.trimmed)
        {
            EXPECT_EQ((float4{2, 0, 0, 0}), defaults.positions[2]) << c.name;
        }
        // The fourth component is 1 because this scale comes from the avatar pose; one captured
        // from a transform has 0 there.
        EXPECT_EQ((float4{1, 1, 1, 1}), defaults.scales[1]) << c.name;
        // The animator and B are scaled, and so is D below the animator; B/C is a human
        // bone and is not; an exposed transform without a node has no flag.
        ASSERT_EQ(4u, set->scaleFlagCount) << c.name;
        const uint8_t expectedFlags[] = {1, 1, 0, 0};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expectedFlags[i], set->scaleFlags[i]) << c.name << " " << i;
        EXPECT_EQ(mover, set->floatBindings[0].target) << c.name << ": bound through B's skeleton node";
        DestroySceneBindingSet(set, m_Allocator);
    }
}
