/*
 * Tests the LOD group component on real game objects: its registration with the manager, the mask
 * and group index it puts on renderer nodes, the query, reading of older data, and updates after
 * transform changes. MakeGroup resets a group to its three default LODs, lists the renderers,
 * activates the game object and calls OnLoaded, so the group is registered when a test gets it. A
 * group index of 0 means unregistered. Indices can change when another group leaves, so they are
 * read from the group when needed.
 */
#include "Runtime/Graphics/LODGroup.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/LODGroupQuery.h"
#include "Runtime/Graphics/LODGroupTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TEST_F(LODGroupTest, AResetGroupHasThreeLODsAndRegistersItsRecordAtItsWorldSize)
{
    // The negative scale on z shows that the size comes from absolute values: 4 is the largest,
    // and 4 / 0.1 gives the cull distance of 40.
    LODGroup* group = MakeGroup("group", {}, Vector3f(2, 3, -4));
    ASSERT_EQ(3u, group->GetLODs().size());
    EXPECT_EQ(0.6f, group->GetLODs()[0].screenRelativeHeight);
    EXPECT_EQ(0.3f, group->GetLODs()[1].screenRelativeHeight);
    EXPECT_EQ(0.1f, group->GetLODs()[2].screenRelativeHeight);
    ASSERT_NE(0u, group->GetGroupIndex());
    const LODGroupRecord& record = GetLODGroupManager()->GetRecord(group->GetGroupIndex());
    EXPECT_EQ(4.0f, record.worldSize) << "the largest absolute scale";
    EXPECT_NEAR(40.0f, record.cullDistance, 1e-4f);

    // Disabling gives the record back, so the index falls to 0 until the group is enabled again.
    group->SetEnabled(false);
    EXPECT_EQ(0u, group->GetGroupIndex());
    group->SetEnabled(true);
    EXPECT_NE(0u, group->GetGroupIndex());

    // Three LODs and seven more make ten; the check cuts them to the eight that a record and its
    // mask can hold.
    for (int i = 0; i < 7; ++i)
        group->GetLODs().push_back(LOD());
    group->CheckConsistency();
    EXPECT_EQ(8u, group->GetLODs().size());
}

TEST_F(LODGroupTest, RenderersCarryTheirGroupAndMaskAndStayWithTheFirstGroup)
{
    LineRenderer* shared = MakeRenderer("shared");
    LineRenderer* far = MakeRenderer("far");
    // `shared` is in LOD 0 and LOD 1 and so carries both bits, while `far` has only the bit of LOD
    // 1.
    LODGroup* first = MakeGroup("first", {{shared}, {shared, far}});
    EXPECT_EQ(0b011, NodeOf(shared).lodMask);
    EXPECT_EQ(0b010, NodeOf(far).lodMask);
    // The low 28 bits of the node flags are compared with the group index. The default record
    // capacity of 0x10000000 keeps every index within them.
    EXPECT_EQ(first->GetGroupIndex(), NodeOf(shared).flags & 0x0FFFFFFFu);
    EXPECT_EQ(first->GetInstanceID(), LODGroup::GetLinkedGroup(shared->GetInstanceID()));

    LogCapture log;
    LODGroup* second = MakeGroup("second", {{shared}});
    // At least one warning is asked for, not an exact number, so registering more than once does
    // not fail the test.
    EXPECT_LE(1, log.Count("Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."));
    EXPECT_EQ(first->GetInstanceID(), LODGroup::GetLinkedGroup(shared->GetInstanceID()));

    // The first group goes: the second takes its record index.
    const uint32_t index = first->GetGroupIndex();
    // The index has to be read before this line, since disabling resets it to 0. Removal moves the
    // last record into the hole, and the second group must learn its new index.
    first->SetEnabled(false);
    EXPECT_EQ(index, second->GetGroupIndex());
    // `far` belongs to the first group only, so nothing takes it over and both its index and its
    // mask are cleared.
    EXPECT_EQ(0u, NodeOf(far).flags & 0x0FFFFFFFu);
    EXPECT_EQ(0, NodeOf(far).lodMask);
}

TEST_F(LODGroupTest, TheQueryNamesEachLODsRenderers)
{
    LineRenderer* near = MakeRenderer("near");
    // The empty middle LOD must still be counted, with 0 slots, or the slots after it would be
    // taken for the wrong LOD.
    LODGroup* group = MakeGroup("group", {{near}, {}, {near}});
    LODGroupInfo info;
    ASSERT_TRUE(QueryLODGroup(*group->GetGameObject(), info));
    EXPECT_EQ(group->GetInstanceID(), info.instanceID);
    ASSERT_EQ(3u, info.lodSlotCounts.size());
    EXPECT_EQ(1u, info.lodSlotCounts[0]);
    EXPECT_EQ(0u, info.lodSlotCounts[1]);
    // The same renderer fills two slots, one for each LOD that lists it; slot 1 belongs to LOD 2.
    ASSERT_EQ(2u, info.slotRenderers.size());
    EXPECT_EQ(near->GetInstanceID(), info.slotRenderers[1]);
    // Being listed in a group does not make the renderer's own game object the owner of one.
    EXPECT_FALSE(QueryLODGroup(*near->GetGameObject(), info));
}

