/*
 * These tests drive a TestRenderer through its settings, its place in the scene, its visibility
 * messages and its stored form. The RendererTest fixture installs its own TestRendererScene as the
 * current scene, so a test changes the renderer and then reads the matching node back through the
 * renderer's scene handle. Packing and range rules are checked with tables of literal values. The
 * storage tests build a type tree or a byte stream and compare a plain read with a checked read,
 * which goes by a type tree.
 */
#include "Runtime/Graphics/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/TestRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A component standing in for a script: the messages it says its game object handles.
class MessageMaskComponent : public Nuvro::Component
{
public:
    MessageMaskComponent(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    uint32_t GetSupportedMessagesMask() const override { return mask; }
    // Tests write this directly. Once the game object is active, a new value reaches the scene
    // node through the game object's UpdateSupportedMessages.
    uint32_t mask = 0;
};

// Owns the scene the renderers register with, so handles and node counts start afresh in each
// test.
class RendererTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // Runs as an override of the base fixture's hook, so both the renderer classes and the
        // message component are known before a test adds them to a game object.
        RegisterTestRendererClasses();
        RegisterObjectClass({&MessageMaskComponent::s_Type, Nuvro::Component::GetTypeStatic(), "MessageMaskComponent", "", "Core", 100026,
                             sizeof(MessageMaskComponent), &ProduceObjectOfType<MessageMaskComponent>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
    }
    void TearDown() override
    {
        // The scene stays installed while the base class tears down, and the pointer is cleared
        // before m_Scene dies with the fixture.
        GameObjectTest::TearDown();
        SetRendererScene(nullptr);
    }
    // The renderer is added while its game object is still inactive. With `active` true the
    // activation that follows registers it in m_Scene; otherwise its scene handle stays -1 until
    // the test activates the object.
    TestRenderer* MakeRenderer(bool active)
    {
        GameObject* gameObject = MakeGameObject("Renderer");
        TestRenderer* renderer = Add<TestRenderer>(gameObject);
        if (active)
            gameObject->Activate();
        return renderer;
    }

    TestRendererScene m_Scene;
};
} // namespace

