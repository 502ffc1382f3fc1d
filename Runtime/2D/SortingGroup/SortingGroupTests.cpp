// Sorting groups: the sorting key, the numbering of a tree (nested members right after
// their group, numbers from 1, every item carrying the root's ID), disabled groups being
// transparent, the member limit, removal moving the last group into the freed position,
// the root records and the stored form.

#include "Runtime/2D/SortingGroup/SortingGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/TestRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// The table pins exact key values, and the last check covers the boundary between two layers,
// where layer must outweigh order.
TEST(SortingGroupKey, UnsignedKeysFollowTheSignedLayerAndOrder)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t key;
    };
    // Each half is biased by 32768 on its own: layer 1 and order -1 give 0x8001 and 0x7FFF, so
    // 0x80017FFF; layer -1 and order 5 give 0x7FFF and 0x8005. The lowest pair lands on 0 and the
    // highest fills all 32 bits, so nothing overflows from the order into the layer.
    const Case cases[] = {
        {0, 0, 0x80008000u},
        {-32768, -32768, 0u},
        {32767, 32767, 0xFFFFFFFFu},
        {1, -1, 0x80017FFFu},
        {-1, 5, 0x7FFF8005u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, MakeSortingGroupKey(c.layer, c.order)) << c.layer << " " << c.order;
    // The highest order of layer -1 gives 0x7FFFFFFF, one below 0x80000000, the key for the lowest
    // order of layer 0.
    EXPECT_LT(MakeSortingGroupKey(-1, 32767), MakeSortingGroupKey(0, -32768));
}

// Builds small trees from active game objects, renderers and groups. Changes made through the
// helpers only mark trees, so a test calls Update before it reads numbers.
class SortingGroupTest : public GameObjectTest
{
protected:
    // Both classes have to be registered before a test adds their components; registering the
    // sorting group class also brings up the manager that Update dereferences without a null
    // check.
    void RegisterMoreTestClasses() override
    {
        RegisterTestRendererClasses();
        RegisterSortingGroupClass();
    }

    GameObject* Object(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent != nullptr ? TransformOf(parent) : nullptr);
        gameObject->Activate();
        return gameObject;
    }
    // The order is set after the defaults, so the defaults cannot replace the value the test asked
    // for.
    TestRenderer* RendererOn(GameObject* gameObject, int16_t order)
    {
        TestRenderer* renderer = Add<TestRenderer>(gameObject);
        renderer->ResetToDefaults();
        renderer->SetSortingOrder(order);
        return renderer;
    }
    // OnLoaded is called by hand, after the order is set, so the group is loaded with its final
    // key.
    SortingGroup* GroupOn(GameObject* gameObject, int16_t order)
    {
        SortingGroup* group = Add<SortingGroup>(gameObject);
        group->SetSortingOrder(order);
        group->OnLoaded(0);
        return group;
    }
    // Runs the manager's pass directly, so a test decides exactly when marked trees are renumbered
    // and root records are written.
    static void Update() { GetSortingGroupManager()->Update(); }

    ScopedTransformDispatches m_Dispatches;
};

