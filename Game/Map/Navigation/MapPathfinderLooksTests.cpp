// The avatar's kind and voice: the character id by kind and override, kind names, a
// change of kind that keeps the facing, voice lines by category and chance, the line at
// the turn of the day on the seeded random state, idle chatter every 120 s, and the
// trigger test's pace; the start's switch of the avatar's camera facing.

#include "Game/Map/Navigation/MapPathfinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/Navigation/TestMapGraph.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::CharacterSoundEntry;
using Game::Map::CharacterSoundTable;
using Game::Map::MapAvatar;
using Game::Map::MapPathfinder;
using Game::Map::RandomTextList;
using ScriptRuntime::Ref;

// The counters are file-level because the callbacks are plain functions with no fixture to write
// to; SetUp sets the counts back to zero.
int s_LooksAvatarChanges = 0;
void CountAvatarChange()
{
    ++s_LooksAvatarChanges;
}
int s_LooksOverlapTests = 0;
int64_t s_LooksOverlapCapacity = 0;
// Takes the place of the engine's overlap test. It counts the calls, notes the length of the
// buffer it was handed, and reports no hits, so no trigger fires in these tests.
int32_t CountOverlapTest(const int32_t*, const Vector3f*, const Vector3f*, ScriptRuntime::Object* results, const Quaternionf*, int32_t, int32_t)
{
    ++s_LooksOverlapTests;
    s_LooksOverlapCapacity = static_cast<ScriptRuntime::Array<Ref<NuvroEngine::Collider>>*>(results)->Length();
    return 0;
}

// Gives each test a free map: a recording sound player, a scene context, a hub and tuning values.
// Tests build the district and avatar themselves, since some must prepare the save or the visuals
// beforehand.
class MapPathfinderLooksTest : public Game::Map::MapGraphTest
{
protected:
    void SetUp() override
    {
        MapGraphTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // MapAvatar's state is static and outlives a test, so it is reset here and again in
        // TearDown.
        MapAvatar::ResetStatics();
        s_LooksAvatarChanges = 0;
        s_LooksOverlapTests = 0;
        // The text must match the engine call's full signature, since the call is found by that
        // name.
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Physics::OverlapBoxNonAlloc_Internal_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,"
            "NuvroEngine.Collider[],NuvroEngine.Quaternion&,System.Int32,NuvroEngine.QueryTriggerInteraction)",
            &CountOverlapTest);
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        m_Context = Make("Scene Context")->AddComponent<Game::Map::TestGameContext>();
        // The avatar's voice is blocked without a context, so the voice tests depend on this
        // instance.
        Game::Map::GameContext::SetInstance(m_Context);
        m_Hub = MakeHub();
        m_Tuning = std::make_unique<Game::Map::TestMapTuning>();
    }
    void TearDown() override
    {
        // The table is an engine object that dropping the reference would not destroy, so it is
        // destroyed explicitly while the reference is still held.
        if (m_Table != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Table.Get());
        m_Table = nullptr;
        m_Context = nullptr;
        m_Hub = nullptr;
        m_Tuning.reset();
        m_Sounds.reset();
        MapAvatar::ResetStatics();
        MapGraphTest::TearDown();
    }
    // Builds a list that holds the names in the given order. With a single name the random pick
    // has one possible result, which lets tests expect exact names.
    static Ref<RandomTextList> Lines(std::initializer_list<const char*> names)
    {
        Ref<RandomTextList> list = ScriptRuntime::New<RandomTextList>();
        list->Texts = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(names.size()));
        int32_t index = 0;
        for (const char* name : names)
            list->set_Item(index++, System::String::New(name));
        return list;
    }
    // The voice table of the avatar's character 0 (kind 1): one line per list.
    void GiveVoices()
    {
        Ref<CharacterSoundEntry> entry = ScriptRuntime::New<CharacterSoundEntry>();
        // This is the kind, not the character id: VoiceEntry searches by AvatarKind, which is 1
        // while no other kind is chosen.
        entry->CharacterId = 1;
        entry->IdleLines = Lines({"Idle"});
        entry->ReactionLines = Lines({"Reaction"});
        entry->ArrivalLines = Lines({"Arrival"});
        entry->FarewellLines = Lines({"Farewell"});
        entry->FirstHalfOfDayLines = Lines({"Morning"});
        entry->SecondHalfOfDayLines = Lines({"Evening"});
        m_Table = NuvroEngine::ScriptableObject::CreateInstance<CharacterSoundTable>();
        m_Table->Entries = ScriptRuntime::NewArray<Ref<CharacterSoundEntry>>(1);
        (*m_Table->Entries)[0] = entry;
        // Writes to m_Avatar, so MakeAvatar has to run before GiveVoices.
        m_Avatar->VoiceTable = m_Table;
    }
    // The names requested since the last clear, in the order they were asked for.
    std::vector<std::string> Played()
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            names.push_back(request.name);
        return names;
    }

    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    std::unique_ptr<Game::Map::TestMapTuning> m_Tuning;
    Ref<Game::Map::TestGameContext> m_Context;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<CharacterSoundTable> m_Table;
};

