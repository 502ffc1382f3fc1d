// The scene controller's answers to the map objects' requests on the game's message hub.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/SceneHandOver.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class GameContextMapRequestsTest : public Game::Map::MapControllerTest
{
protected:
    // The order matters: the registry and loader are reset before Wake, because the woken
    // controller puts its handlers into the registry of that moment, and a later reset would lose
    // them. The avatar starts at the origin, from which the tests' distances are reckoned.
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        Wake();
        m_Avatar->transform()->set_position({0.0f, 0.0f, 0.0f});
    }
    // The registry is reset last, so that a controller taken down by the base class can still
    // remove its handlers from the registry it added them to.
    void TearDown() override
    {
        m_Hub = nullptr;
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        MapControllerTest::TearDown();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    // Handlers run within this call, so a test can check their effects on the next line without
    // running a frame.
    template<typename T>
    static void Publish(Ref<T> message)
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke<T>(std::move(message));
    }
    // A null node is allowed and stands for a usable that has no standing place of its own.
    Ref<Game::Map::TestMapUsable> MakeUsable(const std::string& name, Vector3 position, Ref<Game::Map::MapNodeBase> node)
    {
        Ref<NuvroEngine::GameObject> object = Make(name);
        object->transform()->set_position(position);
        Ref<Game::Map::TestMapUsable> usable = object->AddComponent<Game::Map::TestMapUsable>();
        usable->Node = std::move(node);
        return usable;
    }
    // Called only by tests that look at the running task or count finished ones; the others go
    // without this hub.
    void MakeHub()
    {
        m_Hub = MakeInactiveHub();
        m_Hub->gameObject()->SetActive(true);
    }

    // Held by pointer because it must be made after the loader's statics are reset in SetUp and
    // dropped before they are reset in TearDown.
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Game::Map::TestMapPlayerProgress m_Progress;
    Ref<Game::Map::TestGameEvents> m_Hub;
};

// Covers both ways of using an object. Within reach it is used at once; otherwise the avatar gets
// one walk and the use waits for the arrival.
TEST_F(GameContextMapRequestsTest, ATappedTriggerIsUsedFromItsNodeOrAfterTheWalkAndASignWithoutANodeWhereTheAvatarStands)
{
    struct Case
    {
        const char* what;
        bool sign;
        Vector3 position;
        bool hasNode;
        // The first case has its trigger at 0.4 but its node at 3.0, and is still used at once:
        // reach is measured to the object, not to its node.
        bool atOnce;
    };
    const Case cases[] = {
        {"a trigger within reach", false, {0.4f, 0.0f, 0.0f}, true, true},
        {"a trigger far off", false, {3.0f, 0.0f, 0.0f}, true, false},
        {"a trigger far off without a node", false, {5.0f, 0.0f, 4.0f}, false, false},
        {"a sign far off", true, {3.0f, 0.0f, 0.0f}, true, false},
        {"a sign far off without a node", true, {8.0f, 0.0f, 8.0f}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Avatar->walks.clear();
        Ref<Game::Map::TestMapNode> node = c.hasNode ? MakeNode(std::string("Node of ") + c.what, {3.0f, 0.0f, 0.1f}) : nullptr;
        // Dropped after the new node is made, so that a node list gathered in an earlier round
        // cannot serve this one.
        m_Context->MapNodes = nullptr;
        Ref<Game::Map::TestMapUsable> usable = MakeUsable(c.what, c.position, node);
        if (c.sign)
            Publish(ScriptRuntime::New<Game::Map::SignTappedMessage>(Ref<Game::Map::MapUsable>(usable)));
        else
            Publish(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(usable)));
        // Checked before any arrival: a far object must still show 0 uses here, which proves that
        // the walk alone does not use it.
        EXPECT_EQ(c.atOnce ? 1 : 0, usable->uses);
        if (c.atOnce)
        {
            EXPECT_TRUE(m_Avatar->walks.empty());
            continue;
        }
        ASSERT_EQ(1u, m_Avatar->walks.size());
        // A trigger without a node of its own is walked to the node nearest it.
        const Game::Map::MapNodeBase* expected = c.hasNode ? static_cast<Game::Map::MapNodeBase*>(node.Get()) : m_Context->StartNode.Get();
        EXPECT_EQ(expected, m_Avatar->walks[0].first);
        // The test avatar only records its walks, so it is put on the target node by hand before
        // the arrival is reported.
        m_Avatar->transform()->set_position(static_cast<Game::Map::MapNodeBase*>(m_Avatar->walks[0].first)->transform()->position());
        m_Avatar->Arrive();
        EXPECT_EQ(1, usable->uses) << "used on arrival";
        // Back to the origin, since the next case's distances count from there.
        m_Avatar->transform()->set_position({0.0f, 0.0f, 0.0f});
    }
}

