// The visitor spawner's picks: one place per character in spot and slot order (but for the
// character of id 5 and a yielding replace key), the day's half, the delays after a
// finished mission, a visitor of the character already standing elsewhere kept or moved,
// the clearing refresh and a spawn without a map.

#include "Game/Missions/MapHub/VisitorSpawner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/MapHub/MapNodeAnchor.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Missions::CharacterEntry;
using Game::Missions::VisitorAppearance;
using Game::Missions::VisitorCharacter;
using Game::Missions::VisitorSlot;
using Game::Missions::VisitorSpawner;
using Game::Missions::VisitorSpot;
using Game::Missions::VisitorTrigger;
using ScriptRuntime::Ref;

// The defaults make a look for a slot of key 0 that suits either half of the day and asks for no
// finished mission, so a test names just the fields it varies. The designated initializers in the
// tests must follow the order of these members.
struct Look
{
    int32_t slotKey = 0;
    const char* key = "Look";
    const char* replaceKey = "";
    int32_t dayHalf = 0;
    bool priority = false;
    int32_t requiredEntryId = -1;
    int32_t requiredFinishedId = -1;
    int32_t finishedDelayDays = 0;
};

class VisitorSpawnerTest : public Game::Map::MapSceneTest
{
protected:
    // The image is listed before the base SetUp so that it is already there when that runs. The
    // fixed random seed makes the shuffle of the non-priority appearances repeatable.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        NuvroEngine::Random::InitState(17);
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::CharacterCatalog>();
        m_Parent = Make("Visitors");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the references are let go and the catalogue, which belongs to no
        // scene object, is destroyed by hand while the base fixture still stands.
        m_Spawners.clear();
        m_Hub = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Catalog.Get());
        m_Catalog = nullptr;
        MapSceneTest::TearDown();
    }
    // Call this before Spawner, since a starting spawner takes its day half from the hub.
    // MakeHub(7, false) gives day 7 in the second half.
    void MakeHub(int32_t day, bool firstHalf)
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        // The screen stays inactive while the hub is wired, so that the hub wakes with its badge
        // texts and clock already set.
        screen->SetActive(false);
        m_Hub = screen->AddComponent<Game::Map::TestGameEvents>();
        m_Hub->BadgeText = Make("Hub Badge", screen)->AddComponent<RichText::RecordingRichText>();
        m_Hub->BadgeLabel = Make("Hub Label", screen)->AddComponent<RichText::RecordingRichText>();
        if (!firstHalf)
            m_Hub->SetNightClock();
        screen->SetActive(true);
        m_Hub->Day = day;
    }
    // A catalogue character of the entry id with its looks.
    Ref<CharacterEntry> Character(int32_t entryId, int32_t characterId, std::initializer_list<Look> looks)
    {
        Ref<CharacterEntry> entry = ScriptRuntime::New<CharacterEntry>();
        entry->entryId = entryId;
        entry->characterId = characterId;
        // The object is named by the character id, not the entry id: Character(3, 8, ...) appears
        // in the results as "Visitor8".
        entry->objectName = System::String::New("Visitor" + std::to_string(characterId));
        for (const Look& look : looks)
        {
            Ref<VisitorAppearance> appearance = ScriptRuntime::New<VisitorAppearance>();
            appearance->slotKey = look.slotKey;
            appearance->appearanceKey = System::String::New(look.key);
            appearance->replaceKey = System::String::New(look.replaceKey);
            appearance->dayHalf = look.dayHalf;
            // Trigger fields that Look lacks, such as excludedFinishedId and keyedDelayDays, keep
            // what the trigger's ctor gives them.
            appearance->trigger = ScriptRuntime::New<VisitorTrigger>();
            appearance->trigger->priority = look.priority;
            appearance->trigger->requiredEntryId = look.requiredEntryId;
            appearance->trigger->requiredFinishedId = look.requiredFinishedId;
            appearance->trigger->finishedDelayDays = look.finishedDelayDays;
            entry->appearances->Add(appearance);
        }
        // Slots refer to the entry by its entry id and the catalogue's lookup yields the first
        // match, so entry ids must be unique within a test.
        m_Catalog->entries->Add(entry);
        // This is the object the catalogue holds, so a test can change a look between two spawns
        // through it.
        return entry;
    }
    // A started spawner with one spot per x position, each with slots of the entry ids and
    // slot keys given.
    Ref<VisitorSpawner> Spawner(const char* name, std::initializer_list<std::vector<std::pair<int32_t, int32_t>>> spots)
    {
        Ref<NuvroEngine::GameObject> object = Make(name);
        // Inactive until the catalogue, parent and spots are set, because activation lets the
        // spawner start and it must find them in place.
        object->SetActive(false);
        Ref<VisitorSpawner> spawner = object->AddComponent<VisitorSpawner>();
        spawner->catalog = m_Catalog;
        spawner->visitorParent = m_Parent->transform();
        float x = 0.0f;
        // Spots stand at x = 0, 10, 20 and so on. An empty inner list still makes a spot and uses
        // up a position: {{}, {{4, 0}}} puts the slot of entry 4 at x = 10.
        for (const auto& slots : spots)
        {
            Ref<VisitorSpot> spot = Make(("Spot " + std::to_string(static_cast<int>(x))).c_str())->AddComponent<VisitorSpot>();
            spot->transform()->set_position({x, 0.0f, 0.0f});
            x += 10.0f;
            for (const auto& [entryId, slotKey] : slots)
            {
                Ref<VisitorSlot> slot = ScriptRuntime::New<VisitorSlot>();
                slot->entryId = entryId;
                slot->slotKey = slotKey;
                spot->slots->Add(slot);
            }
            spawner->spots->Add(spot);
        }
        object->SetActive(true);
        // Start is a coroutine, so it needs frames to run before the test goes on. Placing
        // visitors is left to the test's own call of Spawn.
        m_Loop.Frame(1.0 / 30.0);
        m_Loop.Frame(1.0 / 30.0);
        m_Spawners.push_back(spawner);
        return spawner;
    }
    // Where the registry's visitors stand, as "name@x key".
    std::vector<std::string> Visitors() const
    {
        std::vector<std::string> found;
        // There is no registry without a scene context, so a test must call MakeContext before it
        // asks for the visitors.
        const Ref<Game::Missions::VisitorRegistry> registry = Game::Missions::VisitorRegistry::OfContext();
        for (int32_t i = 0; i < registry->entries->Count(); ++i)
        {
            const Ref<NuvroEngine::GameObject>& object = (*registry->entries)[i]->visitorObject;
            // An entry whose object has been destroyed may still be listed; it does not count as a
            // standing visitor.
            if (!NuvroEngine::Object::op_Implicit(object.Get()))
                continue;
            // The key is read from the object's component, so a moved visitor shows whether it was
            // configured anew. The result keeps registry order, which the expectations rely on.
            found.push_back(System::String::Utf8Of(object->name()) + "@" + std::to_string(static_cast<int>(object->transform()->position().x)) + " " +
                            System::String::Utf8Of(object->GetComponent<VisitorCharacter>()->appearanceKey));
        }
        return found;
    }
    // Writes the record straight into the player's list without raising the completion event, so
    // no spawner refreshes because of it.
    void Finished(int32_t missionId, int32_t day)
    {
        Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
        record->Id = missionId;
        record->Day = day;
        Game::Figures::PlayerData::Instance()->get_CompletedMissions()->Add(record);
    }

    Ref<Game::Missions::CharacterCatalog> m_Catalog;
    Ref<NuvroEngine::GameObject> m_Parent;
    Ref<Game::Map::TestGameEvents> m_Hub;
    std::vector<Ref<VisitorSpawner>> m_Spawners;
};

