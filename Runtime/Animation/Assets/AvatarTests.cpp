/*
 * Tests an avatar's human index table, the messages its users get, its stream format and the
 * memory it reserves on load. The fixture builds avatars in memory, and its write and read helpers
 * turn them into bytes that the tests patch and load into another avatar. A handler counts
 * messages in a file-level counter that each set-up resets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Animation/Assets/AssetStreamTestSupport.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Kept outside the fixture because the handler is a plain function with no fixture to reach. SetUp
// zeroes it, so a test sees only its own messages.
int s_AvatarMessages = 0;

void CountAvatarMessage(Object*, int32_t, const void*)
{
    ++s_AvatarMessages;
}

class AvatarTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterAvatarClass(); }
    void RegisterHandlers() override
    {
        // Registered for Transform because the user list in the message test belongs to a game
        // object's transform.
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetDidModifyAvatarMessage(), &CountAvatarMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_AvatarMessages = 0;
    }
    Avatar& NewAvatar()
    {
        Avatar* avatar = NewObject<Avatar>();
        avatar->SetName("Av");
        return *avatar;
    }
    // The node count follows the ID list, so an empty list gives a skeleton without nodes. Only
    // the IDs are filled in here.
    kolvex::Skeleton* SkeletonOf(Avatar& avatar, std::vector<uint32_t> ids)
    {
        kolvex::Skeleton* skeleton = kolvex::CreateSkeleton(uint32_t(ids.size()), 0, avatar.GetAllocator());
        for (size_t i = 0; i < ids.size(); ++i)
            skeleton->m_ID[i] = ids[i];
        return skeleton;
    }
    // An avatar whose skeleton holds `avatarIDs` and whose human skeleton holds `humanIDs`.
    Avatar& HumanAvatar(std::vector<uint32_t> avatarIDs, std::vector<uint32_t> humanIDs)
    {
        Avatar& avatar = NewAvatar();
        kolvex::memory::ChainedAllocator& allocator = avatar.GetAllocator();
        // Constructed in place in memory from the avatar's allocator, so nothing here is deleted
        // by hand.
        auto* human = new (allocator.Allocate(sizeof(kolvex::Human), 16)) kolvex::Human{};
        kolvex::InitHuman(*human);
        human->m_Skeleton.Set(SkeletonOf(avatar, humanIDs));
        auto* constant = new (allocator.Allocate(sizeof(kolvex::AvatarConstant), 16)) kolvex::AvatarConstant{};
        constant->m_RootMotionBoneIndex = -1;
        constant->m_AvatarSkeleton.Set(SkeletonOf(avatar, avatarIDs));
        constant->m_Human.Set(human);
        // The human index table has not been filled, so its count differs from that of a human
        // skeleton with nodes until CheckConsistency runs.
        avatar.SetAvatarConstant(constant, 0);
        return avatar;
    }
    static std::vector<int32_t> IndexTable(const Avatar& avatar)
    {
        const auto& table = avatar.GetAvatarConstant()->m_HumanSkeletonIndexArray;
        return std::vector<int32_t>(table.begin(), table.end());
    }
    static std::vector<uint8_t> Write(Avatar& avatar)
    {
        StreamWriteTransfer writer(0);
        avatar.WriteToStream(writer);
        return std::vector<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
    static bool Read(Avatar& avatar, const std::vector<uint8_t>& bytes)
    {
        StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
        avatar.ReadFromStream(reader);
        // Leftover bytes count as a failure too: a read that stops early without an error would
        // otherwise pass.
        return !reader.HasFailed() && reader.GetRemaining() == 0;
    }
};
} // namespace

TEST_F(AvatarTest, TheHumanIndexTableIsRepairedOnlyWhenItsCountDiffers)
{
    Avatar& avatar = HumanAvatar({50, 60, 70, 80, 90, 20}, {20, 50, 999});
    EXPECT_TRUE(avatar.IsHuman());
    avatar.CheckConsistency();
    // Human ID 20 sits at avatar node 5 and ID 50 at node 0, while 999 matches no node and gives
    // -1.
    EXPECT_EQ((std::vector<int32_t>{5, 0, -1}), IndexTable(avatar)) << "each human node finds the first avatar node of its ID";

    // A table of the right length is left alone, whatever it holds.
    avatar.GetAvatarConstant()->m_HumanSkeletonIndexArray[0] = 3;
    // Three entries still match three human nodes, so the 3 stays where a rebuild would put 5
    // back.
    avatar.CheckConsistency();
    EXPECT_EQ((std::vector<int32_t>{3, 0, -1}), IndexTable(avatar));

    Avatar& empty = HumanAvatar({1, 2}, {});
    EXPECT_FALSE(empty.IsHuman()) << "a human without skeleton nodes";
    // Zero human nodes match zero table entries, so no table is made.
    empty.CheckConsistency();
    EXPECT_TRUE(IndexTable(empty).empty());
    Avatar& none = NewAvatar();
    EXPECT_FALSE(none.IsHuman());
    // Without a description the check does nothing and, unlike writing, does not create one.
    none.CheckConsistency();
    EXPECT_EQ(nullptr, none.GetAvatarConstant());
}

TEST_F(AvatarTest, UsersHearOfTheDataOnLoadAndBeforeDestruction)
{
    Avatar& avatar = NewAvatar();
    UserList user(TransformOf(MakeGameObject("animator")));
    avatar.AddObjectUser(user);
    avatar.OnLoaded(0);
    EXPECT_EQ(1, s_AvatarMessages);
    Object::DestroyPersistentAware(&avatar);
    // The counter is a running total: one message from loading and one more from destruction.
    EXPECT_EQ(2, s_AvatarMessages);
}

TEST_F(AvatarTest, AnAvatarWithoutDataWritesADefaultOneAndNamesKeepTheirFirstText)
{
    Avatar& empty = NewAvatar();
    // Writing changes the avatar: it had no description before this call and has one afterwards.
    std::vector<uint8_t> bytes = Write(empty);
    ASSERT_NE(nullptr, empty.GetAvatarConstant()) << "writing made the default description";
    EXPECT_EQ(-1, empty.GetAvatarConstant()->m_RootMotionBoneIndex);

    Avatar& read = NewAvatar();
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(nullptr, read.GetAvatarConstant());
    EXPECT_EQ(-1, read.GetAvatarConstant()->m_RootMotionBoneIndex);
    EXPECT_EQ(1.0f, read.GetAvatarConstant()->m_RootMotionBoneX.q.w);
    EXPECT_TRUE(read.m_TOS.empty());

    // The names come last: replace the empty map by one repeating a key.
    bytes.resize(bytes.size() - 4);
    // The 4 bytes cut off were the empty map's count. The new count of 3 covers keys 7, 9 and 7
    // again; the second 7 is dropped with its "Chest", which leaves two entries.
    AppendStreamInt(bytes, 3);
    AppendStreamInt(bytes, 7);
    AppendStreamString(bytes, "Hips");
    AppendStreamInt(bytes, 9);
    AppendStreamString(bytes, "Spine");
    AppendStreamInt(bytes, 7);
    AppendStreamString(bytes, "Chest");
    Avatar& named = NewAvatar();
    // Key 1 is not in the stream, so a final size of 2 shows that the map was replaced; merging
    // would give 3.
    named.m_TOS[1] = "stale";
    ASSERT_TRUE(Read(named, bytes));
    EXPECT_EQ(2u, named.m_TOS.size()) << "the names read replace what was there";
    EXPECT_EQ("Hips", std::string(named.m_TOS[7].c_str()));
    EXPECT_EQ("Spine", std::string(named.m_TOS[9].c_str()));

    // The same bytes through their type tree.
    TypeTree tree;
    TypeTreeTransfer builder(tree, 0);
    // The root field encloses what the avatar describes, so the tree has a single top node.
    builder.BeginField("Base", "Avatar", nullptr, 0);
    named.BuildTypeTree(builder);
    builder.EndField();
    dynamic_array<uint8_t> stored;
    stored.assign(bytes.data(), bytes.data() + bytes.size());
    Avatar& checked = NewAvatar();
    // This path must give the same map as the direct read, including the first text for the
    // repeated key.
    ASSERT_TRUE(ReadObjectChecked(checked, tree, stored));
    ASSERT_NE(nullptr, checked.GetAvatarConstant());
    EXPECT_EQ(-1, checked.GetAvatarConstant()->m_RootMotionBoneIndex);
    ASSERT_EQ(2u, checked.m_TOS.size());
    EXPECT_EQ("Hips", std::string(checked.m_TOS[7].c_str()));
}

TEST_F(AvatarTest, TheStoredSizeReservesNoMoreThanTheStreamHolds)
{
    Avatar& empty = NewAvatar();
    std::vector<uint8_t> bytes = Write(empty);
    // "Av" takes 8 bytes; the size follows.
    const uint32_t huge = 0xFFFFFF00u;
    // The size now claims 4294967040 bytes, just 256 short of 4 GiB, while the stream holds only
    // the little that was written.
    std::memcpy(bytes.data() + 8, &huge, 4);
    Avatar& read = NewAvatar();
    // The read still has to succeed: an oversized value limits the reservation but does not make
    // the data invalid.
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(nullptr, read.GetAllocator().GetFirstBlock());
    EXPECT_LT(read.GetAllocator().GetFirstBlock()->capacity, size_t(64 * 1024));
}