TEST(RendererSortKey, PacksLayerAndOrder)
{
    // Each half of the key is the signed value plus 32768, the layer in the high 16 bits and the
    // order in the low 16. Layer 1 with order -1 gives 0x8001 and 0x7FFF, so 0x80017FFF. The
    // offset makes a plain unsigned comparison sort by layer first, then by order, with negative
    // values in front.
    const struct { int16_t layer, order; uint32_t key; } cases[] = {
        {0, 0, 0x80008000u}, {-1, 0, 0x7FFF8000u}, {1, -1, 0x80017FFFu}, {32767, 32767, 0xFFFFFFFFu}, {-32768, -32768, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, MakeRendererSortKey(c.layer, c.order)) << c.layer << " " << c.order;
    EXPECT_STREQ("MeshRenderer", GetRendererTypeName(kRendererMesh));
    EXPECT_STREQ("QuadTreeBatchedNodeRenderer", GetRendererTypeName(13));
}

TEST_F(RendererTest, DefaultsAndSortingOrder)
{
    TestRenderer* renderer = MakeRenderer(false);
    EXPECT_EQ(kRendererMesh, renderer->GetRendererType());
    EXPECT_EQ(1u, renderer->GetShadowCastingMode());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(0x80008000u, renderer->GetRendererData().sortKey);
    // The order is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464. The low half of the
    // key is then 4464 + 32768 = 37232, or 0x9170, under the unchanged 0x8000 of layer 0.
    renderer->SetSortingOrder(70000);
    EXPECT_EQ(4464, renderer->GetSortingOrder());
    EXPECT_EQ(0x80000000u | uint16_t(4464 + 32768), renderer->GetRendererData().sortKey);
    // The mode has two bits, so 7 comes back as 3, the largest value they hold.
    renderer->SetShadowCastingMode(7);
    EXPECT_EQ(3u, renderer->GetShadowCastingMode());
}

TEST_F(RendererTest, ASortingLayerIDNamesALayerOrIsAnErrorThatChangesNothing)
{
    TagManager* tags = NewObject<TagManager>();
    SetManagerInContext(kTagManager, tags);
    dynamic_array<SortingLayerEntry> layers;
    // The stored layer is the distance from the entry with ID 0, not the list index: Back stands
    // one before Default and becomes -1, Front one after and becomes 1.
    layers.push_back(SortingLayerEntry{"Back", 12});
    layers.push_back(SortingLayerEntry{"Default", 0});
    layers.push_back(SortingLayerEntry{"Front", 77});
    tags->SetSortingLayers(layers);
    TestRenderer* renderer = MakeRenderer(false);
    renderer->SetSortingOrder(5);
    // The cases run in order on one renderer, so an invalid ID expects the values left by the case
    // before it. The 2 is Front's index in the list but no layer's ID, and so it is refused.
    const struct
    {
        int32_t id;
        bool valid;
        int32_t storedID;
        int16_t layer;
    } cases[] = {
        {77, true, 77, 1}, {2, false, 77, 1}, {12, true, 12, -1}, {-5, false, 12, -1}, {0, true, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the error count to that case alone.
        LogCapture log;
        renderer->SetSortingLayerID(c.id);
        EXPECT_EQ(c.valid ? 0 : 1, log.Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).")) << c.id;
        EXPECT_EQ(c.storedID, renderer->GetSortingLayerID()) << c.id;
        EXPECT_EQ(c.layer, renderer->GetSortingLayer()) << c.id;
        // The order of 5 must survive each layer change: ID 77 gives layer 1 and the key
        // 0x80018005.
        EXPECT_EQ(MakeRendererSortKey(c.layer, 5), renderer->GetRendererData().sortKey) << c.id;
    }
    // The checks above are EXPECTs, which let the test run on, so this clean-up is reached even
    // after a failure. The context must not go on pointing at the destroyed manager in later
    // tests.
    Object::DestroyPersistentAware(tags);
    SetManagerInContext(kTagManager, nullptr);
}

TEST_F(RendererTest, RegisteredOnlyWhenEnabledAllowedAndActive)
{
    TestRenderer* renderer = MakeRenderer(false);
    // An explicit update is not enough by itself: with the game object inactive the renderer stays
    // out of the scene.
    renderer->UpdateSceneRegistration();
    EXPECT_FALSE(renderer->IsInScene());  // inactive game object
    renderer->GetGameObject()->Activate();
    renderer->UpdateSceneRegistration();
    ASSERT_TRUE(renderer->IsInScene());
    EXPECT_EQ(1, m_Scene.GetNodeCount());
    // The top two bits of the node's flags hold the shadow casting mode, which is 1 by default.
    EXPECT_EQ(1u, m_Scene.GetNode(renderer->GetSceneHandle()).flags >> 30);

    // Unlike the steps above, the setters for permission and for enabling take effect at once,
    // with no call to UpdateSceneRegistration.
    renderer->SetRenderingAllowed(false);
    EXPECT_FALSE(renderer->IsInScene());
    renderer->SetRenderingAllowed(true);
    // Rendering is allowed again by now, so being disabled is the one condition that keeps the
    // renderer out.
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(0, m_Scene.GetNodeCount());
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, TheSceneNodeSaysWhetherTheGameObjectHandlesOnWillRenderObject)
{
    // A bit of zero would make the flag checks below meaningless, since a listener with that mask
    // would announce nothing; hence the ASSERT.
    const uint32_t bit = WillRenderObjectMessageBit();
    ASSERT_NE(bit, 0u) << "the message takes part in the supported-messages mask";
    TestRenderer* plain = MakeRenderer(true);
    EXPECT_EQ(m_Scene.GetNode(plain->GetSceneHandle()).flags & kSceneNodeWillRenderObject, 0u);

    GameObject* gameObject = MakeGameObject("Listening");
    MessageMaskComponent* listener = Add<MessageMaskComponent>(gameObject);
    // The mask is set before activation, so the node must carry the flag from the moment it is
    // registered, without a later update.
    listener->mask = bit;
    TestRenderer* renderer = Add<TestRenderer>(gameObject);
    gameObject->Activate();
    ASSERT_TRUE(renderer->IsInScene());
    // Looks the node up again on every call, so each check sees the current flags and not an
    // earlier copy.
    const auto flags = [&] { return m_Scene.GetNode(renderer->GetSceneHandle()).flags; };
    EXPECT_NE(flags() & kSceneNodeWillRenderObject, 0u);
    EXPECT_EQ(flags() >> 30, 1u) << "the shadow mode is kept beside it";

    // The script stops handling it, then handles it again: the node follows.
    listener->mask = 0;
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(flags() & kSceneNodeWillRenderObject, 0u);
    listener->mask = bit;
    gameObject->UpdateSupportedMessages();
    EXPECT_NE(flags() & kSceneNodeWillRenderObject, 0u);
    // Turning the message flag off and on must leave the two shadow bits as they were.
    EXPECT_EQ(flags() >> 30, 1u);
}

TEST_F(RendererTest, LockedSceneQueuesAndRemovalMovesTheLastNode)
{
    TestRenderer* first = MakeRenderer(true);  // activation registers it
    EXPECT_EQ(0, first->GetSceneHandle());
    TestRenderer* second = MakeRenderer(false);
    // While the scene is locked its node array must not change, so activation only queues the
    // renderer: the handle stays -1 and one entry is pending. Unlock then adds it behind the
    // first, as node 1.
    m_Scene.Lock();
    second->GetGameObject()->Activate();
    EXPECT_EQ(-1, second->GetSceneHandle());
    EXPECT_EQ(1u, m_Scene.GetPendingCount());
    m_Scene.Unlock();
    EXPECT_EQ(1, second->GetSceneHandle());

    // Removal keeps the nodes packed by moving the last one into the gap. Node 1 becomes node 0
    // and its renderer's handle is rewritten, so a handle kept from before a removal may no longer
    // be valid.
    first->SetEnabled(false);
    EXPECT_EQ(0, second->GetSceneHandle());  // moved into the hole
    EXPECT_EQ(second, m_Scene.GetNode(0).renderer);

    LogCapture log;
    // One node is left, so handle 5 lies outside the array and is reported in the log.
    m_Scene.RemoveRenderer(5);
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
}

TEST_F(RendererTest, DisablingAVisibleRendererMakesItInvisibleOnce)
{
    TestRenderer* renderer = MakeRenderer(true);
    renderer->UpdateSceneRegistration();
    renderer->BecameVisible();
    EXPECT_TRUE(renderer->IsVisible());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_EQ(1, renderer->GetBecameInvisibleCount());
    // The renderer is already disabled and invisible, so the repeated call must not count a second
    // time.
    renderer->SetEnabled(false);
    EXPECT_EQ(1, renderer->GetBecameInvisibleCount());
}

TEST_F(RendererTest, MaterialIndicesAreRangeChecked)
{
    TestRenderer* renderer = MakeRenderer(false);
    renderer->SetMaterialCount(2);
    // The arguments are the material's ID and then the index. With two materials the valid indices
    // are 0 and 1; a write to index 2 is refused, and a read there gives 0.
    EXPECT_TRUE(renderer->SetMaterialID(42, 1));
    EXPECT_EQ(42, renderer->GetMaterialID(1));
    EXPECT_FALSE(renderer->SetMaterialID(7, 2));
    EXPECT_EQ(0, renderer->GetMaterialID(2));
    renderer->SetStaticBatchInfo(0, 5);
    // Resizing to three materials also changes the static batch's sub-mesh count, from the 5 set
    // above to 3.
    renderer->SetMaterialCount(3);
    EXPECT_EQ(3, renderer->GetRendererData().staticBatchSubMeshCount);
}

namespace
{
// Collects the direct children of the root only, in stored order; fields nested in records and
// arrays are left out.
std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    return names;
}

// Gives a null iterator when no direct child has the name, so a caller needs IsNull before it
// reads the node.
TypeTreeIterator FindField(const TypeTree& tree, const char* name)
{
    TypeTreeIterator child = tree.Root().FirstChild();
    while (!child.IsNull() && std::string(child.GetName()) != name)
        child = child.NextSibling();
    return child;
}
} // namespace

TEST_F(RendererTest, StoredFieldsFollowTheComponentInOrderWithTheirTypesAndFlags)
{
    TestRenderer* renderer = MakeRenderer(false);
    TypeTree tree;
    BuildTypeTreeForObject(*renderer, tree, 0);
    // The order matters as much as the names, because a plain stream read has no names to go by.
    // m_GameObject comes from the component, and the rest follow the calls in
    // Renderer::TransferFields.
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_CastShadows", "m_ReceiveShadows", "m_DynamicOccludee",
        "m_MotionVectors", "m_LightProbeUsage", "m_ReflectionProbeUsage", "m_RenderingLayerMask", "m_RendererPriority",
        "m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset", "m_LightmapTilingOffsetDynamic", "m_Materials",
        "m_StaticBatchInfo", "m_StaticBatchRoot", "m_ProbeAnchor", "m_LightProbeVolumeOverride", "m_SortingLayerID",
        "m_SortingLayer", "m_SortingOrder"};
    EXPECT_EQ(expected, FieldNames(tree));

    // The 0x200000 on the tiling offset comes on top of the 0x800001 that Renderer passes for that
    // field.
    const struct { const char* name; const char* type; uint32_t flags; } fields[] = {
        {"m_Enabled", "bool", 0x1}, {"m_ReceiveShadows", "UInt8", 0x100}, {"m_LightmapIndex", "UInt16", 0x800001},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001 | 0x200000}, {"m_StaticBatchInfo", "StaticBatchInfo", 0x1},
        {"m_StaticBatchRoot", "PPtr<Transform>", 0x1}, {"m_LightProbeVolumeOverride", "PPtr<GameObject>", 0},
        {"m_SortingLayerID", "int", 0x800001}, {"m_SortingOrder", "SInt16", 0x1},
    };
    for (const auto& field : fields)
    {
        TypeTreeIterator node = FindField(tree, field.name);
        ASSERT_FALSE(node.IsNull()) << field.name;
        EXPECT_STREQ(field.type, node.GetTypeName()) << field.name;
        // Bits 0x4000 and 0x8000 are left out of the comparison; the alignment mark 0x4000 has its
        // own checks below.
        EXPECT_EQ(field.flags, node.GetNode().m_MetaFlag & ~0xC000u) << field.name;
    }
    // The last flag byte and the materials array end aligned groups.
    EXPECT_NE(0u, FindField(tree, "m_ReflectionProbeUsage").GetNode().m_MetaFlag & 0x4000u);
    EXPECT_NE(0u, FindField(tree, "m_Materials").GetNode().m_MetaFlag & 0x4000u);
    // The element's type is the second child of the node directly under the field.
    TypeTreeIterator element = FindField(tree, "m_Materials").FirstChild().FirstChild().NextSibling();
    ASSERT_FALSE(element.IsNull());
    EXPECT_STREQ("PPtr<Material>", element.GetTypeName());
}