// The trigger lies 0.2 from the avatar, near enough to be used at once, so a count of 0 can come
// only from the blocked input or the disabled controller.
TEST_F(GameContextMapRequestsTest, NothingIsUsedWhileThePlayerMayNotActNorAfterTheControllerIsDisabled)
{
    Ref<Game::Map::TestMapUsable> trigger = MakeUsable("Trigger", {0.2f, 0.0f, 0.0f}, nullptr);
    m_Avatar->inputEnabled = false;
    Publish(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(trigger)));
    EXPECT_EQ(0, trigger->uses);
    // The tap made while input was off is not kept for later: the count is still 0 after input
    // returns.
    m_Avatar->inputEnabled = true;

    m_ControllerObject->SetActive(false);
    Publish(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(trigger)));
    // The scene change checks a second message type, so that a handler left behind for either one
    // would show.
    Publish(ScriptRuntime::New<Game::Map::SceneChangeRequest>(System::String::New("Harbour"), System::String::New(""), false));
    EXPECT_EQ(0, trigger->uses);
    EXPECT_TRUE(m_Loader->Requests().empty());

    // Enabling adds the handlers anew. Had disabling left the old ones in place, the next tap
    // would count 2 instead of 1.
    m_ControllerObject->SetActive(true);
    Publish(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(trigger)));
    EXPECT_EQ(1, trigger->uses) << "heard again once enabled, and only once";
    // The message itself exists but carries no trigger, which must neither crash nor use anything.
    Publish(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(nullptr)));
    EXPECT_EQ(1, trigger->uses) << "a message without its object is ignored";
}

