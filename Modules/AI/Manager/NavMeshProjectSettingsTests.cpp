/*
 * Checks the defaults of the navigation project settings, the corrections made when stored data is
 * read, and the lookups. StoredSettings writes the stored layout with lists of free length, which
 * the settings object itself could not produce, for it holds exactly 32 areas. ReadStored turns
 * such a value into bytes and reads them into a reset object, either in plain stream order or
 * through a type tree. The loading tests run both ways, because the two paths must end in the same
 * settings. The last test instead writes a real settings object and reads its own bytes back.
 */
#include "Modules/AI/Manager/NavMeshProjectSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Objects made by Make are remembered and destroyed in TearDown, so a test may make several, one
// per case, without cleaning up itself.
class NavMeshProjectSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterNavMeshProjectSettingsClass(); }
    NavMeshProjectSettings* Make()
    {
        NavMeshProjectSettings* settings = NewObject<NavMeshProjectSettings>();
        m_Made.push_back(settings);
        return settings;
    }
    void TearDown() override
    {
        for (Object* o : m_Made)
            Object::DestroyPersistentAware(o);
        // The base teardown comes last, so the objects are gone before the fixture beneath them
        // ends.
        ObjectModelTest::TearDown();
    }
    std::vector<Object*> m_Made;
};

// Settings as stored: the areas, the last ID, the records and the names.
struct StoredSettings
{
    // This list may hold fewer than 32 areas; one entry here stores area 0 alone.
    std::vector<NavMeshAreaData> areas;
    // 12 is neither the member's initial 0 nor the default ID, so finding 12 after a read shows
    // that it came from the data.
    int32_t lastAgentTypeID = 12;
    std::vector<NavMeshBuildSettings> settings;
    std::vector<core::string> names;
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        // The order of the fields and the padding must match the settings' own transfer: the plain
        // stream carries no names, so a field out of place would shift all that follows.
        fields.Version(2);
        fields.Array("areas", areas, [&](NavMeshAreaData& area) {
            fields.Record("data", "NavMeshAreaData", &area, [&] {
                fields.String("name", area.name);
                fields.Basic("cost", area.cost);
            });
        });
        fields.Basic("m_LastAgentTypeID", lastAgentTypeID);
        fields.Array("m_Settings", settings, [&](NavMeshBuildSettings& s) { TransferNavMeshBuildSettingsField(fields, "data", s); });
        fields.Align();
        TransferStringArray(fields, "m_SettingNames", names);
        fields.Align();
    }
};

// Reads the stored settings into a reset object, through the plain stream or the type tree.
void ReadStored(NavMeshProjectSettings& target, StoredSettings& stored, bool checked)
{
    // The reset gives areas the data does not mention their default name and cost, which the short
    // area lists rely on.
    target.ResetToDefaults();
    StreamWriteTransfer writer(0);
    StreamWriteFields writeFields(writer);
    stored.TransferFields(writeFields);
    if (!checked)
    {
        // The plain path takes the bytes in field order, with no description of their layout.
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        target.ReadFromStream(reader);
        return;
    }
    TypeTree tree;
    TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
    // The tree describes the stored value, not the target, under the target's type name. Its root
    // field must be closed by EndField before the tree is used for reading.
    build.BeginField("Base", "NavMeshProjectSettings", &stored, 0);
    TypeTreeFields fields(build);
    stored.TransferFields(fields);
    build.EndField();
    ReadObjectChecked(target, tree, dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end()));
}

// Sizes other than the radius keep the struct's defaults. A radius other than 0.5 marks a stored
// record, so a test can tell it from an inserted one.
NavMeshBuildSettings Record(int32_t id, float radius = 0.5f)
{
    NavMeshBuildSettings s;
    s.agentTypeID = id;
    s.agentRadius = radius;
    return s;
}
} // namespace