TEST_F(MapPathfinderLooksTest, TheCharacterIdFollowsTheKindUnlessOverridden)
{
    // The row with kind 3 covers a value that is no kind and falls back to id 0; the last two show
    // that the override wins over different kinds.
    const struct
    {
        int32_t kind;
        bool override;
        int32_t id;
    } cases[] = {{1, false, 0}, {2, false, 17}, {4, false, 18}, {8, false, 19}, {16, false, 1}, {3, false, 0}, {4, true, 13}, {1, true, 13}};
    for (const auto& c : cases)
    {
        // Sets the current kind directly, without the save or an avatar, which is enough because
        // the method tested is static.
        MapAvatar::SetCurrent(c.kind);
        // Written for every row, also as 0, so that no row inherits the override of the one
        // before.
        Game::Figures::SaveSystem::SetInt(MapPathfinder::kAvatarOverrideKey, c.override ? 1 : 0);
        EXPECT_EQ(c.id, MapPathfinder::GetAvatarCharacterId()) << c.kind << " " << c.override;
    }
    EXPECT_EQ(4, MapPathfinder::ParseAvatarKind("skater"));
    EXPECT_EQ(16, MapPathfinder::ParseAvatarKind("CAPTAIN"));
    EXPECT_EQ(1, MapPathfinder::ParseAvatarKind("Nobody"));
    MapAvatar::SetCurrent(0);
    EXPECT_EQ(1, MapPathfinder::AvatarKind()) << "no kind chosen yet";
}

TEST_F(MapPathfinderLooksTest, VoiceLinesPlayByCategoryAndChanceOnlyWhenTheMapIsFree)
{
    MakeDistrict();
    MakeAvatar(0, 0);
    GiveVoices();
    // An empty name stands for silence: categories 2, 0 and 7 have no list and must not produce a
    // request.
    const struct
    {
        int32_t category;
        const char* played;
    } cases[] = {{1, "Reaction"}, {3, "Arrival"}, {6, "Farewell"}, {2, ""}, {0, ""}, {7, ""}};
    for (const auto& c : cases)
    {
        // Cleared for each category, so that the comparison sees that category's request alone.
        m_Sounds->m_Requests.clear();
        m_Avatar->PlayVoiceLine(c.category);
        EXPECT_EQ(std::string(c.played).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.played}, Played()) << c.category;
    }

    // The settings' chance: never, and at even odds on the seeded random state.
    m_Tuning->voiceLineChance = 0.0f;
    m_Sounds->m_Requests.clear();
    for (int asked = 0; asked < 20; ++asked)
        m_Avatar->PlayVoiceLine(1);
    EXPECT_TRUE(m_Sounds->m_Requests.empty()) << "chance 0";
    m_Tuning->voiceLineChance = 0.5f;
    // A fixed seed makes the 40 draws repeatable. The bounds of 6 to 34 requests are wide around
    // the expected 20, so the test checks that chance is at work and not an exact count.
    NuvroEngine::Random::InitState(11);
    for (int asked = 0; asked < 40; ++asked)
        m_Avatar->PlayVoiceLine(1);
    EXPECT_GT(m_Sounds->m_Requests.size(), 5u) << "chance 0.5";
    EXPECT_LT(m_Sounds->m_Requests.size(), 35u) << "chance 0.5";
    m_Tuning->voiceLineChance = 1.0f;

    // The chance is back at 1 here, so silence in the next two requests must come from the block
    // and not from the draw.
    m_Sounds->m_Requests.clear();
    m_Context->voicePlaying = true;
    m_Avatar->PlayVoiceLine(1);
    m_Context->voicePlaying = false;
    Game::Map::GameContext::SetInstance(nullptr);
    // The avatar keeps its own reference to the context, so clearing the shared instance alone
    // could still leave it one to use.
    m_Avatar->ContextCache = nullptr;
    m_Avatar->PlayVoiceLine(1);
    EXPECT_TRUE(m_Sounds->m_Requests.empty()) << "a voice playing, or no scene controller";
}