// Registration goes by object, while the search goes by key: two triggers may share a key, but one
// trigger is never listed twice.
TEST_F(GameContextMapRequestsTest, TheTriggersAreKeptOnceAndFoundByTheFirstOrdinallyEqualKey)
{
    // Makes a new object on each call, so two triggers made with the same key are still different
    // ones to the list. A null key stays a missing key and does not become an empty text.
    const auto keyed = [this](const char* name, const char* key) {
        Ref<Game::Map::TestMapUsable> trigger = MakeUsable(name, {0.0f, 0.0f, 0.0f}, nullptr);
        trigger->Key = key != nullptr ? System::String::New(key) : nullptr;
        return Ref<Game::Map::MapUsable>(trigger);
    };
    Ref<Game::Map::MapUsable> harbour = keyed("Harbour", "Harbour");
    Ref<Game::Map::MapUsable> secondHarbour = keyed("Second Harbour", "Harbour");
    Ref<Game::Map::MapUsable> unkeyed = keyed("Unkeyed", nullptr);
    Ref<Game::Map::MapUsable> empty = keyed("Empty", "");
    for (const Ref<Game::Map::MapUsable>& trigger : {harbour, secondHarbour, harbour, unkeyed, empty})
        m_Context->RegisterTrigger(trigger);
    // Five registrations leave four entries, because the first harbour trigger comes twice.
    EXPECT_EQ(4, m_Context->Triggers->Count()) << "a trigger registered again is kept once";

    struct Case
    {
        const char* key;
        Game::Map::MapUsable* expected;
    };
    // Letter case and a trailing space both make a key different, and an empty key finds the
    // trigger with empty text, not the one without a key.
    const Case cases[] = {
        {"Harbour", harbour.Get()}, {"harbour", nullptr}, {"Harbour ", nullptr}, {"", empty.Get()}, {nullptr, unkeyed.Get()}, {"Park", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Context->FindTrigger(c.key != nullptr ? System::String::New(c.key) : nullptr).Get()) << (c.key ? c.key : "(none)");

    m_Context->UnregisterTrigger(harbour);
    // Removing the same trigger again, and then a stranger with an equal key, must change nothing:
    // the count goes from 4 to 3, and the second harbour trigger is now the first match.
    m_Context->UnregisterTrigger(harbour);
    m_Context->UnregisterTrigger(keyed("Stranger", "Harbour"));
    EXPECT_EQ(secondHarbour.Get(), m_Context->FindTrigger(System::String::New("Harbour")).Get());
    EXPECT_EQ(3, m_Context->Triggers->Count());
}

// The spawn object and the start flag are read from statics of the controller class, which is how
// they reach the next scene's controller.
TEST_F(GameContextMapRequestsTest, ASceneChangeRequestLeavesForItsSceneWithItsSpawnObjectAndFlagOnce)
{
    Publish(ScriptRuntime::New<Game::Map::SceneChangeRequest>(System::String::New("Harbour"), System::String::New("Gate"), true));
    EXPECT_TRUE(m_Context->IsLeaving());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ("Harbour", m_Loader->Last().sceneName);
    EXPECT_EQ("Gate", GameContext::SpawnObjectName());
    EXPECT_TRUE(GameContext::StartedAtStartNode());
    // The second request names another scene, so a guard that only compared scene names would let
    // it through; the count must stay at 1.
    Publish(ScriptRuntime::New<Game::Map::SceneChangeRequest>(System::String::New("Park"), System::String::New(""), false));
    EXPECT_EQ(1u, m_Loader->Requests().size());
}

// Checks everything the leave must have done by the time the scene is asked for: place and scene
// name saved, the running task completed, the clock moved by 20 once, and the object handed over.
TEST_F(GameContextMapRequestsTest, AnItemSceneRequestSavesThePlaceMovesTheClockOnAndHandsItsObjectOver)
{
    Game::Map::TestItemSceneHandOver handOver;
    MakeHub();
    m_Avatar->transform()->set_position({2.5f, 0.0f, -1.0f});
    Ref<NuvroEngine::GameObject> item = Make("Item");
    Publish(ScriptRuntime::New<Game::Map::ItemSceneRequest>(Ref<NuvroEngine::Object>(item)));
    EXPECT_EQ(item.Get(), handOver.item.Get());
    // False here tells a request from the map apart from the collection's way into the same scene.
    EXPECT_FALSE(handOver.openedFromMap);
    Vector3 saved{};
    ASSERT_TRUE(GameContext::TryParseVector3(Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey, ""), saved));
    EXPECT_FLOAT_EQ(2.5f, saved.x);
    EXPECT_EQ(kSceneName, Game::Figures::SaveSystem::GetString(GameContext::kAvatarSceneKey, ""));
    EXPECT_EQ(1, m_Hub->completedTasks);
    EXPECT_EQ(std::vector<int32_t>{20}, m_Progress.timeAdvances);
    EXPECT_TRUE(m_Context->IsLeaving());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(Game::Map::TestItemSceneHandOver::kSceneName, m_Loader->Last().sceneName);
    EXPECT_FALSE(GameContext::HasReturnPosition()) << "the item scene keeps no return place";

    // The next map's wake lets the object go.
    RenewController();
    // Waking a fresh controller clears the hand-over, so the object is not held on to after the
    // return to a map.
    Wake();
    EXPECT_EQ(nullptr, handOver.item.Get());
}