TEST_F(SortingGroupTest, ANestedGroupsMembersFollowItAndEveryItemCarriesTheRootsID)
{
    // R holds A (5), B (7) and the nested group G (3), which holds C (1) and D (2).
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 0);
    TestRenderer* a = RendererOn(Object("A", root), 5);
    TestRenderer* b = RendererOn(Object("B", root), 7);
    GameObject* nested = Object("G", root);
    SortingGroup* g = GroupOn(nested, 3);
    TestRenderer* c = RendererOn(Object("C", nested), 1);
    TestRenderer* d = RendererOn(Object("D", nested), 2);
    Update();
    // Among R's direct members G has the lowest key (3, against 5 and 7), so it takes number 1.
    // Its own members follow before A is reached: C 2, D 3, then A 4 and B 5.
    EXPECT_EQ(1u, g->GetSortingGroupOrder());
    EXPECT_EQ(r->GetManagerIndex(), g->GetParentGroupIndex());
    const struct
    {
        const char* name;
        TestRenderer* renderer;
        uint32_t order;
    } expected[] = {{"C", c, 2}, {"D", d, 3}, {"A", a, 4}, {"B", b, 5}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(e.order, e.renderer->GetSortingGroupOrder()) << e.name;
        EXPECT_EQ(r->GetManagerIndex(), e.renderer->GetSortingGroupID()) << e.name;
    }
    EXPECT_FALSE(r->NeedsResort());
    EXPECT_FALSE(g->NeedsResort());

    // A renderer on the group's own game object belongs to it.
    TestRenderer* own = RendererOn(root, 6);
    // The explicit mark makes the next update renumber the tree whether or not adding the renderer
    // marked it. Order 6 falls between A (5) and B (7), so the new renderer takes 5 and B moves
    // from 5 to 6.
    r->MarkForResort();
    Update();
    EXPECT_EQ(r->GetManagerIndex(), own->GetSortingGroupID());
    EXPECT_EQ(5u, own->GetSortingGroupOrder());
    EXPECT_EQ(6u, b->GetSortingGroupOrder());

    // A renderer changing its order re-sorts the tree it belongs to.
    a->SetSortingOrder(0);
    // Setting the order only marks the tree; the new numbers appear after the update. With order
    // 0, A now sorts before G (3), so A becomes 1 and G becomes 2.
    EXPECT_TRUE(r->NeedsResort());
    Update();
    EXPECT_EQ(1u, a->GetSortingGroupOrder());
    EXPECT_EQ(2u, g->GetSortingGroupOrder());
}

// Takes one tree through three states: only the outer group on, neither on, and only the inner
// group on.
TEST_F(SortingGroupTest, ADisabledGroupIsTransparent)
{
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 0);
    TestRenderer* a = RendererOn(Object("A", root), 5);
    GameObject* nested = Object("G", root);
    SortingGroup* g = GroupOn(nested, 3);
    TestRenderer* c = RendererOn(Object("C", nested), 1);
    TestRenderer* d = RendererOn(Object("D", nested), 9);
    Update();

    // G off: its renderers are numbered among R's own by their keys.
    g->SetEnabled(false);
    // G's own key no longer counts, so C (1), A (5) and D (9) are sorted together as direct
    // members of R. With G on, C and D would have stayed next to each other.
    Update();
    EXPECT_EQ(r->GetManagerIndex(), c->GetSortingGroupID());
    EXPECT_EQ(1u, c->GetSortingGroupOrder());
    EXPECT_EQ(2u, a->GetSortingGroupOrder());
    EXPECT_EQ(3u, d->GetSortingGroupOrder());

    // R off too: nothing groups them.
    r->SetEnabled(false);
    // With no active group above them, the renderers must lose the ID they got from R, not just
    // stop being renumbered.
    Update();
    for (TestRenderer* renderer : {a, c, d})
        EXPECT_EQ(kSortingGroupNone, renderer->GetSortingGroupID());

    // Only G on: it becomes a root with its own ID; R's renderer belongs to nobody.
    g->SetEnabled(true);
    // G lies below R in the hierarchy, but a disabled R does not count as a parent, so G has no
    // parent group and its numbering starts again at 1 with C.
    Update();
    EXPECT_EQ(g->GetManagerIndex(), c->GetSortingGroupID());
    EXPECT_EQ(g->GetManagerIndex(), d->GetSortingGroupID());
    EXPECT_EQ(kSortingGroupNone, g->GetParentGroupIndex());
    EXPECT_EQ(kSortingGroupNone, a->GetSortingGroupID());
    EXPECT_EQ(1u, c->GetSortingGroupOrder());
}

// The group itself counts towards the limit: 4094 renderers and the group make 4095 and fit, while
// 4095 renderers make 4096 and are refused.
TEST_F(SortingGroupTest, ATreeOf4095MembersIsNumberedAndOneMoreIsRefused)
{
    struct Case
    {
        int renderers; // with the group itself
        bool numbered;
    };
    for (const Case c : {Case{4094, true}, Case{4095, false}})
    {
        SCOPED_TRACE(c.renderers + 1);
        GameObject* root = Object("R");
        SortingGroup* group = GroupOn(root, 0);
        GameObject* holder = Object("Renderers", root);
        std::vector<TestRenderer*> renderers;
        // The orders rise from -2048 without repeats, so the renderer added last has the highest
        // key and must get the highest number. The largest value, 4094 - 2048 = 2046, fits in
        // int16_t.
        for (int i = 0; i < c.renderers; ++i)
            renderers.push_back(RendererOn(holder, int16_t(i - 2048)));
        // Capturing starts after the tree is built, so the count covers only the mark and the
        // single update that follow.
        LogCapture log;
        group->MarkForResort();
        Update();
        const std::string error = "Number of renderers and sorting groups handled (" + std::to_string(c.renderers + 1) +
                                  ") is greater than the limit (4095), Sorting Group is disabled.";
        EXPECT_EQ(c.numbered ? 0 : 1, log.Count(error));
        EXPECT_EQ(group->GetManagerIndex(), renderers.back()->GetSortingGroupID()) << "the IDs are propagated either way";
        // The root group takes no number itself, so the last of 4094 renderers is number 4094. In
        // the refused tree the order stays at 0, a value the numbering from 1 never gives out.
        EXPECT_EQ(c.numbered ? uint32_t(c.renderers) : 0u, renderers.back()->GetSortingGroupOrder());
        // Each case needs a tree of its own, so the objects of this pass go before the next one
        // builds.
        DestroyCreatedGameObjects();
    }
}

