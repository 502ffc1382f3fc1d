/*
 * Tests the occlusion portal's open state, list membership and stream form, and the occlusion
 * area's defaults, stream form and type tree. The fixture gives the global renderer scene a
 * recorder as its occlusion source, so the states a portal sends while loading or being
 * deactivated end up as index and open pairs that the tests compare in order. Portals are driven
 * by hand: a test creates one, sets its index and flag, and calls OnLoaded itself where the portal
 * has to be listed.
 */
#include "Runtime/Graphics/RenderScene/OcclusionArea.h"
#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Records the portal states handed to the occlusion module; its data is itself.
class PortalStateRecorder : public StaticOcclusionSource
{
public:
    void* GetOcclusionData(dynamic_array<int32_t>&) override { return this; }
    int32_t GetObjectCount(void*) override { return 0; }
    int32_t GetUserIndex(void*, int32_t) override { return -1; }
    SceneRenderer* FindRenderer(int32_t) override { return nullptr; }
    void* CreateQueryData(void*) override { return nullptr; }
    void DestroyQueryData(void*) override {}
    // Repeats are appended too, so a state sent twice shows up as two entries.
    void SetPortalState(void*, void*, int32_t index, bool open) override { states.push_back({index, open}); }
    std::vector<std::pair<int32_t, bool>> states;
};

class OcclusionComponentsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterOcclusionPortalClass();
        RegisterOcclusionAreaClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        EngineRendererScene& scene = GetEngineRendererScene();
        // Has to precede the rebuild, which loads its data from the source set at that moment.
        scene.SetStaticOcclusionSource(&m_Recorder);
        scene.RebuildStaticScene(); // loads the recorder's data
    }
    void TearDown() override
    {
        // The object fixture is torn down while the scene still exists. The scene goes next,
        // before m_Recorder, which it was given by address, is destroyed with the fixture.
        GameObjectTest::TearDown();
        DestroyEngineRendererScene();
    }
    // The portal starts with its open flag set and index -1; its game object stays inactive unless
    // `active` is passed.
    OcclusionPortal* MakePortal(bool active)
    {
        GameObject* gameObject = MakeGameObject("Portal");
        OcclusionPortal* portal = Add<OcclusionPortal>(gameObject);
        if (active)
            gameObject->Activate();
        return portal;
    }

    PortalStateRecorder m_Recorder;
};

typedef std::vector<std::pair<int32_t, bool>> PortalStates;
} // namespace

// IsOpen combines the stored flag with the object's activity, so the flag cleared at the start
// shows only after Activate.
TEST_F(OcclusionComponentsTest, AnInactivePortalReportsOpenAndAClosedActiveOneClosed)
{
    OcclusionPortal* portal = MakePortal(false);
    portal->SetOpen(false);
    EXPECT_TRUE(portal->IsOpen());
    portal->GetGameObject()->Activate();
    EXPECT_FALSE(portal->IsOpen());
    portal->SetOpen(true);
    EXPECT_TRUE(portal->IsOpen());
}

TEST_F(OcclusionComponentsTest, APortalLoadedInactiveStaysOutOfTheListAndSilentWithoutAnIndex)
{
    // The list is global, so the tests compare with the count at the start instead of expecting
    // absolute numbers.
    const size_t before = GetOcclusionPortalCount();
    OcclusionPortal* portal = MakePortal(false);
    // The index is still -1 here, so there is no portal to address and no state may be sent.
    portal->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_FALSE(portal->IsInPortalList());
    EXPECT_EQ(before, GetOcclusionPortalCount());
    EXPECT_TRUE(m_Recorder.states.empty());
}

TEST_F(OcclusionComponentsTest, LoadingTwiceListsOnceAndDeactivationReportsOpen)
{
    const size_t before = GetOcclusionPortalCount();
    OcclusionPortal* portal = MakePortal(true);
    // Both loads run with index -1. The second finds the node already linked, and neither sends a
    // state, which the exact comparison below confirms as well.
    portal->OnLoaded(kDefaultAwakeFromLoad);
    portal->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(before + 1, GetOcclusionPortalCount());

    portal->SetPortalIndex(4);
    portal->SetOpen(false);
    portal->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ((PortalStates{{4, false}}), m_Recorder.states);

    // The flag stays false, yet deactivation sends open for index 4 and unlinks the portal.
    portal->GetGameObject()->Deactivate(0);
    EXPECT_EQ((PortalStates{{4, false}, {4, true}}), m_Recorder.states);
    EXPECT_FALSE(portal->IsInPortalList());
    EXPECT_EQ(before, GetOcclusionPortalCount());
}