TEST_F(RendererTest, StreamRoundTripKeepsEveryFieldAndEachMaterialTakesTwelveBytes)
{
    TestRenderer* source = MakeRenderer(false);
    // The size with no materials is the baseline, so the difference to the later stream is the
    // cost of the three materials alone: 36 bytes. The other values set in between have a fixed
    // size and do not shift it.
    dynamic_array<uint8_t> withoutMaterials;
    WriteObjectToBytes(*source, withoutMaterials, 0);

    source->SetMaterialCount(3);
    source->SetMaterialID(11, 0);
    source->SetMaterialID(12, 1);
    source->SetMaterialID(13, 2);
    source->SetShadowCastingMode(2);
    source->SetSortingOrder(-5);
    source->SetSortingLayer(3);
    source->SetStaticBatchInfo(1, 2);
    source->SetProbeAnchor(PPtr<Transform>(40));
    source->SetStaticBatchRoot(PPtr<Transform>(41));
    source->SetLightProbeVolumeOverride(PPtr<GameObject>(42));
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    EXPECT_EQ(withoutMaterials.size() + 3 * 12, bytes.size());
    EXPECT_EQ(0u, bytes.size() % 4);

    TestRenderer* copy = MakeRenderer(false);
    // The 7 is the anchor held before the load. Reading 40 over it must leave 7 as the previous
    // anchor; the checked read below does the same with 9.
    copy->SetProbeAnchor(PPtr<Transform>(7));
    ReadObjectFromBytes(*copy, bytes, 0);
    EXPECT_EQ(3u, copy->GetMaterialCount());
    EXPECT_EQ(13, copy->GetMaterialID(2));
    EXPECT_EQ(2u, copy->GetShadowCastingMode());
    EXPECT_EQ(-5, copy->GetSortingOrder());
    EXPECT_EQ(3, copy->GetSortingLayer());
    EXPECT_EQ(1, copy->GetRendererData().staticBatchFirstSubMesh);
    EXPECT_EQ(2, copy->GetRendererData().staticBatchSubMeshCount);
    EXPECT_EQ(41, copy->GetStaticBatchRoot().GetInstanceID());
    EXPECT_EQ(40, copy->GetProbeAnchor().GetInstanceID());
    EXPECT_EQ(7, copy->GetPreviousProbeAnchor().GetInstanceID());
    EXPECT_EQ(42, copy->GetLightProbeVolumeOverride().GetInstanceID());

    // The same bytes through the checked read.
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    TestRenderer* checked = MakeRenderer(false);
    checked->SetProbeAnchor(PPtr<Transform>(9));
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    EXPECT_EQ(12, checked->GetMaterialID(1));
    EXPECT_EQ(2u, checked->GetShadowCastingMode());
    EXPECT_EQ(2, checked->GetRendererData().staticBatchSubMeshCount);
    EXPECT_EQ(40, checked->GetProbeAnchor().GetInstanceID());
    EXPECT_EQ(9, checked->GetPreviousProbeAnchor().GetInstanceID());
}