// Goes through the refusals one by one on the same controller. That works because a refused
// request changes nothing and so cannot affect the next.
TEST_F(GameContextMapRequestsTest, NoItemSceneOpensWhileLeavingWithoutAnObjectOrWithoutTheHandOver)
{
    Ref<NuvroEngine::GameObject> item = Make("Item");
    // Sent before any hand-over exists, with a valid object, so the missing hand-over is the only
    // reason to refuse.
    Publish(ScriptRuntime::New<Game::Map::ItemSceneRequest>(Ref<NuvroEngine::Object>(item)));
    EXPECT_FALSE(m_Context->IsLeaving()) << "without the item scene's hand-over";
    {
        Game::Map::TestItemSceneHandOver handOver;
        Publish(ScriptRuntime::New<Game::Map::ItemSceneRequest>(Ref<NuvroEngine::Object>(nullptr)));
        // The reference stays non-null after the destruction, so this case tells a check for a
        // living object from a plain null check.
        NuvroEngine::Object::DestroyImmediate(item.Get());
        Publish(ScriptRuntime::New<Game::Map::ItemSceneRequest>(Ref<NuvroEngine::Object>(item)));
        EXPECT_FALSE(m_Context->IsLeaving()) << "without an object, or with a destroyed one";
        Ref<NuvroEngine::GameObject> other = Make("Other");
        // From here the controller counts as leaving, so even a valid object is refused.
        m_Context->RaiseLeaving();
        Publish(ScriptRuntime::New<Game::Map::ItemSceneRequest>(Ref<NuvroEngine::Object>(other)));
        // Counts writes instead of looking at the object, since a write of null would otherwise go
        // unnoticed.
        EXPECT_EQ(0, handOver.itemWrites);
    }
    EXPECT_TRUE(m_Loader->Requests().empty());
    EXPECT_TRUE(m_Progress.timeAdvances.empty());
}

// Calls the controller directly, as there is no message for this way in. The flag must be true, in
// contrast to the item scene request.
TEST_F(GameContextMapRequestsTest, TheCollectionOpensTheItemSceneMarkedAsOpenedFromTheMap)
{
    Game::Map::TestItemSceneHandOver handOver;
    Ref<NuvroEngine::GameObject> item = Make("Collection Item");
    m_Context->OpenCollectionScene(item);
    EXPECT_EQ(item.Get(), handOver.item.Get());
    EXPECT_TRUE(handOver.openedFromMap);
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(Game::Map::TestItemSceneHandOver::kSceneName, m_Loader->Last().sceneName);
}

TEST_F(GameContextMapRequestsTest, TheOnlineSceneOpensWithTheObjectLeftInTheSceneHandOver)
{
    Ref<NuvroEngine::GameObject> invite = Make("Invite");
    m_Context->OpenSceneWithObject(invite);
    EXPECT_EQ(invite.Get(), Game::Online::SceneHandOver::HeldObject().Get());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(Game::Online::SceneHandOver::kOnlineSceneName, m_Loader->Last().sceneName);
    EXPECT_TRUE(m_Loader->Last().showTransition);
    // The held object is static and would outlive this test, so it is cleared here.
    Game::Online::SceneHandOver::ResetStatics();
    EXPECT_EQ(nullptr, Game::Online::SceneHandOver::HeldObject().Get());
}

// Runs the teleport with and without stopping the walk first. The nodes lie at different depths, 3
// and 6, so the second round has to move the avatar again to pass.
TEST_F(GameContextMapRequestsTest, ATeleportRequestPutsTheAvatarOnItsNodeStoppingItsWalkWhenAsked)
{
    for (const bool stopFirst : {false, true})
    {
        SCOPED_TRACE(stopFirst ? "stop first" : "walk kept");
        m_Avatar->stops.clear();
        Ref<Game::Map::TestMapNode> node = MakeNode(stopFirst ? "Far Node" : "Near Node", {-4.0f, 0.0f, stopFirst ? 6.0f : 3.0f});
        Publish(ScriptRuntime::New<Game::Map::TeleportRequest>(Ref<Game::Map::MapNodeBase>(node), stopFirst));
        // Checked before the first frame runs, which shows that the stop happens within the
        // request and does not wait for the cover.
        EXPECT_EQ(stopFirst ? 1u : 0u, m_Avatar->stops.size()) << "the walk stopped before the cover";
        // Six frames of 0.1 seconds give the teleport time to finish, since the avatar is not yet
        // expected on the node right after the request.
        for (int frame = 0; frame < 6; ++frame)
            m_Loop.Frame(0.1);
        EXPECT_EQ(node.Get(), m_Avatar->AvatarNode().Get());
        EXPECT_FLOAT_EQ(node->transform()->position().z, AvatarPosition().z);
    }
}
} // namespace

