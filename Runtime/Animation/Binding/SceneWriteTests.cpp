/*
 * Checks the scene write functions on a real three-level hierarchy and on a component with plain
 * fields. The transform tests pair records with value slots, write them, then read back the local
 * values and the change marks. SetUp gives each mask its own bit, so a mark tells which kind of
 * change caused it, and the tests clear the marks before a write whose marks they compare exactly.
 * The property test points records straight at the fields of a probe and counts how often each
 * target is told.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/SceneWrite.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

using namespace kolvex;

namespace
{
// A component with animatable fields that counts the notices of animation writes.
class WrittenProbe : public Nuvro::Component
{
public:
    WrittenProbe(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Registration receives this record's address and both getters return it, so a probe's type
    // and the registered class are one and the same record.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Calls with another load mode reach the base class but leave the counter alone, so the tests
    // can compare it with exact numbers.
    void OnLoaded(int loadMode) override
    {
        Nuvro::Component::OnLoaded(loadMode);
        if (loadMode == 16)
            ++notices;
    }

    float value = 0;
    uint8_t flag = 0;
    int32_t count = 0;
    int notices = 0;
};

// Bits of the change systems the hierarchy's masks name in these tests.
constexpr uint64_t kAlways = 1, kPosition = 2, kRotation = 4, kScale = 8, kExtra = 16;

// Root, Child and Grandchild form a single chain. The middle node is the main target, because a
// write to it must also mark the node below and leave the one above alone.
class SceneWriteTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&WrittenProbe::s_Type, Nuvro::Component::GetTypeStatic(), "WrittenProbe", "", "Animation", 100975, sizeof(WrittenProbe),
                             &ProduceObjectOfType<WrittenProbe>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        m_Root = MakeGameObject("Root");
        m_Child = MakeGameObject("Child", TransformOf(m_Root));
        m_Grandchild = MakeGameObject("Grandchild", TransformOf(m_Child));
        TransformOf(m_Root)->SetLocalPosition(Vector3f(0, 0, 0)); // builds the storage
        TransformHierarchy& h = Hierarchy();
        // The local mask is expected only on the written transform, whose own values change. The
        // other three also reach descendants, whose world values move along.
        h.localChangeMask = kAlways;
        h.positionMask = kPosition;
        h.rotationMask = kRotation;
        h.scaleMask = kScale;
        // All bits are set for the three nodes, so the expected marks do not depend on which
        // systems a node is interested in.
        for (Transform* t : {TransformOf(m_Root), TransformOf(m_Child), TransformOf(m_Grandchild)})
            h.interested[t->GetTransformAccessUnsynced().index] = ~uint64_t(0);
        ClearChanges();
    }
    TransformHierarchy& Hierarchy() { return *TransformOf(m_Root)->GetTransformAccess().hierarchy; }
    // Marks are kept per hierarchy index and not per object, so the index is looked up on each
    // call.
    uint64_t Changed(GameObject* gameObject) { return Hierarchy().changed[TransformOf(gameObject)->GetTransformAccessUnsynced().index]; }
    void ClearChanges()
    {
        TransformHierarchy& h = Hierarchy();
        for (Transform* t : {TransformOf(m_Root), TransformOf(m_Child), TransformOf(m_Grandchild)})
            h.changed[t->GetTransformAccessUnsynced().index] = 0;
        // The union is stored apart from the marks of the nodes and is tested by itself; clearing
        // only the nodes would leave old bits in it.
        h.changedUnion = 0;
    }

    // A set with one transform record per (kind, target) and a value array of one slot
    // per record of each kind.
    struct TransformSet
    {
        // These vectors own the memory, while `set` and `values` only point into it, so a
        // TransformSet must stay alive and in place while it is written.
        std::vector<BoundCurve> records;
        std::vector<float4> positions, rotations, scales;
        SceneBindingSet set;
        ValueArray values;

        // A record does not store its slot: the slot is the number of earlier records of the same
        // kind, so the order of the calls pairs values with targets. Any kind other than position
        // and scale puts its value among the rotations.
        void Add(uint32_t kind, Transform* target, float4 value)
        {
            BoundCurve record;
            record.kind = int32_t(kind);
            record.target = target;
            records.push_back(record);
            (kind == kTransformPosition ? positions : kind == kTransformScale ? scales : rotations).push_back(value);
        }
        // Has to run after the last Add. A later push_back may move a vector's storage, and the
        // counts taken here would be short.
        void Finish()
        {
            set.transformBindingCount = uint32_t(records.size());
            set.transformBindings = records.data();
            values.counts.count[kValuePosition] = uint32_t(positions.size());
            values.counts.count[kValueRotation] = uint32_t(rotations.size());
            values.counts.count[kValueScale] = uint32_t(scales.size());
            values.positions = positions.data();
            values.rotations = rotations.data();
            values.scales = scales.data();
        }
    };

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Grandchild = nullptr;
};

// Builds a record by hand instead of binding it through the registry. Nothing here checks that the
// kind fits the field behind the address, so the caller must match them.
BoundCurve FieldRecord(WrittenProbe* probe, void* address, int32_t kind)
{
    BoundCurve record;
    record.address = address;
    record.kind = kind;
    record.target = probe;
    return record;
}
} // namespace

TEST_F(SceneWriteTest, EachKindOfChangeMarksTheTransformAndItsDescendantsForWhatItMoves)
{
    // Moving a parent moves its descendants, rotating it also turns them, and scaling it affects
    // all three. For scale the written node expects 1 | 8 | 16 = 25, the grandchild 8 | 4 | 2 | 16
    // = 30 and the union 31.
    const struct Case
    {
        const char* name;
        uint32_t kind;
        float4 value;
        uint64_t self;
        uint64_t descendants;
    } cases[] = {
        {"position", kTransformPosition, {1, 2, 3, 0}, kAlways | kPosition | kExtra, kPosition | kExtra},
        {"rotation", kTransformRotation, {0, 1, 0, 0}, kAlways | kRotation | kExtra, kRotation | kPosition | kExtra},
        {"scale", kTransformScale, {2, 2, 2, 0}, kAlways | kScale | kExtra, kScale | kRotation | kPosition | kExtra},
    };
    // The cases share one child without resetting it. Each writes a different channel, so none
    // disturbs the next, and position and scale can still be read after the loop.
    for (const Case& c : cases)
    {
        TransformSet written;
        written.Add(c.kind, TransformOf(m_Child), c.value);
        written.Finish();
        ClearChanges();
        EXPECT_TRUE(WriteTransformBindings(written.set, written.values, nullptr, kExtra)) << c.name;
        EXPECT_EQ(c.self, Changed(m_Child)) << c.name;
        EXPECT_EQ(c.descendants, Changed(m_Grandchild)) << c.name;
        EXPECT_EQ(0u, Changed(m_Root)) << c.name;
        EXPECT_EQ(c.self | c.descendants, Hierarchy().changedUnion) << c.name;

        ClearChanges();
        EXPECT_FALSE(WriteTransformBindings(written.set, written.values, nullptr, kExtra)) << c.name << ": the same values again";
        EXPECT_EQ(0u, Hierarchy().changedUnion) << c.name;
    }
    EXPECT_EQ(Vector3f(1, 2, 3), TransformOf(m_Child)->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), TransformOf(m_Child)->GetLocalScale());
}

TEST_F(SceneWriteTest, RotationsAreNormalizedAndAZeroRotationIsTheIdentity)
{
    // Both nodes start away from the expected results. Had the child started at the identity, a
    // zero rotation would change nothing and the test could not tell a write from a skip.
    TransformOf(m_Child)->SetLocalRotation(Quaternionf(0, 1, 0, 0));
    TransformOf(m_Grandchild)->SetLocalRotation(Quaternionf(0, 1, 0, 0));
    TransformSet written;
    written.Add(kTransformRotation, TransformOf(m_Child), {0, 0, 0, 0});
    // Length 2, so normalising gives (0, 0, 1, 0).
    written.Add(kTransformRotation, TransformOf(m_Grandchild), {0, 0, 2, 0});
    written.Finish();
    EXPECT_TRUE(WriteTransformBindings(written.set, written.values, nullptr, 0));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), TransformOf(m_Child)->GetLocalRotation());
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), TransformOf(m_Grandchild)->GetLocalRotation());
}

TEST_F(SceneWriteTest, TheSkippedTransformKeepsItsValuesWhileTheCountersMoveOn)
{
    TransformSet written;
    // The four records take position slots 0 to 3. If the skipped root did not use up its slot,
    // the child would receive (5, 5, 5); if the null target did not, the grandchild would receive
    // (7, 7, 7).
    written.Add(kTransformPosition, TransformOf(m_Root), {5, 5, 5, 0});
    written.Add(kTransformPosition, TransformOf(m_Child), {1, 0, 0, 0});
    written.Add(kTransformPosition, nullptr, {7, 7, 7, 0});
    written.Add(kTransformPosition, TransformOf(m_Grandchild), {0, 1, 0, 0});
    written.Finish();
    EXPECT_TRUE(WriteTransformBindings(written.set, written.values, TransformOf(m_Root), 0));
    EXPECT_EQ(Vector3f(0, 0, 0), TransformOf(m_Root)->GetLocalPosition());
    EXPECT_EQ(Vector3f(1, 0, 0), TransformOf(m_Child)->GetLocalPosition());
    EXPECT_EQ(Vector3f(0, 1, 0), TransformOf(m_Grandchild)->GetLocalPosition());
}

TEST_F(SceneWriteTest, TheRootWriteSkipsPositionAndRotationOnlyWhenAsked)
{
    TransformSet written;
    written.Add(kTransformPosition, TransformOf(m_Root), {1, 2, 3, 0});
    written.Add(kTransformRotation, TransformOf(m_Root), {0, 1, 0, 0});
    written.Add(kTransformScale, TransformOf(m_Root), {2, 2, 2, 0});
    written.Finish();
    // Each index is a slot within its own kind, and each kind has one value here, so all three are
    // 0.
    written.set.rootPositionIndex = 0;
    written.set.rootRotationIndex = 0;
    written.set.rootScaleIndex = 0;

    EXPECT_TRUE(WriteRootTransform(written.set, written.values, *TransformOf(m_Root), true, 0));
    EXPECT_EQ(Vector3f(0, 0, 0), TransformOf(m_Root)->GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), TransformOf(m_Root)->GetLocalRotation());
    EXPECT_EQ(Vector3f(2, 2, 2), TransformOf(m_Root)->GetLocalScale());
    // The position and rotation slots still differ from the transform, but skipped channels do not
    // count as changes.
    EXPECT_FALSE(WriteRootTransform(written.set, written.values, *TransformOf(m_Root), true, 0)) << "nothing changed the second time";

    // The scale already matches, so this result comes from position and rotation.
    EXPECT_TRUE(WriteRootTransform(written.set, written.values, *TransformOf(m_Root), false, 0));
    EXPECT_EQ(Vector3f(1, 2, 3), TransformOf(m_Root)->GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 1, 0, 0), TransformOf(m_Root)->GetLocalRotation());

    written.set.rootPositionIndex = written.set.rootRotationIndex = written.set.rootScaleIndex = -1;
    // The scale is moved away from the slot's (2, 2, 2), so a write that ignored the index -1
    // would be a change and return true.
    TransformOf(m_Root)->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FALSE(WriteRootTransform(written.set, written.values, *TransformOf(m_Root), false, 0)) << "an animator whose own transform is not animated";
}

TEST_F(SceneWriteTest, TheSkeletonPoseWritesFromTheFirstNodeAndMarksWhatChanged)
{
    memory::HeapAllocator heap(kMemAnimation);
    Skeleton* skeleton = CreateSkeleton(3, 0, heap);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, heap);
    Transform* nodes[3] = {TransformOf(m_Root), TransformOf(m_Child), TransformOf(m_Grandchild)};
    SkeletonTransformBinding binding;
    binding.nodeCount = 3;
    binding.nodeTransforms = nodes;
    // Node 0 lies before the first node written, so this position must not arrive.
    pose->m_X[0].t = float4{9, 9, 9, 0};
    pose->m_X[1].q = float4{0, 0, 0, 0};
    pose->m_X[1].t = float4{0, 0, 0, 0};
    // Normalises to (0, 0, 1, 0). The translation of this node is not set here: the marks expected
    // below hold no position bit, so they rely on the pose's initial translation equalling the
    // node's.
    pose->m_X[2].q = float4{0, 0, 3, 0};

    EXPECT_TRUE(WriteSkeletonPose(binding, *pose, 1, kExtra));
    EXPECT_EQ(Vector3f(0, 0, 0), TransformOf(m_Root)->GetLocalPosition()) << "nodes before the first are left";
    EXPECT_EQ(0u, Changed(m_Child)) << "an unchanged node (a zero rotation is the identity) marks nothing";
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), TransformOf(m_Grandchild)->GetLocalRotation());
    EXPECT_EQ(kAlways | kRotation | kExtra, Changed(m_Grandchild));
    EXPECT_FALSE(WriteSkeletonPose(binding, *pose, 1, kExtra));

    // The binding points at this array, so clearing the entries unbinds the nodes. Node 0 stays
    // bound but is never reached from first node 1.
    nodes[1] = nodes[2] = nullptr;
    EXPECT_FALSE(WriteSkeletonPose(binding, *pose, 1, 0)) << "no bound node from the first on";
    DestroySkeletonPose(pose, heap);
    DestroySkeleton(skeleton, heap);
}

TEST_F(SceneWriteTest, PropertiesConvertByFieldKindAndTheirTargetsHearOncePerRunOfChanges)
{
    WrittenProbe* first = Add<WrittenProbe>(m_Root);
    WrittenProbe* second = Add<WrittenProbe>(m_Child);
    // Starts at 1 so that converting 0.0005 to false is a visible change.
    first->flag = 1;
    std::vector<BoundCurve> records = {
        FieldRecord(first, &first->value, kBindFloat),
        FieldRecord(first, &first->flag, kBindBool),
        FieldRecord(first, &first->count, kBindInt),
        FieldRecord(second, &second->count, kBindInt),
        FieldRecord(nullptr, nullptr, kUnbound),
    };
    SceneBindingSet set;
    set.floatBindingCount = uint32_t(records.size());
    set.floatBindings = records.data();
    // One slot per record, the unbound one included. Halves round towards positive infinity: 2.5
    // gives 3 and -2.5 gives -2.
    std::vector<float> floats = {1.5f, 0.0005f, 2.5f, -2.5f, 4};
    ValueArray values;
    values.counts.count[kValueFloat] = uint32_t(floats.size());
    values.floats = floats.data();

    WriteFloatBindings(set, values);
    EXPECT_EQ(1.5f, first->value);
    EXPECT_EQ(0, first->flag) << "0.0005 is false";
    EXPECT_EQ(3, first->count) << "2.5 rounds up";
    EXPECT_EQ(-2, second->count) << "-2.5 rounds up";
    EXPECT_EQ(1, first->notices);
    EXPECT_EQ(1, second->notices);

    // The sign does not matter for a bool, only the distance from zero: 0.0005 was false, 0.002 in
    // size is true. The other slots convert to what the fields already hold, so the flag alone
    // causes the notice.
    floats[1] = -0.002f;
    WriteFloatBindings(set, values);
    EXPECT_EQ(1, first->flag) << "-0.002 is true";
    EXPECT_EQ(2, first->notices);
    EXPECT_EQ(1, second->notices) << "an object whose records change nothing hears nothing";

    // Changes on one object separated by another's are two runs.
    records[1] = FieldRecord(second, &second->value, kBindFloat);
    // Still five entries, which fit the storage `values.floats` points to; a longer list would
    // need the pointer and the count set again. Only the two `value` fields change, to 2 and 5, so
    // each object gets one notice.
    floats = {2, 5, 3.2f, -2.5f, 0};
    WriteFloatBindings(set, values);
    EXPECT_EQ(3, first->notices) << "the first run of the first object; its count 3.2 rounds back to 3 and is no change";
    EXPECT_EQ(2, second->notices);
    // Now all four bound records change and the targets alternate, which makes four runs. Each
    // object gains two notices: 3 + 2 = 5 and 2 + 2 = 4.
    floats = {3, 6, 4, -3, 0};
    WriteFloatBindings(set, values);
    EXPECT_EQ(5, first->notices);
    EXPECT_EQ(4, second->notices);

    // Integer slots go through the same conversion.
    SceneBindingSet integers;
    integers.integerBindingCount = 1;
    // This is the record of `second->count`, which the last write left at -3, so 12 is a change
    // and brings the fifth notice.
    integers.integerBindings = &records[3];
    int32_t slot = 12;
    ValueArray integerValues;
    integerValues.counts.count[kValueInteger] = 1;
    integerValues.integers = &slot;
    WriteIntBindings(integers, integerValues);
    EXPECT_EQ(12, second->count);
    EXPECT_EQ(5, second->notices);
}