TEST_F(VisitorSpawnerTest, ACharacterStandsAtItsFirstSpotOnlyButForIdFiveAndAYieldingReplaceKey)
{
    MakeContext();
    Character(1, 3, {{}});
    Character(2, 5, {{}});
    // "Early" is planned at x = 0 first. At the second spot the slot of key 1 asks for "Late",
    // which is Early's replace key, so Early gives up its place and the character stands at x =
    // 10.
    Character(3, 8, {{.slotKey = 0, .key = "Early", .replaceKey = "Late"}, {.slotKey = 1, .key = "Late"}});
    Ref<VisitorSpawner> spawner = Spawner("Spawner", {{{1, 0}, {2, 0}, {3, 0}}, {{1, 0}, {2, 0}, {3, 1}}});
    spawner->Spawn();
    // Id 3 is passed over at the second spot, id 5 is placed at both, and "Late" comes last
    // because it was planned last.
    EXPECT_EQ((std::vector<std::string>{"Visitor3@0 Look", "Visitor5@0 Look", "Visitor5@10 Look", "Visitor8@10 Late"}), Visitors());
}

TEST_F(VisitorSpawnerTest, TheDaysHalfAndTheDelayAfterAFinishedMissionDecide)
{
    MakeContext();
    MakeHub(7, false);
    // Finished on day 4 and seen on day 7, so three days have passed: a delay of 3 is met, a delay
    // of 4 is not.
    Finished(40, 4);
    Character(1, 1, {{.key = "Morning", .dayHalf = 1}});
    Character(2, 2, {{.key = "Evening", .dayHalf = 2}});
    Character(3, 3, {{.key = "Three days", .requiredFinishedId = 40, .finishedDelayDays = 3}});
    Character(4, 4, {{.key = "Four days", .requiredFinishedId = 40, .finishedDelayDays = 4}});
    // Priority changes the order of choice, not the conditions: these two looks face the same
    // delays as the two above. The character ids pass over 5, which has its own placing rule.
    Character(5, 6, {{.key = "Priority", .priority = true, .requiredFinishedId = 40, .finishedDelayDays = 3}});
    Character(6, 7, {{.key = "Priority late", .priority = true, .requiredFinishedId = 40, .finishedDelayDays = 4}});
    Character(7, 9, {{.key = "Unfinished", .requiredFinishedId = 41}});
    Ref<VisitorSpawner> spawner = Spawner("Spawner", {{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}});
    EXPECT_FALSE(spawner->firstHalf) << "taken from the hub";
    spawner->Spawn();
    EXPECT_EQ((std::vector<std::string>{"Visitor2@0 Evening", "Visitor3@0 Three days", "Visitor6@0 Priority"}), Visitors());
}

