/*
 * Writes animation clips to bytes, reads them into fresh clips and compares the results, covering
 * plain and compressed rotations, data in former layouts and the compiled muscle clip. Write and
 * Read use the clip's own stream methods, while the tests of former layouts build a type tree from
 * a current clip, edit the tree or the bytes, and read through ReadObjectChecked. Checks at fixed
 * byte offsets count from the start of the stream, so they hold only for a clip with a four-letter
 * name. Write and Read need the same options for one round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Stands for the animator's type, which the clip's conversions look for.
class AnimatorStandIn : public NamedObject
{
public:
    AnimatorStandIn(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    // Its address is the type's identity: the tests pass it to AddFloatCurve and expect the same
    // pointer back after reading.
    static inline TypeRecord s_Type;
};

// Each key holds the identity rotation, so only the key times tell one curve from another.
AnimationCurveQuat RotationKeys(std::initializer_list<float> times)
{
    AnimationCurveQuat curve;
    for (float time : times)
        curve.AppendKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
    return curve;
}

class AnimationClipTransferTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterAnimationClipClasses();
        // Registered under the name "Animator", with NamedObject's record as base, so that curves
        // bound to s_Type can find their type again on reading.
        RegisterObjectClass({&AnimatorStandIn::s_Type, NamedObject::GetTypeStatic(), "Animator", "", "Animation", 95, sizeof(AnimatorStandIn),
                             &ProduceObjectOfType<AnimatorStandIn>});
    }
    // The default name is part of the byte layout: kFlagsOffset assumes four letters, and a longer
    // name would move all that follows.
    AnimationClip& NewClip(const char* name = "Clip")
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        clip->SetName(name);
        return *clip;
    }
    // Copies the bytes out, because the writer and its buffer end with this call.
    static std::vector<uint8_t> Write(AnimationClip& clip, int options = 0)
    {
        StreamWriteTransfer writer(options);
        clip.WriteToStream(writer);
        return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    // Besides success it expects every byte to be consumed, so a field that is written but not
    // read, or read at another width, shows up here.
    static void Read(AnimationClip& clip, const std::vector<uint8_t>& bytes, int options = 0)
    {
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        clip.ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(0u, reader.GetRemaining());
    }
    // Copies the four bytes because the offset need not suit an int32_t pointer. There is no range
    // check: offset + 4 must lie within the data.
    static int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    // The flags follow the object part and the name "Clip" (4 + 4 bytes).
    static constexpr size_t kFlagsOffset = 8;
    // The flags take four bytes including padding, so the count of the plain rotation list is at 8
    // + 4 = 12.
    static constexpr size_t kRotationCountOffset = kFlagsOffset + 4;
};

TEST_F(AnimationClipTransferTest, StreamFormRoundTrips)
{
    AnimationClip& clip = NewClip();
    clip.AddRotationCurve(RotationKeys({0.0f, 1.0f}), core::string("Hips"));
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    clip.AddFloatCurve(curve, core::string("Body"), nullptr, core::string("m_Alpha"), 0);
    // Together with the curve before it this covers both cases of the type reference: null and a
    // registered type.
    clip.AddFloatCurve(curve, core::string(), &AnimatorStandIn::s_Type, core::string("RootT.x"), 0);
    AnimationEvent& event = clip.m_Events.emplace_back();
    event.time = 0.5f;
    event.functionName = "Step";
    event.intParameter = 7;
    clip.m_SampleRate = 30;
    clip.m_ClipBindingConstant.genericBindings.emplace_back().attribute = 42;

    const std::vector<uint8_t> bytes = Write(clip);
    EXPECT_EQ(1, IntAt(bytes, kRotationCountOffset));

    // Starts with another name, so that finding "Clip" afterwards proves the name came from the
    // stream.
    AnimationClip& read = NewClip("other");
    Read(read, bytes);
    EXPECT_STREQ("Clip", read.GetName());
    ASSERT_EQ(1u, read.m_RotationCurves.size());
    EXPECT_EQ(kMemAnimation, read.m_RotationCurves.get_memory_label()) << "the curves live in the clip's memory, not temporary memory";
    EXPECT_EQ("Hips", std::string(read.m_RotationCurves[0].path.c_str()));
    EXPECT_EQ(2, read.m_RotationCurves[0].curve.GetKeyCount());
    ASSERT_EQ(2u, read.m_FloatCurves.size());
    EXPECT_EQ(nullptr, read.m_FloatCurves[0].classID) << "a curve without type is stored as -1 and reads back null";
    EXPECT_EQ(&AnimatorStandIn::s_Type, read.m_FloatCurves[1].classID);
    ASSERT_EQ(1u, read.m_Events.size());
    EXPECT_EQ("Step", std::string(read.m_Events[0].functionName.c_str()));
    EXPECT_EQ(7, read.m_Events[0].intParameter);
    EXPECT_EQ(30.0f, read.m_SampleRate);
    ASSERT_EQ(1u, read.m_ClipBindingConstant.genericBindings.size());
    EXPECT_EQ(42u, read.m_ClipBindingConstant.genericBindings[0].attribute);
    ASSERT_NE(nullptr, read.GetMuscleClip()) << "a clip without a compiled clip writes a default constant";
    EXPECT_EQ(0u, read.GetMuscleClipSize());
    // Writing the read clip again must give identical bytes, which also covers stored fields that
    // have no check of their own above.
    EXPECT_EQ(Write(clip), Write(read));
}

TEST_F(AnimationClipTransferTest, CompressedClipsStoreTheirRotationsCompressed)
{
    AnimationClip& clip = NewClip();
    clip.m_Compressed = true;
    clip.AddRotationCurve(RotationKeys({0.5f, 1.0f, 1.25f}), core::string("Hips"));
    const std::vector<uint8_t> bytes = Write(clip);
    EXPECT_EQ(0, IntAt(bytes, kRotationCountOffset)) << "the plain list is written empty";
    // An empty list is just its four-byte count, so the count of the compressed list comes
    // directly after it, at offset 16.
    EXPECT_EQ(1, IntAt(bytes, kRotationCountOffset + 4));

    AnimationClip& read = NewClip();
    Read(read, bytes);
    ASSERT_EQ(1u, read.m_RotationCurves.size());
    // An exact comparison works because 0.5 and 1.25 have exact binary forms.
    EXPECT_EQ(1.25f, read.m_RotationCurves[0].curve.GetKey(2).time);
    EXPECT_EQ("Hips", std::string(read.m_RotationCurves[0].path.c_str()));

    // The same through a stored type tree.
    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    // BuildTypeTree is called inside an open root field, so the clip's fields become children of
    // "Base" and can be found by path from the root.
    builder.BeginField("Base", "AnimationClip", nullptr, 0);
    clip.BuildTypeTree(builder);
    builder.EndField();
    dynamic_array<uint8_t> stored;
    stored.assign(bytes.data(), bytes.data() + bytes.size());
    AnimationClip& checked = NewClip();
    ASSERT_TRUE(ReadObjectChecked(checked, tree, stored));
    ASSERT_EQ(1u, checked.m_RotationCurves.size());
    EXPECT_EQ(0.5f, checked.m_RotationCurves[0].curve.GetKey(0).time);

    // Clips stored under the flag's former name read it as the compression flag.
    const TypeTreeIterator flag = tree.Root().FindChildByPath("m_Compressed");
    ASSERT_TRUE(flag.IsValid());
    // Only the name in the tree changes; the stored bytes stay the same, so the result depends on
    // the reader accepting the former name.
    tree.SetName(flag, "m_UseCompression");
    AnimationClip& former = NewClip();
    ASSERT_TRUE(ReadObjectChecked(former, tree, stored));
    EXPECT_TRUE(former.m_Compressed);
    ASSERT_EQ(1u, former.m_RotationCurves.size());
    EXPECT_EQ(1.25f, former.m_RotationCurves[0].curve.GetKey(2).time);

    // Under the skip option the compressed list is neither written nor read.
    const std::vector<uint8_t> skipped = Write(clip, kTransferSkipCompressedRotations);
    EXPECT_LT(skipped.size(), bytes.size());
    AnimationClip& fresh = NewClip();
    // The reader needs the same option, or it would look for a list that the bytes do not hold.
    Read(fresh, skipped, kTransferSkipCompressedRotations);
    EXPECT_TRUE(fresh.m_RotationCurves.empty());
    EXPECT_TRUE(fresh.m_Compressed);
}

TEST_F(AnimationClipTransferTest, NegativeKeysAreReportedOncePerCompression)
{
    AnimationClip& clip = NewClip("Early");
    clip.m_Compressed = true;
    clip.AddRotationCurve(RotationKeys({-0.25f, 1.0f}), core::string("a"));
    // A second curve with a negative key, so that a message per curve would be counted as two.
    clip.AddRotationCurve(RotationKeys({-0.5f, 1.0f}), core::string("b"));
    // Has to exist before Write, since the message is logged while the rotations are compressed.
    LogCapture log;
    const std::vector<uint8_t> bytes = Write(clip);
    EXPECT_EQ(1, log.Count("Animation Clip Early contains negative time keys. This may cause your animation to look wrong, as negative time keys are "
                           "not supported in compressed animation clips!"));
    AnimationClip& read = NewClip();
    Read(read, bytes);
    ASSERT_EQ(2u, read.m_RotationCurves.size());
    EXPECT_EQ(-0.25f, read.m_RotationCurves[0].curve.GetKey(0).time) << "keys before zero come back unshifted";
}

// Reads the same clip data under several stored versions and checks two conversions: how the
// legacy flag is derived, and the renaming of the animator's motion attributes.
TEST_F(AnimationClipTransferTest, OldDataIsConverted)
{
    AnimationClip& clip = NewClip();
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    clip.AddFloatCurve(curve, core::string(), &AnimatorStandIn::s_Type, core::string("MotionQ.w"), 0);
    clip.AddFloatCurve(curve, core::string(), &AnimatorStandIn::s_Type, core::string("MotionT.xx"), 0);
    const std::vector<uint8_t> written = Write(clip);
    dynamic_array<uint8_t> bytes;
    bytes.assign(written.data(), written.data() + written.size());

    // Version 6 keeps the stored flag. Version 5 takes it from m_AnimationType if that field is
    // present, where 2 gives false, and otherwise becomes legacy. Version 4 also turns "MotionQ.w"
    // into "RootQ.w".
    const struct
    {
        int version;
        bool withAnimationType;
        bool legacy;
        const char* attribute;
    } cases[] = {
        {6, false, false, "MotionQ.w"},
        {5, true, false, "MotionQ.w"},
        {5, false, true, "MotionQ.w"},
        {4, false, true, "RootQ.w"},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, because the edits below change its version, names and sizes.
        TypeTree tree;
        TypeTreeTransfer builder(tree, 0);
        builder.BeginField("Base", "AnimationClip", nullptr, 0);
        clip.BuildTypeTree(builder);
        builder.EndField();
        // The version lives in the tree's root node and not in the object's bytes, so this alone
        // makes the data count as older.
        tree.GetNode(tree.Root()).m_Version = uint16_t(c.version);
        dynamic_array<uint8_t> stored = bytes;
        if (c.withAnimationType)
        {
            // m_Legacy replaced by the former int field "m_AnimationType" holding 2.
            const TypeTreeIterator legacy = tree.Root().FindChildByPath("m_Legacy");
            ASSERT_TRUE(legacy.IsValid());
            tree.SetName(legacy, "m_AnimationType");
            tree.SetTypeName(legacy, "int");
            // The node's size must match the wider field, or the fields after it would be read
            // from the wrong place.
            tree.GetNode(legacy).m_ByteSize = 4;
            // The int takes four bytes, then the two remaining flags follow with two bytes of
            // padding. Four old bytes become eight, so the later data keeps its four-byte
            // alignment.
            const uint8_t replaced[8] = {2, 0, 0, 0, stored[kFlagsOffset + 1], stored[kFlagsOffset + 2], 0, 0};
            stored.erase(stored.begin() + kFlagsOffset, stored.begin() + kFlagsOffset + 4);
            stored.insert(stored.begin() + kFlagsOffset, replaced, replaced + 8);
        }
        AnimationClip& read = NewClip();
        // Preset to the opposite of the expected value, so the check fails if reading leaves the
        // flag untouched.
        read.m_Legacy = !c.legacy;
        ASSERT_TRUE(ReadObjectChecked(read, tree, stored)) << c.version;
        EXPECT_EQ(c.legacy, read.m_Legacy) << c.version << " " << c.withAnimationType;
        ASSERT_EQ(2u, read.m_FloatCurves.size());
        EXPECT_EQ(c.attribute, std::string(read.m_FloatCurves[0].attribute.c_str())) << c.version;
        EXPECT_EQ("MotionT.xx", std::string(read.m_FloatCurves[1].attribute.c_str())) << "only the exact names are renamed";
    }
}
} // namespace

namespace
{
// Covers the stored block size both when it is true and when it is far too large for the data.
TEST_F(AnimationClipTransferTest, ReadingSizesTheFirstBlockFromTheStoredSizeWithinReason)
{
    AnimationClip& clip = NewClip();
    // The constant, its deltas and its Clip all come from the clip's own allocator, which has to
    // hold them for as long as the clip uses them.
    kolvex::memory::ChainedAllocator& allocator = clip.GetMuscleClipAllocator();
    kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(allocator);
    constexpr uint32_t kDeltas = 400;
    kolvex::ValueDelta* deltas = static_cast<kolvex::ValueDelta*>(allocator.Allocate(kDeltas * sizeof(kolvex::ValueDelta), 4));
    for (uint32_t i = 0; i < kDeltas; ++i)
        deltas[i] = {float(i), float(i) + 1};
    constant->m_ValueArrayDelta.m_Count = kDeltas;
    constant->m_ValueArrayDelta.m_Data.Set(deltas);
    constant->m_Clip.Set(new (allocator.Allocate(sizeof(kolvex::Clip), 8)) kolvex::Clip());
    // With the Clip's own arrays empty this is 2400 + 72 + 400 * 8 = 5672 bytes.
    const uint32_t size = kolvex::GetClipMuscleConstantBlockSize(*constant);
    ASSERT_GT(size, 4096u);
    clip.SetMuscleClip(constant, size);
    std::vector<uint8_t> bytes = Write(clip);

    AnimationClip& read = NewClip();
    Read(read, bytes);
    ASSERT_NE(nullptr, read.GetRuntimeMuscleClip());
    EXPECT_EQ(size, read.GetMuscleClipSize());
    EXPECT_EQ(read.GetMuscleClipAllocator().GetFirstBlock(), read.GetMuscleClipAllocator().GetCurrentBlock()) << "the constant and its arrays share one block";
    EXPECT_EQ(399.0f, read.GetRuntimeMuscleClip()->m_ValueArrayDelta[399].m_Start);

    // A size far beyond the data reserves nothing, and the size is what was really read.
    size_t sizeOffset = 0;
    // Finds the size field by its value, in four-byte steps. Offset 0 can stand for "not found"
    // because the name's length, 4, is stored there.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        if (uint32_t(IntAt(bytes, at)) == size)
        {
            sizeOffset = at;
            break;
        }
    }
    ASSERT_NE(0u, sizeOffset);
    const uint32_t huge = 0xFFFFFFF0u;
    // Only the size is overwritten. The arrays after it are intact, so the read still succeeds and
    // must arrive at the real size again.
    std::memcpy(&bytes[sizeOffset], &huge, 4);
    AnimationClip& crafted = NewClip();
    Read(crafted, bytes);
    EXPECT_LT(crafted.GetMuscleClipAllocator().GetFirstBlock()->capacity, size_t(huge));
    EXPECT_EQ(size, crafted.GetMuscleClipSize());
}
} // namespace
