/*
 * Checks that the stream writer, the stream reader, the type tree and the checked reader agree on
 * one stored form of an avatar, and that validation rejects damaged ones. The fixture builds a
 * small human avatar before each test, and its helpers turn records into bytes and back.
 * StoredForm pairs such bytes with their type tree; tests then change versions, names or bytes to
 * imitate older data and read the result through the checked reader. Records live in the allocator
 * handed to the read, so that allocator has to outlive the pointers a test keeps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// A human avatar: avatar skeleton 0 (id 10) - 1 (id 20) - 2 (id 30) with a pose, and a
// two-node human skeleton (ids 20, 30) whose hips and spine are its nodes 0 and 1.
struct StoredAvatar : ::testing::Test
{
    ChainedAllocator builderMemory;
    AvatarConstant* avatar = nullptr;

    void SetUp() override
    {
        Skeleton* avatarSkeleton = CreateSkeleton(3, 1, builderMemory);
        const int32_t parents[3] = {-1, 0, 1};
        for (uint32_t i = 0; i < 3; ++i)
        {
            avatarSkeleton->m_Node[i].m_ParentId = parents[i];
            avatarSkeleton->m_ID[i] = 10 * (i + 1);
        }
        avatarSkeleton->m_Node[1].m_AxesId = 0;
        avatarSkeleton->m_AxesArray[0].m_Length = 0.25f;
        SkeletonPose* pose = CreateSkeletonPose(*avatarSkeleton, builderMemory);
        // The x translation equals the node number, so a pose element that lands at the wrong
        // index shows up in the later checks.
        for (uint32_t i = 0; i < 3; ++i)
            pose->m_X[i].t = {float(i), 0.5f, 0, 0};
        // Ids 20 and 30 are those of avatar nodes 1 and 2, so the human-to-avatar map becomes {1,
        // 2} and the avatar-to-human map {-1, 0, 1}.
        Skeleton* humanSkeleton = CreateSkeleton(2, 0, builderMemory);
        humanSkeleton->m_Node[1].m_ParentId = 0;
        humanSkeleton->m_ID[0] = 20;
        humanSkeleton->m_ID[1] = 30;
        auto* human = new (builderMemory.Allocate(sizeof(Human), 16)) Human;
        InitHuman(*human);
        human->m_Skeleton.Set(humanSkeleton);
        human->m_SkeletonPose.Set(CreateSkeletonPose(*humanSkeleton, builderMemory));
        human->m_HumanBoneIndex[human::kHips] = 0;
        human->m_HumanBoneIndex[human::kSpine] = 1;
        // The neck shares node 1 with the spine; validation accepts two bones on one node.
        human->m_HumanBoneIndex[human::kNeck] = 1;
        human->m_Scale = 1.5f;
        human->m_HasTDoF = true;
        auto* hand = new (builderMemory.Allocate(sizeof(Hand), 4)) Hand;
        InitHand(*hand);
        hand->m_HandBoneIndex[4] = 1;
        // The right hand stays null so that the round trip also covers a null reference.
        human->m_LeftHand.Set(hand);
        // One pose serves as both the avatar pose and the default pose. There is no root-motion
        // skeleton, and -1 stands for no root-motion bone.
        avatar = CreateAvatarConstant(avatarSkeleton, pose, pose, human, nullptr, -1, xform{}, builderMemory);
        ASSERT_NE(avatar, nullptr);
    }

    template<typename Record>
    static std::vector<uint8_t> Write(const Record& record)
    {
        StreamWriteTransfer writer(0);
        WriteAvatarRecord(writer, record);
        return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }

    // Places the record and its arrays in the caller's allocator. Zero bytes remaining proves that
    // the reader consumes exactly what was stored; a field list that reads too little would
    // otherwise pass unnoticed. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    template<typename Record>
    static Record* ReadStream(const std::vector<uint8_t>& bytes, RuntimeBaseAllocator& allocator, size_t alignment = 16)
    {
        auto* record = new (allocator.Allocate(sizeof(Record), alignment)) Record{};
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        EXPECT_TRUE(ReadAvatarRecord(reader, *record, allocator));
        EXPECT_EQ(0u, reader.GetRemaining());
        return record;
    }
};

// An avatar's bytes with its own type tree, for the tolerant reader.
struct StoredForm
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;

    // The tree comes from the avatar and the data from the given bytes, so a test can alter either
    // one without touching the other.
    StoredForm(const AvatarConstant& avatar, const std::vector<uint8_t>& written)
    {
        TypeTreeTransfer builder(tree, 0);
        BuildAvatarRecordTypeTree(builder, "m_Avatar", avatar);
        bytes.assign(written.data(), written.data() + written.size());
    }
    void ForEachNode(const std::function<void(TypeTreeIterator)>& visit)
    {
        for (uint32_t i = 0; i < tree.Nodes().size(); ++i)
            visit(TypeTreeIterator(&tree, i));
    }
    // Changes the version recorded in the tree and leaves the bytes as they are. A test that needs
    // an older layout must edit the bytes itself.
    void SetVersion(const char* typeName, int version)
    {
        ForEachNode([&](TypeTreeIterator node) {
            if (std::strcmp(node.GetTypeName(), typeName) == 0)
                tree.GetNode(node).m_Version = uint16_t(version);
        });
    }
    // Renames every node with exactly this name at any depth. Renaming "m_AvatarSkeleton" leaves
    // "m_AvatarSkeletonPose" alone because whole names are compared.
    void Rename(const char* name, const char* storedName)
    {
        ForEachNode([&](TypeTreeIterator node) {
            if (std::strcmp(node.GetName(), name) == 0)
                tree.SetName(node, storedName);
        });
    }
    // Reads from the tree's root at offset 0. The bounds check comes before End, while the cached
    // reader is still active on the provider.
    AvatarConstant* Read(ChainedAllocator& allocator)
    {
        auto* avatar = new (allocator.Allocate(sizeof(AvatarConstant), 16)) AvatarConstant{};
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
        EXPECT_TRUE(ReadAvatarRecordChecked(transfer, "m_Avatar", *avatar, allocator));
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
        return avatar;
    }
};

// Copies the four bytes instead of casting the pointer, since a byte buffer gives no alignment
// promise for an integer.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void AppendInts(std::vector<uint8_t>& bytes, std::initializer_list<int32_t> values)
{
    for (int32_t value : values)
    {
        // The position is kept as an offset because resize may move the buffer.
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }
}
} // namespace

TEST_F(StoredAvatar, StreamAndTolerantFormsRoundTrip)
{
    const std::vector<uint8_t> written = Write(*avatar);
    ChainedAllocator readMemory;
    const AvatarConstant* read = ReadStream<AvatarConstant>(written, readMemory);
    // Equal bytes cover each stored field at once, but a field missing from both writes would not
    // show, which is why single values are checked below.
    EXPECT_EQ(written, Write(*read));
    ASSERT_EQ(nullptr, ValidateAvatarConstant(*read));
    EXPECT_EQ(3u, read->m_AvatarSkeleton->m_Count);
    EXPECT_EQ(30u, read->m_AvatarSkeleton->m_ID.Get()[2]);
    EXPECT_EQ(0, read->m_AvatarSkeleton->m_Node.Get()[1].m_AxesId);
    EXPECT_EQ(0.25f, read->m_AvatarSkeleton->m_AxesArray[0].m_Length);
    EXPECT_EQ(3u, read->m_AvatarSkeleton->m_AxesArray[0].m_Type);
    EXPECT_EQ(2.0f, read->m_DefaultPose->m_X[2].t.x);
    // The array of a pose must start on a 16-byte boundary wherever the reader places it.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(read->m_AvatarSkeletonPose->m_X.begin()) % 16);
    const Human& human = *read->m_Human;
    EXPECT_EQ(1.5f, human.m_Scale);
    EXPECT_TRUE(human.m_HasTDoF);
    EXPECT_EQ(1, human.m_HumanBoneIndex[human::kNeck]);
    EXPECT_EQ(-1, human.m_HumanBoneIndex[human::kJaw]);
    EXPECT_EQ(1, human.m_LeftHand->m_HandBoneIndex[4]);
    EXPECT_EQ(-1, human.m_RightHand->m_HandBoneIndex[4]) << "a null hand is stored as a new one";
    ASSERT_EQ(2u, read->m_HumanSkeletonIndexArray.m_Count);
    // Human node 1 has id 30, which is avatar node 2; the reverse map leads from avatar node 2
    // back to human node 1.
    EXPECT_EQ(2, read->m_HumanSkeletonIndexArray[1]);
    EXPECT_EQ(1, read->m_HumanSkeletonReverseIndexArray[2]);
    EXPECT_EQ(0u, read->m_RootMotionSkeleton->m_Count) << "a null skeleton is stored empty";

    StoredForm stored(*avatar, written);
    ChainedAllocator checkedMemory;
    // The checked reader must rebuild the same record from the same data, so writing its result
    // gives identical bytes.
    EXPECT_EQ(written, Write(*stored.Read(checkedMemory)));
}

TEST_F(StoredAvatar, RecordsAreLaidOutAsStored)
{
    // One node (parent -1, no joint frame), id 42, no joint frames: three counted arrays.
    std::vector<uint8_t> skeletonBytes;
    AppendInts(skeletonBytes, {1, -1, -1, 1, 42, 0});
    // This record is released singly, so it and its arrays come from one heap, the same one that
    // DestroySkeleton is given.
    HeapAllocator heap{kMemAnimation};
    Skeleton* skeleton = ReadStream<Skeleton>(skeletonBytes, heap, 8);
    EXPECT_EQ(1u, skeleton->m_Count);
    EXPECT_EQ(42u, skeleton->m_ID.Get()[0]);
    EXPECT_EQ(skeletonBytes, Write(*skeleton));
    DestroySkeleton(skeleton, heap);

    // A hand stored with 17 entries keeps its 15 and reads past the rest.
    std::vector<uint8_t> handBytes;
    // The count and 17 entries make 72 bytes. ReadStream expects nothing left over, so entries 15
    // and 16 must be consumed although they are dropped; otherwise the next field would start
    // inside this list.
    AppendInts(handBytes, {17});
    for (int32_t i = 0; i < 17; ++i)
        AppendInts(handBytes, {i});
    ChainedAllocator memory;
    Hand* hand = ReadStream<Hand>(handBytes, memory, 4);
    EXPECT_EQ(14, hand->m_HandBoneIndex[14]);
    EXPECT_EQ(15, IntAt(Write(*hand), 0));

    // An xform takes 40 bytes (translation, rotation, scale): a pose of three nodes.
    SkeletonPose* pose = CreateSkeletonPose(*avatar->m_AvatarSkeleton, memory);
    // A four-byte count and three transforms of 40 bytes give 124 bytes, with no padding between
    // them.
    EXPECT_EQ(4u + 3 * 40, Write(*pose).size());
}

TEST_F(StoredAvatar, OldHumansGainTheUpperChestSlot)
{
    // The fixture's neck is 1, so a neck of 0 after the read can only have come from slot 9, where
    // the upper chest's 0 is stored.
    avatar->m_Human->m_HumanBoneIndex[human::kChest] = 1;
    avatar->m_Human->m_HumanBoneIndex[human::kUpperChest] = 0; // stored as the neck of a 24-bone human
    std::vector<uint8_t> written = Write(*avatar);
    StoredForm stored(*avatar, written);
    // Store 24 bone indices: find the list by its size and first entries (hips 0, then -1).
    size_t at = 0;
    // Steps by four because the list starts on a four-byte boundary. If nothing matches, the loop
    // ends with at + 12 past the size and the assertion below fails.
    for (; at + 12 <= written.size(); at += 4)
    {
        if (IntAt(written, at) == 25 && IntAt(written, at + 4) == 0 && IntAt(written, at + 8) == -1)
            break;
    }
    ASSERT_LT(at + 12, written.size());
    // Removes the last of the 25 entries, the four bytes from at + 100 to at + 104, so the fields
    // behind it move forward.
    written.erase(written.begin() + at + 4 + 24 * 4, written.begin() + at + 4 + 25 * 4);
    // Changing one byte is enough on a little-endian machine: 25 and 24 differ in the lowest byte
    // and the other three are zero.
    written[at] = 24;
    // The list's length is part of the data, so the shorter bytes still fit the tree built from
    // the full avatar.
    stored.bytes.assign(written.data(), written.data() + written.size());
    stored.SetVersion("Human", 1);
    ChainedAllocator memory;
    const Human& human = *stored.Read(memory)->m_Human;
    EXPECT_EQ(-1, human.m_HumanBoneIndex[human::kUpperChest]);
    EXPECT_EQ(0, human.m_HumanBoneIndex[human::kNeck]) << "entries 9 to 23 move up one place";
    EXPECT_EQ(1, human.m_HumanBoneIndex[human::kChest]);
    EXPECT_EQ(1.5f, human.m_Scale) << "later fields stay in place";
}

TEST_F(StoredAvatar, OldAvatarsAreConverted)
{
    // Version 1 kept no root-motion skeleton: it becomes the avatar skeleton's copy.
    avatar->m_RootMotionBoneIndex = 1;
    {
        // The root-motion skeleton is null here and is stored empty, so the three nodes found
        // after the read must come from the conversion.
        StoredForm stored(*avatar, Write(*avatar));
        stored.SetVersion("AvatarConstant", 1);
        ChainedAllocator memory;
        const AvatarConstant& read = *stored.Read(memory);
        ASSERT_EQ(3u, read.m_RootMotionSkeleton->m_Count);
        EXPECT_EQ(20u, read.m_RootMotionSkeleton->m_ID.Get()[1]);
        EXPECT_EQ(1.0f, read.m_RootMotionSkeletonPose->m_X[1].t.x);
        ASSERT_EQ(3u, read.m_RootMotionSkeletonIndexArray.m_Count);
        // The skeleton is a copy of the avatar's, so the index map is the identity: entry 2 names
        // node 2.
        EXPECT_EQ(2, read.m_RootMotionSkeletonIndexArray[2]);
        EXPECT_EQ(nullptr, ValidateAvatarConstant(read));
    }
    // Up to version 2 the avatar-to-human map is rebuilt from the human map.
    avatar->m_RootMotionBoneIndex = -1;
    // Zero is wrong for avatar nodes 0 and 2, whose entries should be -1 and 1, so a rebuilt map
    // can be told from a kept one.
    for (int32_t& entry : avatar->m_HumanSkeletonReverseIndexArray)
        entry = 0;
    StoredForm stored(*avatar, Write(*avatar));
    ChainedAllocator current;
    EXPECT_EQ(0, stored.Read(current)->m_HumanSkeletonReverseIndexArray[0]) << "version 3 keeps what is stored";
    // The bytes are the same as in the read above; the version alone decides whether the map is
    // rebuilt.
    stored.SetVersion("AvatarConstant", 2);
    ChainedAllocator memory;
    const AvatarConstant& read = *stored.Read(memory);
    EXPECT_EQ(-1, read.m_HumanSkeletonReverseIndexArray[0]);
    EXPECT_EQ(0, read.m_HumanSkeletonReverseIndexArray[1]);
    EXPECT_EQ(1, read.m_HumanSkeletonReverseIndexArray[2]);
}

TEST_F(StoredAvatar, FormerFieldNamesReadIntoTheCurrentFields)
{
    StoredForm stored(*avatar, Write(*avatar));
    stored.Rename("m_AvatarSkeleton", "m_Skeleton");
    stored.Rename("m_AvatarSkeletonPose", "m_SkeletonPose");
    // The renames are shared by the whole process, so they are cleared first: an earlier
    // registration would make the old name readable here. They are cleared again at the end for
    // the tests that follow.
    ClearRenamedSerializedFields();
    {
        ChainedAllocator memory;
        EXPECT_TRUE(stored.Read(memory)->m_AvatarSkeleton.IsNull()) << "an unknown stored field is skipped";
    }
    RegisterAvatarFieldRenames();
    ChainedAllocator memory;
    const AvatarConstant& read = *stored.Read(memory);
    ASSERT_FALSE(read.m_AvatarSkeleton.IsNull());
    EXPECT_EQ(3u, read.m_AvatarSkeleton->m_Count);
    EXPECT_EQ(1.0f, read.m_AvatarSkeletonPose->m_X[1].t.x);
    // The stored tree now has "m_Skeleton" both in the avatar and in its human, and the rename
    // must apply to the avatar's field alone.
    EXPECT_EQ(2u, read.m_Human->m_Skeleton->m_Count) << "the human's own skeleton keeps its name";
    ClearRenamedSerializedFields();
}

TEST_F(StoredAvatar, ValidationRefusesIndicesOutsideTheSkeletons)
{
    // Each case pairs the expected message with one change, mostly the first value out of range:
    // joint frame 1 where the skeleton has one frame, jaw node 2 of a two-node skeleton, map entry
    // 3 for three avatar nodes. A hand bone of -2 lies just below the -1 of an unset slot.
    const struct
    {
        const char* what;
        std::function<void(AvatarConstant&)> damage;
    } cases[] = {
        {"skeleton node names a parent that does not come before it", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node.Get()[1].m_ParentId = 2; }},
        {"skeleton node names a parent that does not come before it", [](AvatarConstant& a) { a.m_Human->m_Skeleton->m_Node.Get()[0].m_ParentId = 0; }},
        {"skeleton has a second root", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node.Get()[2].m_ParentId = -1; }},
        {"skeleton has a second root", [](AvatarConstant& a) { a.m_Human->m_Skeleton->m_Node.Get()[1].m_ParentId = -1; }},
        {"skeleton node names a joint frame beyond the skeleton's", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node.Get()[2].m_AxesId = 1; }},
        {"avatar pose is shorter than the avatar skeleton", [](AvatarConstant& a) { a.m_DefaultPose->m_X.m_Count = 2; }},
        {"human bone names a node beyond the human skeleton", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[human::kJaw] = 2; }},
        {"hand bone names a node beyond the human skeleton", [](AvatarConstant& a) { a.m_Human->m_LeftHand->m_HandBoneIndex[0] = -2; }},
        {"human-to-avatar index map does not fit the skeletons", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[0] = 3; }},
        {"human-to-avatar index map does not fit the skeletons", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray.m_Count = 0; }},
        {"avatar-to-human index map does not fit the skeletons", [](AvatarConstant& a) { a.m_HumanSkeletonReverseIndexArray[2] = 2; }},
        {"root-motion bone names a node beyond the avatar skeleton", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 3; }},
    };
    for (const auto& c : cases)
    {
        ChainedAllocator memory;
        // Each case damages a copy of its own, so changes do not add up. The check before the
        // damage shows that the copy was sound and that the error comes from this case.
        AvatarConstant* copy = ReadStream<AvatarConstant>(Write(*avatar), memory);
        ASSERT_EQ(nullptr, ValidateAvatarConstant(*copy));
        c.damage(*copy);
        const char* error = ValidateAvatarConstant(*copy);
        ASSERT_NE(nullptr, error) << c.what;
        // The text is compared too, so a case stopped by a different check fails.
        EXPECT_STREQ(c.what, error);
    }
    ChainedAllocator memory;
    AvatarConstant* generic = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, memory);
    EXPECT_EQ(nullptr, ValidateAvatarConstant(*generic)) << "an empty avatar is sound";
}