TEST_F(NavMeshProjectSettingsTest, DefaultsNameThreeAreasAndOneHumanoidAgentType)
{
    NavMeshProjectSettings* settings = Make();
    settings->ResetToDefaults();
    EXPECT_EQ(std::string(settings->GetAreaName(0).c_str()), "Walkable");
    EXPECT_EQ(std::string(settings->GetAreaName(1).c_str()), "Not Walkable");
    EXPECT_EQ(std::string(settings->GetAreaName(2).c_str()), "Jump");
    EXPECT_TRUE(settings->GetAreaName(3).empty());
    EXPECT_EQ(settings->GetAreaCost(0), 1.0f);
    EXPECT_EQ(settings->GetAreaCost(1), 1.0f);
    EXPECT_EQ(settings->GetAreaCost(2), 2.0f);
    // Area 31 is the last of the table; areas without a name cost 1.
    EXPECT_EQ(settings->GetAreaCost(31), 1.0f);
    // The number is written out rather than taken from the constant, so a change of the constant
    // fails here.
    EXPECT_EQ(settings->GetLastAgentTypeID(), -887442657);
    ASSERT_EQ(settings->GetSettingsCount(), 1);
    EXPECT_EQ(settings->GetSettingsByIndex(0)->agentClimb, 0.75f);
    EXPECT_EQ(settings->GetSettingsByIndex(0)->agentTypeID, 0);
    ASSERT_EQ(settings->GetSettingNames().size(), 1u);
    EXPECT_EQ(std::string(settings->GetSettingNames()[0].c_str()), "Humanoid");
}

TEST_F(NavMeshProjectSettingsTest, LoadingCorrectsTheFirstAreaNameTheFirstRecordAndTheFirstName)
{
    // Both read paths must make the same corrections.
    for (bool checked : {false, true})
    {
        // Area 0 "Default" becomes "Walkable"; lower case stays.
        for (const char* name : {"Default", "default"})
        {
            StoredSettings stored;
            stored.areas = {{name, 3.0f}};
            stored.settings = {Record(0)};
            stored.names = {"Small"};
            NavMeshProjectSettings* settings = Make();
            ReadStored(*settings, stored, checked);
            // The comparison is exact: "Default" is renamed, "default" is kept. The rename touches
            // the name only, so the stored cost of 3 survives.
            EXPECT_EQ(std::string(settings->GetAreaName(0).c_str()), std::string(name) == "Default" ? "Walkable" : "default");
            EXPECT_EQ(settings->GetAreaCost(0), 3.0f);
            EXPECT_EQ(std::string(settings->GetSettingNames()[0].c_str()), "Small");
            EXPECT_EQ(settings->GetLastAgentTypeID(), 12);
        }
        const struct
        {
            std::vector<NavMeshBuildSettings> records;
            std::vector<core::string> names;
            // A first record with an ID other than 0 gets a new record in front: {5} becomes {0,
            // 5}. Names are treated apart from records, and only a missing or empty first name is
            // filled in.
            std::vector<int32_t> expectedIDs;
            std::vector<std::string> expectedNames;
        } cases[] = {
            {{}, {}, {0}, {"Humanoid"}},
            {{Record(5, 0.25f)}, {""}, {0, 5}, {"Humanoid"}},
            {{Record(5, 0.25f)}, {"Big", "Extra"}, {0, 5}, {"Big", "Extra"}},  // names not shifted
            {{Record(0, 0.25f), Record(9)}, {"A", "B"}, {0, 9}, {"A", "B"}},
        };
        for (const auto& c : cases)
        {
            StoredSettings stored;
            stored.settings = c.records;
            stored.names = c.names;
            NavMeshProjectSettings* settings = Make();
            ReadStored(*settings, stored, checked);
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < settings->GetSettingsCount(); ++i)
                ids.push_back(settings->GetSettingsByIndex(i)->agentTypeID);
            EXPECT_EQ(ids, c.expectedIDs);
            // Comparing whole lists checks the number and order of the names as well as their
            // text.
            std::vector<std::string> names;
            for (const core::string& n : settings->GetSettingNames())
                names.emplace_back(n.c_str());
            EXPECT_EQ(names, c.expectedNames);
            const NavMeshBuildSettings* first = settings->GetSettingsByIndex(0);
            // This is the case in which loading inserts a record. With a stored {5, radius 0.25}
            // the first radius is 0.5, as the stored record moved to index 1; with {0, radius
            // 0.25} nothing is inserted and the first radius stays 0.25.
            if (c.records.empty() || c.records[0].agentTypeID != 0)
            {
                // The inserted record: bare defaults with the taller climb.
                EXPECT_EQ(first->agentRadius, 0.5f);
                EXPECT_EQ(first->agentHeight, 2.0f);
                EXPECT_EQ(first->agentSlope, 45.0f);
                EXPECT_EQ(first->agentClimb, 0.75f);
                EXPECT_EQ(first->tileSize, 256);
            }
            else
                EXPECT_EQ(first->agentRadius, 0.25f);
        }
    }
}