TEST_F(MapPathfinderLooksTest, TheDayLineSpeaksAtEvenOddsOnTheSeededRandomState)
{
    MakeDistrict();
    MakeAvatar(0, 0);
    GiveVoices();
    // The draws the line makes: the chance, then the pick of the one-line list.
    NuvroEngine::Random::InitState(2027);
    // Works out the right number of lines by making the same draws in the same order as the avatar
    // will.
    int expected = 0;
    for (int i = 0; i < 40; ++i)
        if (NuvroEngine::Random::value() <= 0.5f)
        {
            // The value is dropped, but the draw matters: PickRandom makes it after each passed
            // chance, and without it the two sequences would drift apart after the first line.
            NuvroEngine::Random::Range(0, 1);
            ++expected;
        }
    // The same seed again, so that the 40 events meet the draws just counted. Any other use of the
    // random state between here and the end of the loop would break the match.
    NuvroEngine::Random::InitState(2027);
    for (int i = 0; i < 40; ++i)
        m_Hub->m_ScreenEvent.Invoke();
    // The exact count ties the test to the order of draws in PlayDayChangeLine; the bounds after
    // it make sure that both outcomes, speaking and silence, occurred.
    EXPECT_EQ(size_t(expected), m_Sounds->m_Requests.size());
    EXPECT_GT(expected, 10);
    EXPECT_LT(expected, 30);
    for (const std::string& name : Played())
        EXPECT_EQ("Morning", name);

    m_Sounds->m_Requests.clear();
    // From here FirstHalfOfDay is false, so the lines must come from the second list. The other
    // hub event is used this time, which shows that both lead to the day line.
    m_Hub->SetDay(false);
    for (int i = 0; i < 10; ++i)
        m_Hub->m_StateEvent.Invoke();
    // Ten events at even odds could all stay silent, but the random state carries on from the seed
    // above, so the outcome is the same on each run.
    ASSERT_FALSE(m_Sounds->m_Requests.empty());
    EXPECT_EQ("Evening", Played().front());
}

TEST_F(MapPathfinderLooksTest, IdleChatterEveryTwoMinutesAndTriggerTestsEveryTenthOfASecond)
{
    MakeDistrict();
    MakeAvatar(0, 0);
    GiveVoices();
    s_LooksOverlapTests = 0;
    // Twenty frames of 0.05 s make one second, which has room for ten tests at 0.1 s. The lower
    // bound of 5 allows for the strict comparison in TestTriggers, which can put a test off by a
    // frame.
    for (int frame = 0; frame < 20; ++frame)
        m_Loop.Frame(0.05);
    EXPECT_GE(s_LooksOverlapTests, 5);
    EXPECT_LE(s_LooksOverlapTests, 10) << "at most one test per 0.1 s";
    EXPECT_EQ(MapPathfinder::kOverlapCapacity, s_LooksOverlapCapacity);

    m_Sounds->m_Requests.clear();
    // Starts at 1.0 for the second already played. The 474 frames of 0.25 s bring the time to
    // 119.5 s, just short of the first chatter.
    for (double elapsed = 1.0; elapsed < 119.5; elapsed += 0.25)
        m_Loop.Frame(0.25);
    EXPECT_TRUE(m_Sounds->m_Requests.empty());
    // Four more frames reach 120.5 s, so the timer runs out once and a single idle line is
    // expected.
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.25);
    EXPECT_EQ(std::vector<std::string>{"Idle"}, Played());
}