// X, Y and Z are separate root groups at positions 0, 1 and 2. A group's position is also the ID
// its renderers carry, so filling a freed position changes the ID of another group's renderers.
TEST_F(SortingGroupTest, RemovingAGroupMovesTheLastGroupIntoItsPosition)
{
    std::vector<SortingGroup*> groups;
    std::vector<TestRenderer*> renderers;
    for (const char* name : {"X", "Y", "Z"})
    {
        GameObject* gameObject = Object(name);
        groups.push_back(GroupOn(gameObject, 0));
        renderers.push_back(RendererOn(gameObject, 0));
    }
    Update();
    ASSERT_EQ(3u, GetSortingGroupManager()->GetGroupCount());
    EXPECT_EQ(2u, renderers[2]->GetSortingGroupID());

    // Disabling X frees position 0 and Z moves there from 2, while Y keeps 1. The checks up to the
    // next Update show what removal does by itself, without waiting for the manager's pass.
    groups[0]->SetEnabled(false);
    EXPECT_EQ(2u, GetSortingGroupManager()->GetGroupCount());
    EXPECT_EQ(kSortingGroupNone, groups[0]->GetManagerIndex());
    EXPECT_EQ(0u, groups[2]->GetManagerIndex());
    EXPECT_EQ(groups[2], GetSortingGroupManager()->GetGroup(0));
    EXPECT_EQ(0u, renderers[2]->GetSortingGroupID()) << "the moved group's renderers get its new ID at once";
    EXPECT_EQ(kSortingGroupNone, renderers[0]->GetSortingGroupID());
    // The new ID is already in place, but the moved tree is still due for renumbering; the update
    // below does that and takes the group off the dirty list.
    EXPECT_TRUE(groups[2]->NeedsResort());
    EXPECT_TRUE(GetSortingGroupManager()->IsListedDirty(*groups[2]));
    Update();
    EXPECT_FALSE(GetSortingGroupManager()->IsListedDirty(*groups[2]));
    EXPECT_EQ(1u, renderers[2]->GetSortingGroupOrder());
}

// The test never marks the tree itself: SetParent alone has to lead to the mark, and the ID
// follows only with the next update.
TEST_F(SortingGroupTest, ReparentingUnderAGroupMarksItsTreeThroughTheHierarchySystems)
{
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 0);
    Update();
    GameObject* loose = Object("Loose");
    TestRenderer* renderer = RendererOn(loose, 0);
    EXPECT_EQ(kSortingGroupNone, renderer->GetSortingGroupID());
    TransformOf(loose)->SetParent(TransformOf(root));
    EXPECT_TRUE(r->NeedsResort());
    Update();
    EXPECT_EQ(r->GetManagerIndex(), renderer->GetSortingGroupID());
    EXPECT_EQ(1u, renderer->GetSortingGroupOrder());

    // A group moved below another becomes nested in it.
    GameObject* other = Object("Other");
    SortingGroup* g = GroupOn(other, 0);
    // Without this update the group would never have been processed as a root, and the move would
    // not test the change from root to nested.
    Update();
    TransformOf(other)->SetParent(TransformOf(root));
    Update();
    EXPECT_EQ(r->GetManagerIndex(), g->GetParentGroupIndex());
}