TEST_F(OcclusionComponentsTest, ClearingTheStaticSceneResetsListedPortalIndices)
{
    OcclusionPortal* portal = MakePortal(true);
    // Loading the active portal lists it. The reset walks that list, so an unlisted portal would
    // keep its index 2.
    portal->OnLoaded(kDefaultAwakeFromLoad);
    portal->SetPortalIndex(2);
    GetEngineRendererScene().ClearStaticScene();
    EXPECT_EQ(-1, portal->GetPortalIndex());
}

TEST_F(OcclusionComponentsTest, PortalStreamIsOpenAlignedThenCentreAndSize)
{
    OcclusionPortal* portal = MakePortal(false);
    portal->SetOpen(false);
    portal->SetCenter(Vector3f(1, 2, 3));
    portal->SetSize(Vector3f(4, 5, 6));
    StreamWriteTransfer writer;
    portal->WriteToStream(writer);
    const auto& bytes = writer.GetData();
    // Ends the test on a short stream, where the unsigned subtraction below would wrap.
    ASSERT_GE(bytes.size(), 28u);
    // One byte for the flag, 3 of padding, 12 of centre and 12 of size make 28. Counting back from
    // the end skips the component's own part whatever its length.
    const size_t fieldsStart = bytes.size() - 28;
    EXPECT_EQ(0, bytes[fieldsStart]);
    float values[6];
    std::memcpy(values, bytes.data() + fieldsStart + 4, sizeof values);
    // The first float is the centre's x and the last the size's z, which pins the order of the two
    // vectors.
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(6.0f, values[5]);

    OcclusionPortal* copy = MakePortal(false);
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    // GetOpen is used because the copy is inactive and IsOpen would be true whatever was read. A
    // new portal starts open, so false can only come from the stream.
    EXPECT_FALSE(copy->GetOpen());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetSize());
}

TEST_F(OcclusionComponentsTest, AreaDefaultsAndStreamRoundTrip)
{
    OcclusionArea* area = Add<OcclusionArea>(MakeGameObject("Area"));
    area->SetSize(Vector3f(-2, 0, 3));
    area->ResetToDefaults();
    EXPECT_EQ(Vector3f(1, 1, 1), area->GetSize());
    EXPECT_EQ(Vector3f(0, 0, 0), area->GetCenter());
    EXPECT_TRUE(area->IsViewVolume());

    StreamWriteTransfer component;
    // The qualified call writes the component part alone, whose length is the base for the size
    // comparison below.
    area->Nuvro::Component::WriteToStream(component);
    area->SetSize(Vector3f(-2, 0, 3)); // accepted as it is
    area->SetCenter(Vector3f(7, 8, 9));
    area->SetViewVolume(false);
    StreamWriteTransfer writer;
    area->WriteToStream(writer);
    EXPECT_EQ(component.GetData().size() + 28, writer.GetData().size()) << "12 + 12 + 1 bytes, aligned to 4";

    OcclusionArea* copy = Add<OcclusionArea>(MakeGameObject("Copy"));
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(Vector3f(-2, 0, 3), copy->GetSize());
    EXPECT_EQ(Vector3f(7, 8, 9), copy->GetCenter());
    EXPECT_FALSE(copy->IsViewVolume());
}

TEST_F(OcclusionComponentsTest, AreaTypeTreeAndACheckedReadWithoutTheViewVolumeField)
{
    OcclusionArea* area = Add<OcclusionArea>(MakeGameObject("Area"));
    TypeTree built;
    BuildTypeTreeForObject(*area, built, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = built.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    // Makes names.end() - 3 valid; fields of the component itself come before the last three.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"m_Size", "m_Center", "m_IsViewVolume"}), std::vector<std::string>(names.end() - 3, names.end()));

    // A stored layout with the two vectors only.
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "OcclusionArea", nullptr, 0);
        TypeTreeFields fields(build);
        Vector3f size, center;
        fields.Value("m_Size", size);
        fields.Value("m_Center", center);
        build.EndField();
    }
    // 24 bytes that match the layout built above: size 2, 3, 4, then centre 5, 6, 7.
    const float values[] = {2, 3, 4, 5, 6, 7};
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    // False differs from the default of true, so the last check tells a field left alone from one
    // reset to its default.
    area->SetViewVolume(false);
    EXPECT_TRUE(ReadObjectChecked(*area, tree, bytes));
    EXPECT_EQ(Vector3f(2, 3, 4), area->GetSize());
    EXPECT_EQ(Vector3f(5, 6, 7), area->GetCenter());
    EXPECT_FALSE(area->IsViewVolume());
}