// Adds visuals placed under the avatar by hand. Tests that use them create m_AvatarObject first
// and add the pathfinder after the children, so that its first refresh finds them by name.
class MapPathfinderKindTest : public MapPathfinderLooksTest
{
protected:
    // A visual of a kind as a child of the avatar's object.
    Ref<Game::Core::SpriteAnimationPlayer> VisualChild(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = Make(name, m_AvatarObject);
        // Inactive while it is put together, so that the player already has its animation state
        // when it first becomes active.
        child->SetActive(false);
        Ref<Game::Core::TestPartsAnimationState> state = child->AddComponent<Game::Core::TestPartsAnimationState>();
        Ref<Game::Core::SpriteAnimationPlayer> player = child->AddComponent<Game::Core::SpriteAnimationPlayer>();
        player->m_State = state;
        child->SetActive(true);
        return player;
    }
    Ref<NuvroEngine::GameObject> m_AvatarObject;
};

TEST_F(MapPathfinderKindTest, AChangeOfKindShowsTheNewVisualWithTheOldFacing)
{
    MakeDistrict();
    // Saved before the avatar exists, because its first refresh takes the kind from the save.
    Game::Figures::SaveSystem::SetString(MapAvatar::kSavedKey, "1");
    m_AvatarObject = Make("Avatar");
    Ref<Game::Core::SpriteAnimationPlayer> runner = VisualChild("AvatarRunner");
    Ref<Game::Core::SpriteAnimationPlayer> skater = VisualChild("AvatarSkater");
    m_Avatar = m_AvatarObject->AddComponent<MapPathfinder>();
    // A frame of zero length runs the avatar's start without moving any timer on.
    m_Loop.Frame(0.0);
    EXPECT_EQ(runner.Get(), m_Avatar->AvatarVisual.Get());
    // Flipped after the start, so the new visual can have this facing only if RefreshAvatar
    // carries it over.
    runner->set_FlipX(true);

    // Added after the start has run, so the count of 1 below belongs to SetAvatarKind alone.
    MapAvatar::add_Changed(MapAvatar::ChangedHandler(&CountAvatarChange));
    m_Avatar->SetAvatarKind(4);
    EXPECT_EQ(skater.Get(), m_Avatar->AvatarVisual.Get());
    EXPECT_TRUE(skater->FlipX()) << "the facing of the visual before";
    EXPECT_TRUE(skater->gameObject()->activeSelf());
    EXPECT_FALSE(runner->gameObject()->activeSelf());
    EXPECT_EQ(4, MapPathfinder::AvatarKind());
    EXPECT_EQ("4", SavedString(MapAvatar::kSavedKey));
    EXPECT_EQ(1, s_LooksAvatarChanges);
    EXPECT_EQ(0, m_Avatar->AvatarObjects->Count()) << "visuals found as children are not made";
}

TEST_F(MapPathfinderKindTest, TheDayAndNightTintFollowsTheShownVisual)
{
    MakeDistrict();
    Ref<Game::Map::DayNightSwitcher> tint = Make("Day Night")->AddComponent<Game::Map::DayNightSwitcher>();
    // RefreshAvatar finds the tint through Instance, so the test means something only if this
    // object is the one returned.
    ASSERT_EQ(tint.Get(), Game::Map::DayNightSwitcher::Instance().Get());
    Game::Figures::SaveSystem::SetString(MapAvatar::kSavedKey, "1");
    m_AvatarObject = Make("Avatar");
    Ref<Game::Core::SpriteAnimationPlayer> runner = VisualChild("AvatarRunner");
    Ref<Game::Core::SpriteAnimationPlayer> skater = VisualChild("AvatarSkater");
    m_Avatar = m_AvatarObject->AddComponent<MapPathfinder>();
    // Enough frames for the start to refresh twice. RefreshAvatar unregisters the visual before
    // registering it, which keeps the list at one entry.
    for (int frame = 0; frame < 6; ++frame)
        m_Loop.Frame(0.0);
    ASSERT_EQ(1, tint->animations->Count()) << "registered once, also by the start's second refresh";
    EXPECT_EQ(runner.Get(), (*tint->animations)[0].Get());

    m_Avatar->SetAvatarKind(4);
    // Still one entry: the runner was taken out while AvatarVisual pointed to it, and the skater
    // was added after the switch.
    ASSERT_EQ(1, tint->animations->Count());
    EXPECT_EQ(skater.Get(), (*tint->animations)[0].Get()) << "the old visual leaves the tint";
}

