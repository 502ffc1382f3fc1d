/*
 * Drives off-mesh link components against a fake navigation mesh host that keeps their connections
 * in a map, counts adds and removals, and can refuse an add. The fixture builds a link with its
 * two ends. A test then sets properties, activates the game object, calls Update, UpdateLink or
 * OnNavMeshAdded by hand, and compares the link with what the host recorded. The last test leaves
 * connections aside and checks that an old and the current stored form can both be read.
 */
#include "Modules/AI/Manager/OffMeshLink.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/AI/Manager/NavMeshLinkHostTestSupport.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class OffMeshLinkTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterOffMeshLinkClass(); }

    Transform* MakeEnd(const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject("End");
        Transform* transform = TransformOf(gameObject);
        transform->SetPosition(position);
        return transform;
    }
    // A link from (0, 0, 0) to (4, 0, 0); activating its game object registers it.
    OffMeshLink* MakeLink(bool withEnds = true, bool activate = true)
    {
        GameObject* gameObject = MakeGameObject("Link");
        OffMeshLink* link = Add<OffMeshLink>(gameObject);
        if (withEnds)
        {
            link->SetStart(MakeEnd(Vector3f(0, 0, 0)));
            link->SetEnd(MakeEnd(Vector3f(4, 0, 0)));
        }
        // Activation comes last so that the ends are in place when the link registers. Tests that
        // need other properties set before registration pass false and activate the object
        // themselves.
        if (activate)
            gameObject->Activate();
        return link;
    }

    // GoogleTest builds a new fixture for each test, so connections and counters start afresh and
    // no test sees another's links.
    TestNavMeshLinkHost host;
};

struct StoredLinkV2
{
    uint32_t layer = 5;
    int32_t agentTypeID = 7;
    // One description serves both the type tree builder and the stream writer, so the layout and
    // the bytes agree on field order and types.
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Version(2);
        fields.Basic("m_NavMeshLayer", layer, 0, "unsigned int");
        fields.Basic("m_AgentTypeID", agentTypeID);
    }
};
} // namespace

TEST_F(OffMeshLinkTest, CreatesItsConnectionBetweenTheEnds)
{
    // A placement other than zero tells the ends as placed from the ends as requested, and a y
    // extent below the others shows which value becomes the threshold.
    host.placement = Vector3f(0, 0.25f, 0);
    host.queryExtents = Vector3f(0.5f, 0.3f, 0.5f);
    // The link stays inactive until cost, activation and area are set, so the first connection
    // must already carry them.
    OffMeshLink* link = MakeLink(true, false);
    link->SetCostOverride(2.5f);
    link->SetActivated(false);
    link->SetAreaIndex(3);
    link->GetGameObject()->Activate();
    link->Update();
    EXPECT_FALSE(link->GetNeedsUpdate());
    ASSERT_EQ(host.connections.count(link->GetConnection()), 1u);
    const TestNavMeshLinkHost::Connection& c = host.connections.at(link->GetConnection());
    EXPECT_EQ(c.start, Vector3f(0, 0, 0) + host.placement);
    EXPECT_EQ(c.end, Vector3f(4, 0, 0) + host.placement);
    EXPECT_EQ(c.userID, link->GetInstanceID());
    EXPECT_TRUE(c.bidirectional);
    EXPECT_EQ(c.area, 3u);
    EXPECT_EQ(c.cost, 2.5f);
    EXPECT_FALSE(c.active);
    // The ends as the mesh placed them, and the smaller of radius and climb.
    EXPECT_EQ(link->GetLastStart(), Vector3f(0, 0.25f, 0));
    EXPECT_EQ(link->GetLastEnd(), Vector3f(4, 0.25f, 0));
    EXPECT_EQ(link->GetUpdateThreshold(), 0.3f);

    // Re-creating drops the old connection; unregistering drops the new one.
    const uint64_t first = link->GetConnection();
    // The old id has to be saved first because UpdateLink replaces it. A map size of 1 afterwards
    // shows that exactly one connection took its place.
    link->UpdateLink();
    EXPECT_EQ(host.connections.count(first), 0u);
    EXPECT_EQ(host.connections.size(), 1u);
    link->GetGameObject()->SetActive(false);
    EXPECT_TRUE(host.connections.empty());
    EXPECT_EQ(link->GetConnection(), 0u);
    EXPECT_EQ(host.unregistered, 1);
}

TEST_F(OffMeshLinkTest, AreasThatCannotBeWalkedOrDoNotExistMakeNoConnection)
{
    struct Case
    {
        uint32_t area;
        bool connects;
    };
    // Area 1 is within the range yet refused. The pair 31 and 32 pins the upper limit, and the
    // largest unsigned value must not pass as a small or negative number.
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {31, true}, {32, false}, {0xffffffffu, false}};
    for (const Case& c : cases)
    {
        OffMeshLink* link = MakeLink(true, false);
        link->SetAreaIndex(c.area);
        link->GetGameObject()->Activate();
        link->Update();
        EXPECT_EQ(link->GetConnection() != 0, c.connects) << c.area;
    }
}