TEST_F(RendererTest, CheckedReadMasksFlagBytesKeepsAbsentFieldsAndNeverTouchesTypeOrVisibility)
{
    // An old layout holding only two of the flag bytes, with values wider than their fields.
    TypeTree old;
    {
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "TestRenderer", nullptr, 0);
        build.TransferBasic("m_CastShadows", "UInt8", nullptr, 1);
        // Light probe usage stands before shadow receiving here, while TransferFields asks for
        // them the other way round, so the checked read has to match by name and not by position.
        build.TransferBasic("m_LightProbeUsage", "UInt8", nullptr, 1);
        build.TransferBasic("m_ReceiveShadows", "UInt8", nullptr, 1);
        build.EndField();
    }
    StreamWriteTransfer writer;
    // Each byte is cut to its field's width: 7 in two bits is 3, 9 (binary 1001) in three bits is
    // 1, and 0xFE in one bit is 0.
    writer.Write<uint8_t>(7);
    writer.Write<uint8_t>(9);
    writer.Write<uint8_t>(0xFE);
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    TestRenderer* renderer = MakeRenderer(true);
    renderer->UpdateSceneRegistration();
    // Visibility and the material count are set before the read. The old layout holds neither, so
    // both must come through unchanged.
    renderer->BecameVisible();
    renderer->SetMaterialCount(2);
    ASSERT_TRUE(ReadObjectChecked(*renderer, old, bytes));
    EXPECT_EQ(3u, renderer->GetShadowCastingMode());
    EXPECT_EQ(1u, renderer->GetLightProbeUsage());
    EXPECT_FALSE(renderer->GetReceiveShadows());  // 0xFE keeps only its lowest bit
    EXPECT_TRUE(renderer->GetDynamicOccludee());  // absent: the constructor's 1
    EXPECT_EQ(0, renderer->GetRendererPriority());
    EXPECT_EQ(1u, renderer->GetRenderingLayerMask());
    EXPECT_EQ(2u, renderer->GetMaterialCount());
    EXPECT_EQ(kRendererMesh, renderer->GetRendererType());
    EXPECT_TRUE(renderer->IsVisible());
}