TEST_F(MapPathfinderKindTest, TheStartPutsTheDefaultTapMarkerInThePool)
{
    const std::string path = std::string(MapPathfinder::kTapMarkerPrefix) + MapPathfinder::kDefaultGroundSuffix;
    Ref<NuvroEngine::GameObject> marker = Make("TapMarkerStreet");
    marker->SetActive(false);
    // The marker is registered under its path before MakeAvatar, because the start loads it from
    // there.
    Game::Core::TestResourceTable::AddObject(path, marker);
    MakeDistrict();
    MakeAvatar(0, 0);
    EXPECT_EQ(1, Game::Core::TestResourceTable::LoadsOf(path));
    ASSERT_NE(nullptr, Game::Core::ObjectPool::Instance().Get());
    // The pool files the marker under its object name, not its resource path; one free object
    // means the copy was made and handed back.
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects("TapMarkerStreet").size()) << "made and released at once";
}

TEST_F(MapPathfinderKindTest, TheStartSwitchesTheAvatarsCameraFacingOnOnceTheHoldIsOver)
{
    MakeDistrict();
    // Held before the pathfinder is added, so that its start cannot get past the hold in the first
    // frame.
    MapPathfinder::SetHoldStart(true);
    Ref<NuvroEngine::GameObject> object = Make("Avatar");
    Ref<Game::FrontEnd::CameraFacing> facing = object->AddComponent<Game::FrontEnd::CameraFacing>();
    ASSERT_NE(nullptr, facing.Get());
    m_Avatar = object->AddComponent<MapPathfinder>();
    for (int frame = 0; frame < 6; ++frame)
        m_Loop.Frame(0.0);
    EXPECT_FALSE(facing->get_KeepFacing()) << "held";
    // Lifting the hold also clears the static flag, so that avatars in later tests can start.
    MapPathfinder::SetHoldStart(false);
    m_Loop.Frame(0.0);
    EXPECT_TRUE(facing->get_KeepFacing());
}

// Visuals made from the resources: a switch back to a kind made before, after another
// kind was made, makes it again, also within one frame, and a kind without a resource
// keeps none.
class MapPathfinderResourceKindTest : public MapPathfinderKindTest
{
protected:
    void SetUp() override
    {
        MapPathfinderKindTest::SetUp();
        // Kinds 1 and 2 alone get a template; the test below relies on kind 4 having none.
        for (int32_t kind : {1, 2})
        {
            // The templates stay inactive so that only the copies run.
            Ref<NuvroEngine::GameObject> prefab = Make(MapPathfinder::AvatarVisualName(kind));
            prefab->SetActive(false);
            // The height of 0.5 and the turn of 90 degrees tell the two rules of VisualOf apart:
            // the position is kept as a local one, the rotation is cleared.
            prefab->transform()->set_position({0.0f, 0.5f, 0.0f});
            prefab->transform()->set_eulerAngles({0.0f, 90.0f, 0.0f});
            Ref<Game::Core::TestPartsAnimationState> state = prefab->AddComponent<Game::Core::TestPartsAnimationState>();
            prefab->AddComponent<Game::Core::SpriteAnimationPlayer>()->m_State = state;
            m_Prefabs.push_back(prefab);
            Game::Core::TestResourceTable::AddObject(MapPathfinder::AvatarResourcePath(kind), prefab);
        }
    }
    void TearDown() override
    {
        m_Prefabs.clear();
        MapPathfinderKindTest::TearDown();
    }
    // The one live visual made for the avatar.
    Ref<NuvroEngine::GameObject> MadeVisual()
    {
        EXPECT_EQ(1, m_Avatar->AvatarObjects->Count());
        return m_Avatar->AvatarObjects->Count() == 1 ? (*m_Avatar->AvatarObjects)[0] : nullptr;
    }
    std::vector<Ref<NuvroEngine::GameObject>> m_Prefabs;
};