TEST_F(LODGroupTest, FirstVersionLODsGiveTheGroupTheirFadeMode)
{
    // The stored numbers do not match the enum: 1 means range fade and 2 cross-fade in the old
    // data, the reverse of LODFadeMode. A plain cast would swap the two.
    const struct
    {
        int32_t storedMode;
        LODFadeMode mode;
    } cases[] = {{1, kLODFadeRangeFade}, {2, kLODFadeCrossFade}, {0, kLODFadeNone}};
    for (const auto& c : cases)
    {
        TypeTree old;
        {
            // Describes the old layout, in which each LOD had its own fade mode between the height
            // and the width.
            TypeTreeTransfer build(old, 0, nullptr, 0);
            build.BeginField("Base", "LODGroup", nullptr, 0);
            build.SetVersion(1);
            build.BeginField("m_LODs", "vector", nullptr, 0);
            build.BeginArray("Array", "Array", nullptr, 0);
            build.BeginField("data", "LODStruct50", nullptr, 0);
            float value = 0;
            int32_t mode = 0;
            build.TransferBasic("screenRelativeHeight", "float", &value, 4, 0);
            build.TransferBasic("fadeMode", "int", &mode, 4, 0);
            build.TransferBasic("fadeTransitionWidth", "float", &value, 4, 0);
            build.EndField();
            build.EndArray();
            build.EndField();
            build.EndField();
        }
        // The bytes have to follow the field order of the tree: the element count, then height,
        // mode and width of the single LOD.
        StreamWriteTransfer writer;
        writer.WriteCount(1);
        writer.Write<float>(0.25f);
        writer.Write<int32_t>(c.storedMode);
        writer.Write<float>(0.5f);
        dynamic_array<uint8_t> bytes;
        bytes.assign(writer.GetData().begin(), writer.GetData().end());
        LODGroup* group = Add<LODGroup>(MakeGameObject("old"));
        ASSERT_TRUE(ReadObjectChecked(*group, old, bytes, kTransferSkipComponents));
        ASSERT_EQ(1u, group->GetLODs().size()) << c.storedMode;
        EXPECT_EQ(0.25f, group->GetLODs()[0].screenRelativeHeight);
        EXPECT_EQ(0.5f, group->GetLODs()[0].fadeTransitionWidth);
        EXPECT_EQ(c.mode, group->GetFadeMode()) << c.storedMode;
    }

    // The second half writes a group in the current layout and reads it back directly, without a
    // type tree; the fade mode must survive on the group itself.
    LODGroup* source = MakeGroup("source", {});
    source->SetFadeMode(kLODFadeCrossFade);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    LODGroup* copy = Add<LODGroup>(MakeGameObject("copy"));
    StreamReadTransfer reader(bytes.data(), bytes.size());
    copy->ReadFromStream(reader);
    // Checked first, because the values below mean nothing after a failed read.
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_EQ(3u, copy->GetLODs().size());
    EXPECT_EQ(kLODFadeCrossFade, copy->GetFadeMode());
}

TEST_F(LODGroupTest, ARendererDestroyedBeforeItsGroupLetsGoIsSkipped)
{
    LineRenderer* gone = MakeRenderer("gone");
    LineRenderer* kept = MakeRenderer("kept");
    // The ID is kept aside because `gone` must not be used once its game object is destroyed.
    const int32_t goneID = gone->GetInstanceID();
    LODGroup* group = MakeGroup("group", {{gone, kept}});
    // The order is the point: the renderer goes first, and the group then has to release a list
    // with an entry that no longer resolves. The link of the dead ID must go as well, and `kept`
    // must still be released.
    DestroyGameObject(gone->GetGameObject());
    group->SetEnabled(false);
    EXPECT_EQ(0, LODGroup::GetLinkedGroup(goneID));
    EXPECT_EQ(0, LODGroup::GetLinkedGroup(kept->GetInstanceID()));
    EXPECT_EQ(0, NodeOf(kept).lodMask);
}

TEST_F(LODGroupTest, TheQualityLevelSetsTheBiasAndMaximumLevelOfTheMainManager)
{
    // The quality settings reach the manager through a function pointer, which must be installed
    // before it is called.
    ASSERT_NE(nullptr, GetQualityApplyFunctions().setLODSettings);
    GetQualityApplyFunctions().setLODSettings(2.0f, 1);
    EXPECT_EQ(2.0f, GetLODGroupManager()->GetLODBias());
    LODGroup* group = MakeGroup("group", {});
    LODCameraParameters camera;
    camera.orthographic = true;
    // The metric is 2 * 0.5 / 2 = 0.5, well inside LOD 0, so only the maximum level of 1 can
    // explain the mask of LOD 1.
    camera.orthographicSize = 0.5f;
    EXPECT_EQ(0b010, GetLODGroupManager()->ComputeCameraLOD(3, camera, 1.0, 0.02f).masks[group->GetGroupIndex()]) << "LOD 0 is skipped";
}

TEST_F(LODGroupTest, MovesRewriteTheReferencePointAndScaleChangesTheWholeRecord)
{
    LODGroup* group = MakeGroup("group", {});
    Transform* transform = TransformOf(group->GetGameObject());
    // An update before any change, so that the next one has just the move to handle.
    UpdateLODGroups();
    transform->SetLocalPosition(Vector3f(4, 0, 0));
    UpdateLODGroups();
    const LODGroupRecord& record = GetLODGroupManager()->GetRecord(group->GetGroupIndex());
    // A move rewrites the reference point and leaves the size at 1.
    EXPECT_EQ(4.0f, record.worldReferencePoint.x);
    EXPECT_EQ(1.0f, record.worldSize);
    // A new scale changes the size and with it each distance: 3 / 0.1 = 30 for culling.
    transform->SetLocalScale(Vector3f(3, 1, 1));
    UpdateLODGroups();
    EXPECT_EQ(3.0f, GetLODGroupManager()->GetRecord(group->GetGroupIndex()).worldSize);
    EXPECT_NEAR(30.0f, GetLODGroupManager()->GetRecord(group->GetGroupIndex()).cullDistance, 1e-4f);
}