TEST_F(NavMeshProjectSettingsTest, AStoredAreaListChangesOnlyTheAreasItHolds)
{
    for (bool checked : {false, true})
    {
        StoredSettings stored;
        // Ten entries fill areas 0 to 9. Area 9 must therefore cost 5, while area 10, the first
        // one not stored, keeps the 1 from the reset.
        for (int i = 0; i < 10; ++i)
            stored.areas.push_back({"Area", 5.0f});
        NavMeshProjectSettings* settings = Make();
        ReadStored(*settings, stored, checked);
        EXPECT_EQ(settings->GetAreaCost(9), 5.0f);
        EXPECT_EQ(settings->GetAreaCost(10), 1.0f);
        EXPECT_EQ(std::string(settings->GetAreaName(9).c_str()), "Area");
    }
}

TEST_F(NavMeshProjectSettingsTest, LookupsOutsideTheTablesAnswerNone)
{
    NavMeshProjectSettings* settings = Make();
    settings->ResetToDefaults();
    // Index 31 is the last valid one and 32 the first outside, so the two cost lookups below test
    // both sides of the limit.
    settings->SetArea(31, "Last", 7.5f);
    // The list now holds IDs 0 and 42, which makes index 1 the last valid one and index 2 the
    // first outside.
    settings->GetSettings().push_back(Record(42, 1.5f));
    EXPECT_EQ(settings->GetAreaCost(31), 7.5f);
    {
        // The capture lives only in this block, so the count of one belongs to the single lookup
        // with index 32.
        LogCapture log;
        EXPECT_EQ(settings->GetAreaCost(32), 0.0f);
        EXPECT_EQ(log.Count("Index out of bounds"), 1);
    }
    EXPECT_EQ(settings->GetSettingsByIndex(-1), nullptr);
    EXPECT_EQ(settings->GetSettingsByIndex(2), nullptr);
    ASSERT_NE(settings->GetSettingsByIndex(1), nullptr);
    ASSERT_NE(settings->GetSettingsByID(42), nullptr);
    EXPECT_EQ(settings->GetSettingsByID(42)->agentRadius, 1.5f);
    EXPECT_EQ(settings->GetSettingsByID(7), nullptr);
}

TEST_F(NavMeshProjectSettingsTest, WrittenSettingsReadBackWhole)
{
    NavMeshProjectSettings* written = Make();
    written->ResetToDefaults();
    written->SetArea(5, "Water", 4.0f);
    written->GetSettings().push_back(Record(3, 0.3f));
    written->GetSettingNames().push_back("Child");
    StreamWriteTransfer writer(0);
    // The object is written once, and both passes of the loop read the same bytes.
    written->WriteToStream(writer);
    for (bool checked : {false, true})
    {
        NavMeshProjectSettings* read = Make();
        if (checked)
        {
            TypeTree tree;
            // Here the tree comes from the settings object itself, so the class's own tree
            // building is tested along with its writing.
            BuildTypeTreeForObject(*written, tree, 0);
            ASSERT_TRUE(ReadObjectChecked(*read, tree, dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end())));
        }
        else
        {
            StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
            read->ReadFromStream(reader);
            EXPECT_FALSE(reader.HasFailed());
        }
        EXPECT_EQ(std::string(read->GetAreaName(5).c_str()), "Water");
        EXPECT_EQ(read->GetAreaCost(5), 4.0f);
        EXPECT_EQ(read->GetAreaCost(2), 2.0f);
        EXPECT_EQ(read->GetLastAgentTypeID(), -887442657);
        // The written list already starts with agent type 0, so reading inserts nothing and the
        // count stays at two.
        ASSERT_EQ(read->GetSettingsCount(), 2);
        EXPECT_EQ(read->GetSettingsByIndex(1)->agentRadius, 0.3f);
        ASSERT_EQ(read->GetSettingNames().size(), 2u);
        EXPECT_EQ(std::string(read->GetSettingNames()[1].c_str()), "Child");
    }
}
