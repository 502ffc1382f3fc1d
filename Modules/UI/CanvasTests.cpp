/*
 * Checks how canvases report their settings, take their place among parents and roots, fit the
 * screen and load stored data. Each test builds its canvases through the fixture's helpers,
 * changes them with setters or transform moves, and reads the outcome from the canvas, its rect
 * transform or the shared manager. Expected overlay values rest on a screen of 800 by 600 pixels.
 * Several tests depend on the order of their steps, because a later check reads state that an
 * earlier one left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Modules/UI/UITestFixture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

using namespace UI;

namespace
{
class CanvasTest : public UITest
{
protected:
    // Copies the manager's root list into a std::vector, so that a test can compare content and
    // order with a braced list in one EXPECT_EQ. The copy is a snapshot and does not follow later
    // changes.
    static std::vector<Canvas*> Roots()
    {
        const dynamic_array<Canvas*>& roots = Manager().GetRoots();
        return std::vector<Canvas*>(roots.begin(), roots.end());
    }
};

TEST_F(CanvasTest, ANewCanvasIsAWorldSpaceRootWithTheDefaultSettings)
{
    Canvas* canvas = MakeCanvas("canvas", kWorldSpace);
    EXPECT_EQ(kWorldSpace, NewObject<Canvas>()->GetStoredRenderMode()) << "the default of a new canvas";
    EXPECT_EQ(kWorldSpace, canvas->GetRenderMode());
    EXPECT_EQ(1.0f, canvas->GetScaleFactor());
    EXPECT_EQ(100.0f, canvas->GetReferencePixelsPerUnit());
    EXPECT_EQ(100.0f, canvas->GetPlaneDistance());
    EXPECT_TRUE(canvas->GetReceivesEvents());
    EXPECT_TRUE(canvas->IsRootCanvas());
    EXPECT_EQ(0, canvas->GetRenderOrder());
    EXPECT_EQ(std::vector<Canvas*>{canvas}, Roots());
}

TEST_F(CanvasTest, TheCanvasChangeSystemsAreRegisteredByName)
{
    TransformChangeDispatch& changes = m_Dispatches.Changes();
    EXPECT_STREQ("gTransformGlobalTRSChangeSystem", changes.GetSystemName(GetCanvasTransformChangeSystem()));
    EXPECT_STREQ("gSiblingHierarchyChangeSystem", changes.GetSystemName(GetCanvasSiblingChangeSystem()));
    TransformHierarchyChangeDispatch& hierarchy = m_Dispatches.Hierarchy();
    bool found = false;
    // No handle is at hand for this system, so the slots are searched by name. The mask bit is
    // tested first, so a name is asked for only where a slot is allocated.
    for (int system = 0; system < TransformHierarchyChangeDispatch::kMaxSystems; ++system)
        if ((hierarchy.GetAllocatedSystems() & (1u << system)) != 0 && std::string(hierarchy.GetSystemName(system)) == "gParentHierarchyChangeSystem")
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(CanvasTest, TheScaleFactorAndReferencePixelsHaveAFloorAndIgnoreNaN)
{
    Canvas* canvas = MakeCanvas("canvas");
    struct Case
    {
        float set;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order of the cases matters: NaN is expected to leave the previous value alone, and that
    // value is the 2.5 set by the case before it.
    for (const Case& c : {Case{0.0f, 0.0001f}, Case{-3.0f, 0.0001f}, Case{2.5f, 2.5f}, Case{nan, 2.5f}})
    {
        canvas->SetScaleFactor(c.set);
        EXPECT_EQ(c.expected, canvas->GetScaleFactor()) << c.set;
        canvas->SetReferencePixelsPerUnit(c.set);
        EXPECT_EQ(c.expected, canvas->GetReferencePixelsPerUnit()) << c.set;
    }
    // The consistency check keeps its own, larger floor.
    canvas->SetScaleFactor(0.0f);
    // The setter has left 0.0001 here, which is under the check's floor, so the check raises it to
    // 0.001.
    canvas->CheckConsistency();
    EXPECT_EQ(0.001f, canvas->GetScaleFactor());
}

TEST_F(CanvasTest, AnOverlayRootCoversTheScreenAtItsScale)
{
    Canvas* canvas = MakeCanvas("overlay");
    canvas->SetScaleFactor(2.0f);
    UI::RectTransform* rect = RectOf(canvas->GetGameObject());
    // The size is in canvas units: 800 x 600 pixels divided by the scale of 2 gives 400 x 300. The
    // position is in pixels, and with the pivot in the middle it is the screen centre, which
    // happens to be the same pair of numbers.
    EXPECT_EQ(Vector2f(400, 300), rect->GetSizeDelta());
    EXPECT_EQ(Vector2f(0, 0), rect->GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect->GetPivot());
    EXPECT_EQ(Vector3f(400, 300, 0), rect->GetPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect->GetLossyScale());
    EXPECT_EQ(Rectf(0, 0, 800, 600), canvas->GetPixelRect());
}

TEST_F(CanvasTest, AnOverlayRootUnderAMovedParentReturnsToTheScreenCentre)
{
    GameObject* holder = MakeUIObject("holder");
    holder->Activate();
    Canvas* canvas = MakeCanvas("overlay", kScreenSpaceOverlay, holder);
    // Moving the holder after the canvas was placed carries the canvas along, so it is off centre
    // until the update system runs.
    RectOf(holder)->SetPosition(Vector3f(30, -20, 5));
    EXPECT_NE(Vector3f(400, 300, 0), RectOf(canvas->GetGameObject())->GetPosition());
    // The player loop's system does it.
    PlayerLoopCallback system = GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateCanvasRectTransform];
    ASSERT_NE(nullptr, system);
    // One callback fills both the early and the late slot, so calling it once here stands for
    // either point of the frame.
    EXPECT_EQ(system, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateUpdateCanvasRectTransform]);
    system();
    const Vector3f position = RectOf(canvas->GetGameObject())->GetPosition();
    // The world position is composed from the holder's offset and the canvas's own, so rounding
    // can remain and the comparison needs a tolerance.
    EXPECT_NEAR(400.0f, position.x, 1e-3f);
    EXPECT_NEAR(300.0f, position.y, 1e-3f);
    EXPECT_NEAR(0.0f, position.z, 1e-3f);
}

TEST_F(CanvasTest, AScreenSpaceCameraRootWithoutACameraActsAsAnOverlay)
{
    Canvas* canvas = MakeCanvas("camera canvas", kScreenSpaceCamera);
    // The stored mode survives for when a camera is set; the effective mode is what the rest of
    // the canvas code acts on.
    EXPECT_EQ(kScreenSpaceCamera, canvas->GetStoredRenderMode());
    EXPECT_EQ(kScreenSpaceOverlay, canvas->GetRenderMode());
    EXPECT_EQ(Rectf(0, 0, 800, 600), canvas->GetPixelRect());
    EXPECT_EQ(Vector2f(800, 600), RectOf(canvas->GetGameObject())->GetSizeDelta()) << "sized as an overlay";
    RunCanvasFrame();
    ASSERT_EQ(1u, m_Builder.CallsFor(canvas).size());
    // UpdateBatches sets this flag for any effective mode other than world space.
    EXPECT_TRUE(m_Builder.CallsFor(canvas)[0]->settings.screenSpace);
}

TEST_F(CanvasTest, OverrideSortingMovesANestedCanvasBetweenItsParentAndTheRoots)
{
    Canvas* root = MakeCanvas("root");
    root->SetOverrideSorting(true);
    EXPECT_FALSE(root->GetOverrideSorting()) << "a root keeps its stored value";

    Canvas* nested = MakeCanvas("nested", kWorldSpace, root->GetGameObject());
    EXPECT_EQ(root, nested->GetParentCanvas());
    EXPECT_TRUE(root->IsInChildList(nested));
    EXPECT_EQ(std::vector<Canvas*>{root}, Roots());
    EXPECT_EQ(1, nested->GetRenderOrder()) << "the list's length when not a root";

    // Overriding changes which list holds the canvas but not its parent pointer. A canvas can
    // therefore have a parent whose child list does not contain it, and code that walks child
    // lists must allow for that.
    nested->SetOverrideSorting(true);
    EXPECT_FALSE(root->IsInChildList(nested));
    EXPECT_TRUE(Manager().IsRoot(*nested));
    EXPECT_EQ(root, nested->GetParentCanvas());

    nested->SetOverrideSorting(false);
    EXPECT_TRUE(root->IsInChildList(nested));
    EXPECT_FALSE(Manager().IsRoot(*nested));
}

TEST_F(CanvasTest, ANestedCanvasReportsTheValuesOfItsRoots)
{
    Canvas* root = MakeCanvas("root");
    root->SetSortingOrder(7);
    root->SetScaleFactor(3.0f);
    root->SetPixelPerfect(true);
    root->SetTargetDisplay(3);
    Canvas* nested = MakeCanvas("nested", kWorldSpace, root->GetGameObject());
    nested->SetSortingOrder(2);
    nested->SetTargetDisplay(1);
    EXPECT_EQ(3, nested->GetTargetDisplay());
    EXPECT_EQ(7, nested->GetSortingOrder()) << "a nested canvas that does not override keeps its root's order";
    EXPECT_EQ(3.0f, nested->GetScaleFactor());
    EXPECT_TRUE(nested->GetPixelPerfect());
    EXPECT_EQ(kScreenSpaceOverlay, nested->GetRenderMode()) << "the root's mode";
    EXPECT_EQ(root, &nested->GetRootCanvas());

    // The nested canvas now answers with its own flag, which was never set, although the root's is
    // still true.
    nested->SetOverridePixelPerfect(true);
    EXPECT_FALSE(nested->GetPixelPerfect());
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(2);
    EXPECT_EQ(2, nested->GetSortingOrder());
    EXPECT_EQ(7, root->GetSortingOrder());
}

TEST_F(CanvasTest, SortingLayerIDsTheTagManagerDoesNotKnowBecomeZero)
{
    dynamic_array<SortingLayerEntry> layers;
    layers.push_back(SortingLayerEntry{"Default", 0});
    layers.push_back(SortingLayerEntry{"Front", 77});
    m_Tags->SetSortingLayers(layers);
    Canvas* world = MakeCanvas("world", kWorldSpace);
    world->SetSortingLayerID(77);
    EXPECT_EQ(77, world->GetSortingLayerID());
    // The value is the layer's position in the tag manager's list, not its ID: "Front" has ID 77
    // and stands at index 1.
    EXPECT_EQ(1, world->GetSortingLayerValue());
    world->SetSortingLayerID(12345);
    EXPECT_EQ(0, world->GetSortingLayerID());
    EXPECT_EQ(0, world->GetSortingLayerValue());

    Canvas* overlay = MakeCanvas("overlay");
    overlay->SetSortingLayerID(77);
    EXPECT_EQ(0, overlay->GetSortingLayerID()) << "overlay canvases have no sorting layer";
}

TEST_F(CanvasTest, DataOfClassVersionTwoLoadsWithTheThreeExtraChannels)
{
    Canvas* saved = MakeCanvas("saved", kWorldSpace);
    saved->SetAdditionalShaderChannels(kCanvasShaderChannelTexCoord2);
    saved->SetPlaneDistance(42.0f);
    StreamWriteTransfer writer;
    saved->WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    // Both rounds read the same bytes; only the version stamped on the tree's root differs, so a
    // difference in the result comes from the version handling alone.
    for (int version : {2, 3})
    {
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            // Opens the root node that the canvas's own fields are added under; it must be closed
            // again before the tree is used.
            build.BeginField("Base", "Canvas", nullptr, 0);
            saved->BuildTypeTree(build);
            build.EndField();
        }
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(version);
        Canvas* loaded = NewObject<Canvas>();
        ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes)) << version;
        // Version 2 yields 25, which is 16 + 8 + 1 and so three channel bits, instead of the
        // stored flag. Version 3 returns the flag as saved.
        EXPECT_EQ(version == 2 ? 25 : kCanvasShaderChannelTexCoord2, loaded->GetAdditionalShaderChannels()) << version;
        EXPECT_EQ(42.0f, loaded->GetPlaneDistance()) << version;
        Object::DestroyPersistentAware(loaded);
    }

    // The plain stream is read without a type tree, so no version is supplied and the channels
    // come back as written.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    Canvas* streamed = NewObject<Canvas>();
    streamed->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(kCanvasShaderChannelTexCoord2, streamed->GetAdditionalShaderChannels());
    EXPECT_EQ(kWorldSpace, streamed->GetStoredRenderMode());
    Object::DestroyPersistentAware(streamed);
}

TEST_F(CanvasTest, NestedCanvasesFollowTheirParentsLifecycle)
{
    Canvas* outer = MakeCanvas("outer");
    Canvas* middle = MakeCanvas("middle", kWorldSpace, outer->GetGameObject());
    Canvas* inner = MakeCanvas("inner", kWorldSpace, middle->GetGameObject());
    EXPECT_EQ(middle, inner->GetParentCanvas());

    // A disabled canvas on an active object keeps its nested canvases.
    middle->SetEnabled(false);
    // The parent link below the disabled canvas stays, while the disabled canvas itself leaves the
    // child list of the one above it.
    EXPECT_EQ(middle, inner->GetParentCanvas());
    EXPECT_FALSE(outer->IsInChildList(middle));

    middle->SetEnabled(true);
    EXPECT_EQ(middle, inner->GetParentCanvas());
    EXPECT_TRUE(outer->IsInChildList(middle));

    // A canvas being destroyed is no parent: its nested canvases re-home first.
    middle->WillDestroyComponent();
    // The nested canvas moves up to the next canvas above, not to the roots, because outer is
    // still an ancestor.
    EXPECT_EQ(outer, inner->GetParentCanvas());
    EXPECT_TRUE(outer->IsInChildList(inner));

    // Reparenting to the top makes a canvas a root.
    ASSERT_TRUE(RectOf(inner->GetGameObject())->SetParent(nullptr));
    EXPECT_EQ(nullptr, inner->GetParentCanvas());
    EXPECT_TRUE(Manager().IsRoot(*inner));
    EXPECT_FALSE(outer->IsInChildList(inner));
}
} // namespace