TEST_F(VisitorSpawnerTest, AVisitorStandingElsewhereStaysForItsReplaceKeyAndMovesOtherwise)
{
    MakeContext();
    Ref<CharacterEntry> shared = Character(4, 4, {{.key = "First"}});
    Ref<VisitorSpawner> first = Spawner("First", {{{4, 0}}});
    first->Spawn();
    ASSERT_EQ(std::vector<std::string>{"Visitor4@0 First"}, Visitors());

    // The same catalogue character, another look, another spawner: moved and reconfigured.
    shared->appearances->Clear();
    Ref<VisitorAppearance> again = ScriptRuntime::New<VisitorAppearance>();
    again->appearanceKey = System::String::New("Second");
    again->trigger = ScriptRuntime::New<VisitorTrigger>();
    shared->appearances->Add(again);
    Ref<VisitorSpawner> second = Spawner("Second", {{}, {{4, 0}}});
    second->Spawn();
    EXPECT_EQ(std::vector<std::string>{"Visitor4@10 Second"}, Visitors());
    const Ref<Game::Missions::VisitorRegistry> registry = Game::Missions::VisitorRegistry::OfContext();
    // Ownership decides whose refresh removes the visitor, so it has to move along with the
    // object.
    EXPECT_EQ(second.Get(), (*registry->entries)[0]->owner.Get()) << "the moved visitor is the second spawner's";

    // Its replace key equal to the standing look: left in place, no second object.
    again->replaceKey = System::String::New("Second");
    again->appearanceKey = System::String::New("Third");
    // For a standing visitor the newcomer's replace key is compared with the standing look; within
    // one plan it is the planned look's replace key that is compared with the newcomer. Were the
    // visitor moved here, it would be "Visitor4@20 Third".
    Ref<VisitorSpawner> third = Spawner("Third", {{}, {}, {{4, 0}}});
    third->Spawn();
    EXPECT_EQ(std::vector<std::string>{"Visitor4@10 Second"}, Visitors());
}

TEST_F(VisitorSpawnerTest, ARefreshClearsTheSpawnersOwnVisitorsUntilTheNextSpawn)
{
    MakeContext();
    Character(1, 1, {{.key = "Mine"}});
    Character(2, 2, {{.key = "Theirs"}});
    Ref<VisitorSpawner> mine = Spawner("Mine", {{{1, 0}}});
    Ref<VisitorSpawner> theirs = Spawner("Theirs", {{{2, 0}}});
    mine->Spawn();
    theirs->Spawn();
    ASSERT_EQ(2u, Visitors().size());
    mine->Refresh();
    // The frame lets the removed object's destruction finish before the visitors are read.
    m_Loop.Frame(1.0 / 30.0);
    EXPECT_EQ(std::vector<std::string>{"Visitor2@0 Theirs"}, Visitors()) << "another spawner's visitors stay";
    // A started mission refreshes as well.
    mine->Spawn();
    EXPECT_EQ(2u, Visitors().size());
    // The handler ignores both arguments, so any mission id will do. Both spawners listen to the
    // player data, which is why the other spawner's visitor goes too this time.
    Game::Figures::PlayerData::Instance()->m_MissionStarted.Invoke(12, false);
    m_Loop.Frame(1.0 / 30.0);
    EXPECT_EQ(std::vector<std::string>{}, Visitors());
}