TEST_F(OffMeshLinkTest, AMissingEndConnectsOnceBothExist)
{
    for (bool autoUpdate : {true, false})
    {
        OffMeshLink* link = MakeLink(false, false);
        link->SetAutoUpdatePositions(autoUpdate);
        link->GetGameObject()->Activate();
        link->SetStart(MakeEnd(Vector3f(0, 0, 0)));
        link->Update();
        EXPECT_EQ(link->GetConnection(), 0u);
        // Although the start exists, neither position is recorded while an end is missing. An
        // infinite position lies beyond any threshold from a real one, so it cannot be mistaken
        // for an end that stayed put.
        EXPECT_TRUE(std::isinf(link->GetLastStart().x));
        EXPECT_TRUE(std::isinf(link->GetLastEnd().x));

        link->SetEnd(MakeEnd(Vector3f(0, 0, 4)));
        link->Update();
        // Moving ends are followed only with automatic updates; otherwise a new surface retries.
        EXPECT_EQ(link->GetConnection() != 0, autoUpdate) << autoUpdate;
        // With automatic updates the link is connected by now and must stay so; without them this
        // call is what connects it.
        link->OnNavMeshAdded();
        EXPECT_NE(link->GetConnection(), 0u) << autoUpdate;
    }
}

TEST_F(OffMeshLinkTest, FollowsEndsThatMoveBeyondTheThreshold)
{
    OffMeshLink* link = MakeLink(true, false);
    link->SetAutoUpdatePositions(true);
    link->GetGameObject()->Activate();
    link->Update();
    const uint64_t first = link->GetConnection();
    ASSERT_NE(first, 0u);
    link->GetEnd()->SetPosition(Vector3f(4.3f, 0, 0));  // within 0.4
    link->Update();
    EXPECT_EQ(link->GetConnection(), first);
    // The distance counts from the recorded end, not from the last place seen: 4.5 is 0.5 away
    // from 4, but only 0.2 from the 4.3 that was ignored above.
    link->GetEnd()->SetPosition(Vector3f(4.5f, 0, 0));
    link->Update();
    EXPECT_NE(link->GetConnection(), first);
    EXPECT_EQ(host.connections.at(link->GetConnection()).end, Vector3f(4.5f, 0, 0));

    // A failed add records the positions, so the next try waits for a move.
    host.refuseAdds = true;
    link->GetStart()->SetPosition(Vector3f(0, 0, 1));
    link->Update();
    EXPECT_EQ(link->GetConnection(), 0u);
    EXPECT_EQ(link->GetLastStart(), Vector3f(0, 0, 1));
    const int adds = host.adds;
    // Both ends are still where the failed attempt recorded them, so this call must not try again
    // even though the link has no connection.
    link->Update();
    EXPECT_EQ(host.adds, adds);
}

TEST_F(OffMeshLinkTest, DisabledLinksAndInactiveObjectsDoNotConnect)
{
    OffMeshLink* link = MakeLink(true, false);
    link->SetEnabled(false);
    link->GetGameObject()->Activate();
    // Here the object is active and only the component is disabled; the second link below is the
    // reverse, so each condition is tested alone.
    link->UpdateLink();
    EXPECT_EQ(link->GetConnection(), 0u);
    OffMeshLink* inactive = MakeLink(true, false);
    inactive->UpdateLink();
    EXPECT_EQ(inactive->GetConnection(), 0u);
    EXPECT_EQ(host.adds, 0);
}

TEST_F(OffMeshLinkTest, StoredForms)
{
    // Version 2 named the area m_NavMeshLayer.
    StoredLinkV2 stored;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
        build.BeginField("Base", "OffMeshLink", &stored, 0);
        TypeTreeFields fields(build);
        stored.TransferFields(fields);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    StreamWriteFields writeFields(writer);
    stored.TransferFields(writeFields);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    OffMeshLink* old = MakeLink(false);
    ASSERT_TRUE(ReadObjectChecked(*old, tree, bytes));
    // The value written under the old field name has to arrive as the area.
    EXPECT_EQ(old->GetAreaIndex(), 5u);
    EXPECT_EQ(old->GetAgentTypeID(), 7);

    // The current form reads back.
    OffMeshLink* link = MakeLink(false);
    link->SetAreaIndex(9);
    // A negative id shows that the sign survives the round trip.
    link->SetAgentTypeID(-3);
    link->SetCostOverride(4);
    link->SetBiDirectional(false);
    link->SetActivated(false);
    link->SetAutoUpdatePositions(true);
    TypeTree current;
    {
        TypeTreeTransfer build(current, 0, link, sizeof(OffMeshLink));
        build.BeginField("Base", "OffMeshLink", link, 0);
        link->BuildTypeTree(build);
        build.EndField();
    }
    StreamWriteTransfer linkWriter(0);
    link->WriteToStream(linkWriter);
    const dynamic_array<uint8_t> linkBytes(linkWriter.GetData().begin(), linkWriter.GetData().end());
    // A separate link receives the data, so the values checked below cannot be left over from the
    // setters above.
    OffMeshLink* loaded = MakeLink(false);
    ASSERT_TRUE(ReadObjectChecked(*loaded, current, linkBytes));
    EXPECT_EQ(loaded->GetAreaIndex(), 9u);
    EXPECT_EQ(loaded->GetAgentTypeID(), -3);
    EXPECT_EQ(loaded->GetCostOverride(), 4.0f);
    EXPECT_FALSE(loaded->GetBiDirectional());
    EXPECT_FALSE(loaded->GetActivated());
    EXPECT_TRUE(loaded->GetAutoUpdatePositions());
}
