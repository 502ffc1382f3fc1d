// The zone music table: the path of a zone by the half of the day, and its load under the
// table's folder.

#include "Game/Map/ZoneMusicTable.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::ZoneMusicEntry;
using Game::Map::ZoneMusicTable;
using ScriptRuntime::Ref;

class ZoneMusicTableTest : public Game::Map::MapSceneTest
{
protected:
    // PathPrefix is left as the constructor set it, so a test that needs a folder sets it itself.
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        TestResourceTable::Install();
        m_Table = NuvroEngine::ScriptableObject::CreateInstance<ZoneMusicTable>();
        m_Table->DefaultPath = System::String::New("Default");
        AddEntry(1, "HarbourDay", "HarbourNight");
        AddEntry(2, "MarketDay", "MarketNight");
        // A second entry for zone 1, behind the first: its paths must never come back, which shows
        // that the order of the list decides.
        AddEntry(1, "LaterHarbourDay", "LaterHarbourNight");
    }
    void TearDown() override
    {
        // The table is destroyed and the resource table cleared before the base takes the scene
        // down, so no recorded load reaches the next test.
        NuvroEngine::Object::DestroyImmediate(m_Table.Get());
        m_Table = nullptr;
        TestResourceTable::Clear();
        MapSceneTest::TearDown();
    }
    void AddEntry(int32_t zone, const char* first, const char* second)
    {
        Ref<ZoneMusicEntry> entry = ScriptRuntime::New<ZoneMusicEntry>();
        entry->ZoneId = zone;
        entry->FirstHalfPath = System::String::New(first);
        entry->SecondHalfPath = System::String::New(second);
        // This relies on the list made by the table's constructor.
        m_Table->Entries->Add(entry);
    }

    Ref<ZoneMusicTable> m_Table;
};

TEST_F(ZoneMusicTableTest, APathIsTheFirstEntryOfTheZoneByTheHalfOfTheDayElseTheDefault)
{
    struct Case
    {
        int32_t zone;
        bool firstHalf;
        const char* path;
    };
    // Zones 7 and 0 have no entry and get the default; 7 is asked for both halves, since the
    // default does not depend on the half.
    const Case cases[] = {
        {1, true, "HarbourDay"}, {1, false, "HarbourNight"}, {2, true, "MarketDay"}, {2, false, "MarketNight"},
        {7, true, "Default"},    {7, false, "Default"},      {0, true, "Default"},
    };
    // The zone and the half are added to the message, so a failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(c.path, m_Table->GetPath(c.zone, c.firstHalf)->ToUtf8()) << c.zone << " " << c.firstHalf;
}

TEST_F(ZoneMusicTableTest, TheClipIsLoadedUnderThePrefixAndAnEmptyPrefixKeepsThePath)
{
    // No clip is registered, and the results are ignored: the test looks only at the paths asked
    // for.
    m_Table->Load(2, false);
    m_Table->PathPrefix = System::String::New("Music/");
    m_Table->Load(2, true);
    // Zone 9 has no entry, so this shows that the default path goes under the prefix too.
    m_Table->Load(9, true);
    const std::vector<std::string> expected = {"MarketNight", "Music/MarketDay", "Music/Default"};
    // The whole list is compared, so the order of the loads and the absence of extra ones are
    // checked as well.
    EXPECT_EQ(expected, TestResourceTable::Loads());
}
} // namespace