// Renderers in the renderer scene: their own parent-hierarchy system lets go of the
// group of a renderer whose transform moves.
class SortingGroupSceneTest : public SortingGroupTest
{
protected:
    // The scene is set after the base set-up and before a test adds renderers, so those renderers
    // can join it.
    void SetUp() override
    {
        SortingGroupTest::SetUp();
        SetRendererScene(&m_Scene);
    }
    // The base tear-down runs while the scene is still set, so whatever it destroys can still
    // leave the scene; only then is the pointer to the member cleared.
    void TearDown() override
    {
        SortingGroupTest::TearDown();
        SetRendererScene(nullptr);
    }
    TestRendererScene m_Scene;
};

TEST_F(SortingGroupSceneTest, ARendererMovedOutOfEveryGroupHasNoGroupAfterTheUpdate)
{
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 0);
    GameObject* child = Object("Child", root);
    TestRenderer* moved = RendererOn(child, 0);
    // A second renderer on the same game object: the move has to clear every renderer there, not
    // just one.
    TestRenderer* sibling = Add<TestRenderer>(child);
    sibling->ResetToDefaults();
    TestRenderer* stays = RendererOn(Object("Stays", root), 1);
    Update();
    ASSERT_TRUE(moved->IsInScene());
    ASSERT_EQ(r->GetManagerIndex(), moved->GetSortingGroupID());
    ASSERT_EQ(r->GetManagerIndex(), sibling->GetSortingGroupID());

    TransformOf(child)->SetParent(nullptr);
    // The IDs are gone right after the move, before any update. The update that follows must
    // neither bring them back nor leave a gap in R's numbering, where the remaining renderer
    // becomes number 1.
    EXPECT_EQ(kSortingGroupNone, moved->GetSortingGroupID());
    EXPECT_EQ(kSortingGroupNone, sibling->GetSortingGroupID());
    Update();
    EXPECT_EQ(kSortingGroupNone, moved->GetSortingGroupID());
    EXPECT_EQ(kSortingGroupNone, sibling->GetSortingGroupID());
    EXPECT_EQ(r->GetManagerIndex(), stays->GetSortingGroupID());
    EXPECT_EQ(1u, stays->GetSortingGroupOrder());

    // Moved back, the group's next numbering takes it in again.
    TransformOf(child)->SetParent(TransformOf(root));
    Update();
    EXPECT_EQ(r->GetManagerIndex(), moved->GetSortingGroupID());
}

// Follows one game object with two renderers as they leave the scene one after the other, moving
// it in and out of R at each stage.
TEST_F(SortingGroupSceneTest, OnlyRenderersInTheSceneAreWatchedForParentChanges)
{
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 0);
    GameObject* child = Object("Child", root);
    TestRenderer* first = RendererOn(child, 0);
    TestRenderer* second = RendererOn(child, 1);
    Update();
    ASSERT_EQ(r->GetManagerIndex(), first->GetSortingGroupID());

    // One of two renderers leaving the scene keeps the game object watched.
    first->SetEnabled(false);
    TransformOf(child)->SetParent(nullptr);
    EXPECT_EQ(kSortingGroupNone, second->GetSortingGroupID());
    // This renderer is disabled and out of the scene, yet it is cleared too: the system hears of
    // the game object because of the second renderer and then handles all renderers on it.
    EXPECT_EQ(kSortingGroupNone, first->GetSortingGroupID());

    // With none left in the scene, nothing hears the move.
    TransformOf(child)->SetParent(TransformOf(root));
    Update();
    ASSERT_EQ(r->GetManagerIndex(), second->GetSortingGroupID());
    second->SetEnabled(false);
    TransformOf(child)->SetParent(nullptr);
    // The ID from the last update is still there because no system reacted to the move and no
    // update has run since.
    EXPECT_EQ(r->GetManagerIndex(), second->GetSortingGroupID());
}