TEST_F(MapPathfinderResourceKindTest, AnEarlierKindsVisualIsMadeAgainAfterAnotherKind)
{
    // The whole course runs twice with a fresh avatar, since a destroyed copy behaves differently
    // before and after the end of its frame.
    for (const bool frameBetween : {true, false})
    {
        SCOPED_TRACE(frameBetween ? "a frame between the switches" : "both switches in one frame");
        MakeDistrict();
        Game::Figures::SaveSystem::SetString(MapAvatar::kSavedKey, "1");
        m_AvatarObject = Make("Avatar");
        m_Avatar = m_AvatarObject->AddComponent<MapPathfinder>();
        m_Loop.Frame(0.0);
        Ref<NuvroEngine::GameObject> firstRunner = MadeVisual();
        ASSERT_NE(firstRunner, nullptr);
        EXPECT_EQ("AvatarRunner", firstRunner->name()->ToUtf8()) << "without the copy's suffix";
        EXPECT_EQ(m_AvatarObject->transform().Get(), firstRunner->transform()->parent().Get());
        EXPECT_FLOAT_EQ(0.5f, firstRunner->transform()->localPosition().y) << "the template's position, now under the avatar";
        EXPECT_FLOAT_EQ(m_AvatarObject->transform()->position().x, firstRunner->transform()->position().x);
        EXPECT_FLOAT_EQ(0.0f, firstRunner->transform()->localEulerAngles().y);
        EXPECT_EQ(firstRunner->GetComponent<Game::Core::SpriteAnimationPlayer>().Get(), m_Avatar->AvatarVisual.Get());

        m_Avatar->SetAvatarKind(2);
        // Without this frame the first runner is destroyed but still alive when kind 1 is asked
        // for again. VisualOf must then neither find it as a child nor take it from the slot.
        if (frameBetween)
            m_Loop.Frame(0.0);
        Ref<NuvroEngine::GameObject> painter = MadeVisual();
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ("AvatarPainter", painter->name()->ToUtf8());

        m_Avatar->SetAvatarKind(1);
        m_Loop.Frame(0.0);
        Ref<NuvroEngine::GameObject> runner = MadeVisual();
        ASSERT_NE(runner, nullptr);
        // Compares the raw pointers, which differ although the name is the same; the next check
        // asks the reference itself, which equals null once its object has been destroyed.
        EXPECT_NE(firstRunner.Get(), runner.Get()) << "the earlier copy was destroyed";
        EXPECT_TRUE(firstRunner == nullptr) << "the earlier copy is gone";
        EXPECT_TRUE(painter == nullptr) << "the other kind's copy is gone";
        EXPECT_EQ("AvatarRunner", runner->name()->ToUtf8());
        EXPECT_TRUE(runner->activeSelf());
        ASSERT_NE(m_Avatar->AvatarVisual, nullptr);
        EXPECT_EQ(runner->GetComponent<Game::Core::SpriteAnimationPlayer>().Get(), m_Avatar->AvatarVisual.Get());

        // VisualOf removes the runner before it looks for the resource, so nothing is shown
        // afterwards, yet the kind still becomes current.
        m_Avatar->SetAvatarKind(4);
        m_Loop.Frame(0.0);
        EXPECT_EQ(0, m_Avatar->AvatarObjects->Count()) << "a kind without a resource has no visual";
        EXPECT_EQ(4, MapPathfinder::AvatarKind());
        // Destroyed at once, so that the second pass does not run beside the avatar of the first.
        NuvroEngine::Object::DestroyImmediate(m_AvatarObject.Get());
        m_Avatar = nullptr;
    }
}
} // namespace