namespace
{
// Adds an installed battle hand-over that records the arenas and encounters it is given, so a test
// can see the choice without opening the battle scene.
class GameContextBattleRequestTest : public GameContextMapRequestsTest
{
protected:
    Ref<Game::Map::MapEncounterDefinition> Definition(int32_t number, Ref<NuvroEngine::GameObject> arena)
    {
        Ref<Game::Map::MapEncounterDefinition> definition = ScriptRuntime::New<Game::Map::MapEncounterDefinition>();
        definition->number = number;
        definition->arena = std::move(arena);
        return definition;
    }
    // Variants are appended in call order, which matters because the order decides between equal
    // priorities.
    static void AddVariant(const Ref<Game::Map::MapEncounterDefinition>& definition, bool enabled, int32_t taskId, int32_t priority,
                           Ref<NuvroEngine::GameObject> arena)
    {
        Ref<Game::Map::MapEncounterVariant> variant = ScriptRuntime::New<Game::Map::MapEncounterVariant>();
        variant->enabled = enabled;
        variant->taskId = taskId;
        variant->priority = priority;
        variant->arena = std::move(arena);
        definition->variants->Add(variant);
    }
    // The first argument is the encounter's own arena and may be null, in which case the
    // definition's arena is the fallback.
    void Request(Ref<NuvroEngine::GameObject> ownArena, Ref<Game::Map::MapEncounterDefinition> definition)
    {
        Publish(ScriptRuntime::New<Game::Map::BattleRequest>(std::move(ownArena), std::move(definition)));
    }