TEST_F(SortingGroupTest, RootRecordsHoldTheWorldPositionAndKeyOfGroupsWithoutAParent)
{
    GameObject* root = Object("R");
    TransformOf(root)->SetPosition(Vector3f(1, 2, 3));
    SortingGroup* r = GroupOn(root, 4);
    r->SetSortingLayer(-1);
    GameObject* nested = Object("G", root);
    SortingGroup* g = GroupOn(nested, 3);
    Update();
    const dynamic_array<SortingGroupRootRecord>& records = GetSortingGroupManager()->GetRootRecords();
    // Records are kept per list position, so the nested group takes up a slot as well. Only the
    // slots of groups without a parent group are written, which is why just R's record is
    // examined.
    ASSERT_EQ(2u, records.size());
    const SortingGroupRootRecord& record = records[r->GetManagerIndex()];
    EXPECT_EQ(Vector3f(1, 2, 3), record.position);
    EXPECT_EQ(Vector3f(1, 1, 1), record.scale);
    // Layer -1 and order 4 give 0x7FFF8004. The layer was set after the group was loaded, so the
    // record must use the current values.
    EXPECT_EQ(MakeSortingGroupKey(-1, 4), record.sortingKey);
    EXPECT_EQ(r->GetManagerIndex(), g->GetParentGroupIndex());
    dynamic_array<SortingGroupRootRecord> copy(kMemTempAlloc);
    GetSortingGroupManager()->CopyRootRecords(copy);
    ASSERT_EQ(2u, copy.size());
    EXPECT_EQ(record.sortingKey, copy[r->GetManagerIndex()].sortingKey);
}

// Goes through the free function instead of the manager's method, and reuses one destination array
// to show that a second copy replaces the first instead of adding to it.
TEST_F(SortingGroupTest, RenderLoopsCopyTheRecordsOfTheLatestUpdate)
{
    GameObject* root = Object("R");
    SortingGroup* r = GroupOn(root, 2);
    GroupOn(Object("Other"), 0);
    Update();
    dynamic_array<SortingGroupRootRecord> copy(kMemTempAlloc);
    CopySortingGroupRootRecords(copy);
    ASSERT_EQ(2u, copy.size());
    EXPECT_EQ(Vector3f(0, 0, 0), copy[r->GetManagerIndex()].position);

    TransformOf(root)->SetPosition(Vector3f(4, 5, 6));
    r->SetSortingOrder(-3);
    Update();
    CopySortingGroupRootRecords(copy);
    ASSERT_EQ(2u, copy.size());
    EXPECT_EQ(Vector3f(4, 5, 6), copy[r->GetManagerIndex()].position);
    // Order -3 becomes 32765, or 0x7FFD, so the expected key is 0x80007FFD.
    EXPECT_EQ(MakeSortingGroupKey(0, -3), copy[r->GetManagerIndex()].sortingKey);
}

// Covers a round trip through the stream first, then the type tree that describes the same three
// fields.
TEST_F(SortingGroupTest, TheStoredFormHoldsTheLayerIDLayerAndOrder)
{
    GameObject* gameObject = Object("R");
    SortingGroup* group = GroupOn(gameObject, -7);
    group->SetSortingLayerID(12345);
    group->SetSortingLayer(3);
    StreamWriteTransfer writer;
    group->WriteToStream(writer);
    // Read back into the same group (the stored form names its own game object, so another
    // object's group would end up naming this one's), after changing every stored value.
    group->SetSortingLayerID(1);
    group->SetSortingLayer(0);
    group->SetSortingOrder(5);
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    group->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(12345, group->GetSortingLayerID());
    EXPECT_EQ(3, group->GetSortingLayer());
    EXPECT_EQ(-7, group->GetSortingOrder());
    EXPECT_EQ(0u, writer.GetData().size() % 4);

    TypeTree tree;
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "SortingGroup", nullptr, 0);
    group->BuildTypeTree(build);
    // BuildTypeTree adds only the fields, so the test opens and closes the node that holds them.
    build.EndField();
    const struct
    {
        const char* name;
        const char* type;
        int32_t size;
        uint32_t flags;
    } fields[] = {{"m_SortingLayerID", "int", 4, 0x800001}, {"m_SortingLayer", "SInt16", 2, 0x1}, {"m_SortingOrder", "SInt16", 2, 0x4001}};
    for (const auto& f : fields)
    {
        const TypeTreeIterator node = tree.Root().FindChildByPath(f.name);
        ASSERT_TRUE(node.IsValid()) << f.name;
        EXPECT_STREQ(f.type, node.GetTypeName());
        EXPECT_EQ(f.size, node.GetNode().m_ByteSize);
        // The flag that tells of aligned children is masked out, so only the flags a field sets
        // for itself are compared.
        EXPECT_EQ(f.flags, node.GetNode().m_MetaFlag & ~kTypeTreeAnyChildUsesAlignBytesFlag) << f.name;
    }
}
} // namespace