// MakeContext is left out on purpose, so the registry cannot be asked; the parent's child count
// shows instead that no object was made.
TEST_F(VisitorSpawnerTest, ASpawnWithoutTheMapLogsAndPlacesNothing)
{
    Character(1, 1, {{}});
    Ref<VisitorSpawner> spawner = Spawner("Spawner", {{{1, 0}}});
    LogCapture log;
    spawner->Spawn();
    EXPECT_TRUE(log.Contains(VisitorSpawner::kNoContextLog));
    EXPECT_EQ(0, m_Parent->transform()->childCount());
}
TEST_F(VisitorSpawnerTest, AVisitorsNodeIsOccupiedWhileItStandsThere)
{
    MakeContext();
    Ref<CharacterEntry> shared = Character(4, 4, {{.key = "First"}});
    Ref<VisitorSpawner> first = Spawner("First", {{{4, 0}}});
    // The node is given after the spawner has started but before Spawn, which is when the slot's
    // spot is read.
    Ref<Game::Map::TestMapNode> firstNode = Make("First Node")->AddComponent<Game::Map::TestMapNode>();
    (*first->spots)[0]->node = firstNode;
    first->Spawn();
    EXPECT_TRUE(firstNode->get_IsOccupied());

    // Moved to another spawner's spot: the first node is free, the new one taken.
    (*shared->appearances)[0]->appearanceKey = System::String::New("Second");
    Ref<VisitorSpawner> second = Spawner("Second", {{}, {{4, 0}}});
    Ref<Game::Map::TestMapNode> secondNode = Make("Second Node")->AddComponent<Game::Map::TestMapNode>();
    (*second->spots)[1]->node = secondNode;
    second->Spawn();
    ASSERT_EQ(std::vector<std::string>{"Visitor4@10 Second"}, Visitors());
    EXPECT_FALSE(firstNode->get_IsOccupied()) << "the node it left";
    EXPECT_TRUE(secondNode->get_IsOccupied());

    // No frame runs before the check, so the refresh itself must free the node rather than the
    // later destruction of the object.
    second->Refresh();
    EXPECT_FALSE(secondNode->get_IsOccupied()) << "a removed visitor frees its node";
}

TEST_F(VisitorSpawnerTest, AnAnchorTakesTheNearestActiveNodeOnlyWhenFreeToChoose)
{
    Ref<Game::Missions::MapNodeAnchor> anchor = Make("Anchor")->AddComponent<Game::Missions::MapNodeAnchor>();
    anchor->transform()->set_position({1.0f, 0.0f, 0.0f});
    anchor->FindNode();
    EXPECT_EQ(nullptr, anchor->node.Get()) << "no scene context";
    // The reach does not limit the search: the node found below lies 4 units from the anchor, far
    // beyond 0.1.
    EXPECT_FLOAT_EQ(0.1f, anchor->reach);

    auto node = [this](const char* name, float x, bool active) {
        Ref<Game::Map::TestMapNode> made = Make(name)->AddComponent<Game::Map::TestMapNode>();
        made->transform()->set_position({x, 0.0f, 0.0f});
        made->gameObject()->SetActive(active);
        return made;
    };
    // From the anchor at x = 1 the distances are 1 to the inactive node, 4 to "Near" and 19 to
    // "Far".
    node("Inactive", 0.0f, false);
    Ref<Game::Map::TestMapNode> near = node("Near", 5.0f, true);
    node("Far", 20.0f, true);
    MakeContext();
    anchor->locked = true;
    anchor->FindNode();
    EXPECT_EQ(nullptr, anchor->node.Get()) << "a locked anchor keeps none";
    anchor->locked = false;
    anchor->FindNode();
    EXPECT_EQ(near.Get(), anchor->node.Get()) << "the inactive node is nearer but skipped";
    // The anchor now stands exactly on "Far", so a fresh search would choose that node; the one
    // already held must win.
    anchor->transform()->set_position({20.0f, 0.0f, 0.0f});
    anchor->FindNode();
    EXPECT_EQ(near.Get(), anchor->node.Get()) << "a node once found stays";
}
} // namespace