namespace
{
// Notes what it hears as "<name> visible", "<name> invisible" or "<name> gone".
class NotingVisibilityListener : public RendererVisibilityListener
{
public:
    // The listeners of a test share one list, which shows the order between them. It is held by
    // reference and has to outlive them.
    NotingVisibilityListener(const char* name, std::vector<std::string>& heard) : m_Name(name), m_Heard(heard) {}
    void RendererBecameVisible(Renderer&) override { m_Heard.push_back(m_Name + " visible"); }
    void RendererBecameInvisible(Renderer&) override { m_Heard.push_back(m_Name + " invisible"); }
    void RendererGone(Renderer&) override { m_Heard.push_back(m_Name + " gone"); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Heard;
};
} // namespace

TEST_F(RendererTest, VisibilityListenersHearEachChangeOnceAndTheRenderersEnd)
{
    std::vector<std::string> heard;
    NotingVisibilityListener first("first", heard);
    NotingVisibilityListener second("second", heard);
    TestRenderer* renderer = MakeRenderer(true);
    renderer->UpdateSceneRegistration();
    renderer->AddVisibilityListener(first);
    renderer->AddVisibilityListener(second);
    // Adding a listener that is already there neither repeats its messages nor changes its place.
    renderer->AddVisibilityListener(first);
    renderer->BecameVisible();
    EXPECT_EQ((std::vector<std::string>{"first visible", "second visible"}), heard) << "in the order added, a listener added twice once";

    heard.clear();
    renderer->RemoveVisibilityListener(second);
    // Removing a listener that is no longer there has no effect.
    renderer->RemoveVisibilityListener(second);
    renderer->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"first invisible"}), heard) << "disabling a visible renderer hides it";

    heard.clear();
    renderer->AddVisibilityListener(second);
    // The renderer is already invisible, so its end brings no further "invisible" message. The
    // farewell runs from the last listener added to the first, the reverse of the visibility
    // messages. The renderer pointer must not be used after this call.
    DestroyGameObject(renderer->GetGameObject());
    EXPECT_EQ((std::vector<std::string>{"second gone", "first gone"}), heard);
}