    // Installed for the whole life of the fixture; a test that takes it out puts it back itself.
    Game::Map::TestBattleSceneHandOver m_HandOver;
};

// Every round asks for a battle with encounter 3 and compares the one arena handed over. The
// rounds differ in the own arena and in the variants.
TEST_F(GameContextBattleRequestTest, TheArenaIsTheEncountersOwnElseItsDefinitionsReplacedByTheHighestHeldVariant)
{
    // The player holds records of tasks 4 and 7 only, so a variant for task 5 is unheld and one
    // for -1 has no task at all.
    m_Progress.taskRecords = {4, 7};
    Ref<NuvroEngine::GameObject> own = Make("Own Arena");
    Ref<NuvroEngine::GameObject> base = Make("Definition Arena");
    Ref<NuvroEngine::GameObject> first = Make("First Variant Arena");
    Ref<NuvroEngine::GameObject> second = Make("Second Variant Arena");
    Ref<NuvroEngine::GameObject> gone = Make("Destroyed Arena");
    // Leaves a reference to a destroyed arena, which must be passed over just like a missing one.
    NuvroEngine::Object::DestroyImmediate(gone.Get());
    struct Variant
    {
        bool enabled;
        int32_t taskId;
        int32_t priority;
        Ref<NuvroEngine::GameObject> arena;
    };
    struct Case
    {
        const char* what;
        bool ownArena;
        std::vector<Variant> variants;
        NuvroEngine::GameObject* expected;
    };
    // The refused variants carry priority 9 so that any one wrongly accepted would win and show.
    // The last case compares -3 with -5, which checks that negative priorities are ranked among
    // themselves and not against a starting 0.
    const Case cases[] = {
        {"the encounter's own", true, {}, own.Get()},
        {"the definition's without an own one", false, {}, base.Get()},
        {"a held variant replaces even the own one", true, {{true, 4, 0, first}}, first.Get()},
        {"a disabled, unheld, taskless or arena-less variant counts not", true,
         {{false, 4, 9, first}, {true, 5, 9, first}, {true, -1, 9, first}, {true, 7, 9, nullptr}, {true, 7, 9, gone}},
         own.Get()},
        {"the higher priority wins", false, {{true, 4, 1, first}, {true, 7, 2, second}}, second.Get()},
        {"an equal priority later keeps the first", false, {{true, 4, 2, first}, {true, 7, 2, second}}, first.Get()},
        {"a lower priority later keeps the first", false, {{true, 4, -3, first}, {true, 7, -5, second}}, first.Get()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A battle request leaves the controller in its leaving state, where it refuses the next
        // one, so each round needs a fresh controller.
        RenewController();
        Wake();
        m_HandOver.arenas.clear();
        Ref<Game::Map::MapEncounterDefinition> definition = Definition(3, base);
        for (const Variant& v : c.variants)
            AddVariant(definition, v.enabled, v.taskId, v.priority, v.arena);
        Request(c.ownArena ? own : nullptr, definition);
        ASSERT_EQ(1u, m_HandOver.arenas.size());
        EXPECT_EQ(c.expected, m_HandOver.arenas[0].Get());
    }
}

// The encounter's number is 3 and the task's id is 12. Only a running task at place 3 is handed
// over as 12 and stays open; otherwise -1 is handed over and the task is completed.
TEST_F(GameContextBattleRequestTest, TheRunningTaskGoesAlongWhenItNamesTheEncountersPlaceElseItEnds)
{
    MakeHub();
    struct Case
    {
        const char* what;
        bool hasTask;
        int32_t place;
        int32_t handedTask;
        int completed;
    };
    // The last case keeps the place at 3 but has no running task, so a matching place alone is not
    // enough. Completion is still asked for once.
    const Case cases[] = {
        {"a task at the encounter's place", true, 3, 12, 0},
        {"a task elsewhere", true, 4, -1, 1},
        {"no task", false, 3, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenewController();
        Wake();
        m_HandOver.encounters.clear();
        // The same hub serves all rounds, so its count starts from zero each time.
        m_Hub->completedTasks = 0;
        m_Hub->hasTask = c.hasTask;
        m_Hub->taskId = 12;
        m_Hub->taskPlace = c.place;
        Ref<Game::Map::MapEncounterDefinition> definition = Definition(3, Make("Arena"));
        Request(nullptr, definition);
        ASSERT_EQ(1u, m_HandOver.encounters.size());
        EXPECT_EQ(definition.Get(), m_HandOver.encounters[0].definition);
        // A battle asked for from the map is handed over as not yet cleared.
        EXPECT_FALSE(m_HandOver.encounters[0].cleared);
        EXPECT_EQ(c.handedTask, m_HandOver.encounters[0].taskId);
        EXPECT_EQ(c.completed, m_Hub->completedTasks);
    }
}

// Checks both records of the place: the return state held in statics, with camera angle 1, and the
// avatar's position written to the save.
TEST_F(GameContextBattleRequestTest, TheBattleKeepsTheReturnPlaceAndLeavesOnceForTheBattleScene)
{
    m_Avatar->transform()->set_position({-3.0f, 0.0f, 1.5f});
    m_Context->CameraAngleIndex = 1;
    Ref<Game::Map::MapEncounterDefinition> definition = Definition(3, Make("Arena"));
    Request(nullptr, definition);
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_FLOAT_EQ(1.5f, GameContext::ReturnPosition().z);
    EXPECT_EQ(1, GameContext::ReturnCameraAngle());
    Vector3 saved{};
    ASSERT_TRUE(GameContext::TryParseVector3(Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey, ""), saved));
    EXPECT_FLOAT_EQ(-3.0f, saved.x);
    EXPECT_TRUE(m_Context->IsLeaving());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(GameContext::kBattleSceneName, m_Loader->Last().sceneName);

    // The same definition again, so that the leaving state alone is what refuses it. Neither the
    // loader nor the hand-over may see a second entry.
    Request(nullptr, definition);
    EXPECT_EQ(1u, m_Loader->Requests().size()) << "a second request is refused";
    EXPECT_EQ(1u, m_HandOver.encounters.size());
}

// Both refusals must come before anything is stored, which is why the return position is checked
// along with the loader.
TEST_F(GameContextBattleRequestTest, NoBattleStartsWithoutADefinitionOrWithoutTheBattleScenesHandOver)
{
    Request(Make("Arena"), nullptr);
    EXPECT_TRUE(m_HandOver.arenas.empty());
    // Takes the fixture's hand-over out for one request and puts it back, so that the teardown
    // meets the state the fixture set up.
    Game::Map::BattleSceneHandOver::Install(nullptr);
    Request(nullptr, Definition(3, Make("Arena")));
    Game::Map::BattleSceneHandOver::Install(&m_HandOver);
    EXPECT_FALSE(m_Context->IsLeaving());
    EXPECT_FALSE(GameContext::HasReturnPosition());
    EXPECT_TRUE(m_Loader->Requests().empty());
}
} // namespace
