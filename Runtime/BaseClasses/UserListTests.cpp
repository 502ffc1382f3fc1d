/*
 * Checks that list and node links stay consistent when either side unlinks, and that a message
 * reaches each peer's owner once even while the receivers unlink. The handler is a plain function,
 * so it reaches the running fixture's data through two static pointers that SetUp sets and
 * TearDown resets.
 */
#include "Runtime/BaseClasses/UserList.h"

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
std::vector<Object*>* s_Received = nullptr;
// Receivers found in this map clear their node while the message is still being sent.
std::map<Object*, UserListNode*>* s_NodesToUnlink = nullptr;

void RecordAndMaybeUnlink(Object* receiver, int32_t, const void*)
{
    s_Received->push_back(receiver);
    auto found = s_NodesToUnlink->find(receiver);
    if (found != s_NodesToUnlink->end())
        found->second->Clear();
}

TEST(UserList, LinksKnowTheirReverseAcrossRemovals)
{
    UserList asset(nullptr), a(nullptr), b(nullptr), c(nullptr);
    UserList::AddBidirectional(asset, a);
    UserList::AddBidirectional(asset, b);
    UserList::AddBidirectional(asset, c);
    UserListNode user(nullptr);
    // The node takes slot 3 of asset, behind the links to a, b and c.
    user.SetTarget(&asset);
    EXPECT_EQ(4u, asset.size());

    // Unlinking a moves the node's link into its place; the node must still unlink.
    a.Clear();
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(3u, asset.size());
    user.Clear();
    EXPECT_FALSE(user.IsConnected());
    EXPECT_EQ(2u, asset.size());
    // When the node left slot 0, c's link moved there from slot 2, so this unlinks the right entry
    // only if c's stored position was patched.
    c.Clear();
    EXPECT_EQ(1u, asset.size());
    EXPECT_EQ(0u, c.size());
    asset.Clear();
    EXPECT_EQ(0u, b.size());

    UserList target(nullptr), other(nullptr);
    user.SetTarget(&target);
    user.SetTarget(&other);
    EXPECT_EQ(0u, target.size()) << "retargeting unlinks from the old list";
    EXPECT_EQ(1u, other.size());
    // Clearing from the list's side must also reset the node, which would otherwise keep a pointer
    // to the list.
    other.Clear();
    EXPECT_FALSE(user.IsConnected());
}

class UserListMessageTest : public GameObjectTest
{
protected:
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetLayersChangedMessage(), &RecordAndMaybeUnlink, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Received = &m_Received;
        s_NodesToUnlink = &m_Unlink;
    }
    void TearDown() override
    {
        m_Nodes.clear();
        s_Received = nullptr;
        s_NodesToUnlink = nullptr;
        GameObjectTest::TearDown();
    }
    std::vector<Object*> m_Received;
    std::map<Object*, UserListNode*> m_Unlink;
    std::vector<std::unique_ptr<UserListNode>> m_Nodes;
};

TEST_F(UserListMessageTest, EveryPeerIsVisitedOnceEvenWhenEachUnlinksItself)
{
    for (bool unlink : {false, true})
    {
        UserList asset(nullptr);
        std::vector<Object*> owners;
        for (int i = 0; i < 4; ++i)
        {
            Object* owner = TransformOf(MakeGameObject("user"));
            owners.push_back(owner);
            m_Nodes.push_back(std::make_unique<UserListNode>(owner));
            m_Nodes.back()->SetTarget(&asset);
            if (unlink)
                m_Unlink[owner] = m_Nodes.back().get();
        }
        m_Received.clear();
        asset.SendMessage(GetLayersChangedMessage());
        // Owners are linked in the order 0 to 3 and heard as 3, 2, 1, 0. In the second pass each
        // receiver removes the last link, so nothing moves.
        EXPECT_EQ(std::vector<Object*>(owners.rbegin(), owners.rend()), m_Received) << "unlink " << unlink;
        EXPECT_EQ(unlink ? 0u : 4u, asset.size());
        // The map holds raw pointers to the nodes destroyed next, so its entries must not outlive
        // them.
        m_Unlink.clear();
        m_Nodes.clear();
    }
}
} // namespace
