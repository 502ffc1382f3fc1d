// The map's conversation sequences: the dialogue under the HUD with the map's input off
// until it ends, the delay, the kept HUD, when the game camera comes back, the choice of a
// character's conversation, the random character conversations, the seen key, the
// loaders, and the map given back when no dialogue starts or the mission is unknown.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Online/TestOnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using Game::Map::TestMapStoryLink;
using ScriptRuntime::Ref;

// Runs the map context's conversation coroutines against recording test services and checks what
// is left on, off or recorded before, during and after a dialogue. The fixture builds a HUD, a
// hub, a camera object, a speaker and a player. A typical test registers a conversation, starts a
// coroutine, ends the dialogue by deactivating its object and steps the frame loop so that the
// context notices. The results are read from the story's dialogue list, the recorded sounds, the
// hub's HUD calls, the end counter and the map's input state. The dialogue must end before the
// frames are stepped, because an active dialogue object holds the map.
class ConversationEndCounter : public ScriptRuntime::Object
{
public:
    void Count() { ++count; }
    int count = 0;
};

// Adds the pieces a conversation touches to the map controller fixture. The test services are
// plain members, so they exist before SetUp and outlive TearDown, while the script objects are
// references that TearDown lets go by hand.
class GameContextConversationTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        InstallDialoguePlayer();
        Wake();
        m_Context->TouchCamera->set_PinchEnabled(true);
        m_Context->AvatarControl = Make("Avatar Control")->AddComponent<Game::Map::TestOccluderFader>();

        // The HUD object stays inactive while its component is added and its parent and button are
        // filled in, so whatever the HUD does on waking already finds both.
        Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_Hud->dialogueParent = Make("Dialogue Parent", hudObject)->transform();
        m_Hud->sideButton = Make("Side Button", hudObject);
        hudObject->SetActive(true);

        m_Hub = MakeInactiveHub();
        m_Hub->gameObject()->SetActive(true);

        // The tests judge the game camera by whether this object is active, not by anything inside
        // the component.
        m_CameraObject = Make("Game Camera");
        m_CameraObject->AddComponent<Game::Core::GameCamera>();

        m_Ended = ScriptRuntime::New<ConversationEndCounter>();
        // Subscribed once for the whole test, so the count adds up over every conversation the
        // test runs.
        m_Context->add_ConversationEnded(GameContext::Handler(m_Ended, &ConversationEndCounter::Count));
        m_Character = Make("Character")->transform();
        m_Player = ScriptRuntime::New<Game::Figures::PlayerData>();
        Game::Figures::PlayerData::SetInstance(m_Player);
    }
    void TearDown() override
    {
        Game::Figures::PlayerData::SetInstance(nullptr);
        m_Player = nullptr;
        m_Character = nullptr;
        m_Hub = nullptr;
        m_Hud = nullptr;
        m_Ended = nullptr;
        m_CameraObject = nullptr;
        // The pool is destroyed while the static instance still leads to it; after ResetStatics it
        // could no longer be reached this way.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }

    // Registers an asset that can be loaded by name and, unless playable is false, lists it among
    // those the story accepts. An unplayable asset still loads, so a test can tell a conversation
    // the story turns down from one that is not found.
    Ref<NuvroEngine::Object> Conversation(const std::string& name, bool playable = true)
    {
        // Any named engine object stands for a conversation the story plays.
        Ref<NuvroEngine::Object> asset = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        TestResourceTable::AddObject(name, asset);
        if (playable)
            m_Story.playableConversations.push_back(asset);
        return asset;
    }
    // The dialogue the story was last asked to start, ended as the dialogue ends itself.
    void EndDialogue()
    {
        // A failed assertion returns from this helper only, not from the calling test, but it
        // keeps back() from being called on an empty list.
        ASSERT_FALSE(m_Story.dialogues.empty());
        m_Story.dialogues.back().object->SetActive(false);
    }
    // Each frame is 0.02 s, so Frames(5) covers 0.1 s.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            m_Loop.Frame(0.02);
    }
    // True only when pinch, avatar control and side button are all back. A false result says no
    // more than that one of them is still off, which is why the first test also checks the three
    // separately. The camera is left out because it may stay off after the map is given back.
    bool MapGivenBack()
    {
        return m_Context->TouchCamera->get_PinchEnabled() && m_Context->AvatarControl->enabled() && m_Hud->sideButton->activeSelf();
    }
    bool CameraOn() { return m_CameraObject->activeSelf(); }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    // Appends a new entry on every call without looking for an equal id, so repeated calls with 5
    // leave several entries for mission 5. The list is created on first use, as a new player may
    // have none.
    Ref<Game::Missions::MissionEntry> Entry(int32_t id)
    {
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        if (m_Player->ActiveMissions == nullptr)
            m_Player->ActiveMissions = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Missions::MissionEntry>>>();
        m_Player->ActiveMissions->Add(entry);
        return entry;
    }

    TestMapStoryLink m_Story;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Missions::TestMissionServices m_Missions;
    Game::Online::TestMatchSession m_Session;
    Game::Map::TestMapPlayerProgress m_Progress;
    Ref<Game::Map::GameHud> m_Hud;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<NuvroEngine::GameObject> m_CameraObject;
    Ref<ConversationEndCounter> m_Ended;
    Ref<NuvroEngine::Component> m_Character;
    Ref<Game::Figures::PlayerData> m_Player;
};

TEST_F(GameContextConversationTest, TheDialogueShowsUnderTheHudWithTheMapsInputOffUntilItEnds)
{
    Ref<NuvroEngine::Object> talk = Conversation("Conversations/Harbour");
    m_Context->StartCoroutine(m_Context->PlayConversationRoutine(talk));
    // StartCoroutine runs the routine up to its first wait, so the dialogue and the switched-off
    // input can be checked before any frame is stepped.
    ASSERT_EQ(1u, m_Story.dialogues.size());
    // The reference points into the story's vector and holds only because this test starts no
    // second dialogue.
    const TestMapStoryLink::Dialogue& shown = m_Story.dialogues[0];
    EXPECT_EQ(talk.Get(), shown.conversation.Get());
    EXPECT_EQ(m_Hud->dialogueParent.Get(), shown.object->transform()->parent().Get());
    EXPECT_FLOAT_EQ(-400.0f, shown.object->transform()->localPosition().z);
    EXPECT_TRUE(shown.object->activeSelf());
    EXPECT_EQ(std::vector<bool>{true}, m_Story.extraShown);
    EXPECT_FALSE(m_Context->TouchCamera->get_PinchEnabled());
    EXPECT_FALSE(m_Context->AvatarControl->enabled());
    EXPECT_FALSE(m_Hud->sideButton->activeSelf());
    EXPECT_FALSE(CameraOn());
    Frames(5);
    EXPECT_FALSE(MapGivenBack()) << "held while the dialogue shows";
    EXPECT_EQ(0, m_Ended->count);

    EndDialogue();
    // The routine sees the deactivated object only when the loop runs again, so the map is checked
    // after two frames and not straight after the end.
    Frames(2);
    EXPECT_TRUE(MapGivenBack());
    EXPECT_TRUE(CameraOn());
    EXPECT_EQ(1, m_Ended->count);
    // The HUD is sent out once on opening and brought back once at the end. The whole list is
    // compared, so an extra call or a swapped order fails.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}), m_Hub->hudShows);
    EXPECT_EQ((std::vector<std::string>{GameContext::kDialogueOpenSound, GameContext::kDialogueCloseSound}), Sounds());
}

TEST_F(GameContextConversationTest, TheHudsFigurePanelClosesAsAConversationOpensAndAsTheMapWakes)
{
    m_Hud->figurePanel = Make("Figure Panel")->AddComponent<Game::Collection::FigurePanel>();
    m_Hud->figurePanel->Content = Make("Figure Panel Content");
    m_Hud->figurePanel->Open();
    m_Context->StartCoroutine(m_Context->PlayConversationRoutine(Conversation("Conversations/Panel")));
    EXPECT_FALSE(m_Hud->figurePanel->get_IsOpen());
    EndDialogue();
    Frames(2);

    m_Hud->figurePanel->Open();
    // A fresh controller wakes with the panel already open and no conversation running, so this
    // close can only come from the waking.
    RenewController();
    Wake();
    EXPECT_FALSE(m_Hud->figurePanel->get_IsOpen());
}

TEST_F(GameContextConversationTest, TheDelayHoldsTheStartWhileNoDelayStartsInTheSameFrame)
{
    Ref<NuvroEngine::Object> talk = Conversation("Conversations/Market");
    // This dialogue is never ended, so the count of one is the baseline for the delayed start
    // below.
    m_Context->StartCoroutine(m_Context->RunConversationRoutine(talk, 0.0f, false, nullptr, nullptr, false, true));
    EXPECT_EQ(1u, m_Story.dialogues.size());

    m_Context->StartCoroutine(m_Context->RunConversationRoutine(talk, 0.5f, false, nullptr, nullptr, false, true));
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    // Four frames of 0.1 s leave the 0.5 s delay unfinished. The two that follow reach 0.6 s, so
    // the result does not hang on whether five added steps come to exactly 0.5.
    EXPECT_EQ(1u, m_Story.dialogues.size()) << "0.4 s in";
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(2u, m_Story.dialogues.size());
}

TEST_F(GameContextConversationTest, AKeptHudStaysOutAndTheFlagIsClearedAfterwards)
{
    // Set before the start and not touched again by the test, so the cleared flag at the end shows
    // that it holds for one conversation only.
    m_Context->set_KeepHud(true);
    m_Context->StartCoroutine(m_Context->PlayConversationRoutine(Conversation("Conversations/Quiet")));
    EndDialogue();
    Frames(2);
    // Only the call that sends the HUD out is recorded; the one that would bring it back is
    // missing, although the map's input does return.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{false, true}}), m_Hub->hudShows);
    EXPECT_FALSE(m_Context->get_KeepHud());
    EXPECT_TRUE(MapGivenBack());
}

TEST_F(GameContextConversationTest, TheGameCameraComesBackUnlessTheRewardScreenOrABattleStartKeepsItOff)
{
    enum Sequence
    {
        kConversation,
        kCharacter,
        kCharacterMission
    };
    struct Case
    {
        Sequence sequence;
        bool rewardOpen, rewardKeepsCamera, startingBattle;
        bool cameraBack;
    };
    // With no reward screen, a starting battle leaves the camera off after a character's
    // conversation but not after a plain one. With the screen open, the plain conversation keeps
    // it off either when the screen asks for it or when a battle starts: {true, false, true} gives
    // false, {true, false, false} gives true.
    const Case cases[] = {
        {kConversation, false, false, false, true},  {kConversation, false, false, true, true},     {kConversation, true, true, false, false},
        {kConversation, true, false, true, false},   {kConversation, true, false, false, true},     {kCharacter, false, false, false, true},
        {kCharacter, false, false, true, false},     {kCharacter, true, true, false, false},        {kCharacter, true, false, false, true},
        {kCharacterMission, false, false, true, false}, {kCharacterMission, false, false, false, true},
    };
    Ref<NuvroEngine::Object> talk = Conversation("Conversations/Park");
    // The character mission sequence picks one of these at random, so all of them are registered
    // and any pick starts a dialogue.
    for (int n = 1; n <= GameContext::kCharacterConversationCount; ++n)
        Conversation(GameContext::kCharacterConversationPrefix + std::to_string(n));
    Ref<ScriptRuntime::Object> state = ScriptRuntime::New<Game::Map::MapZone>();
    m_Story.speakerData.push_back({m_Character, state});
    for (const Case& c : cases)
    {
        // The screen lives until the end of the loop body, so it is there when the dialogue ends
        // and gone before the next case.
        std::optional<Game::Missions::TestRewardScreen> screen;
        if (c.rewardOpen)
        {
            screen.emplace();
            screen->keepsCameraOff = c.rewardKeepsCamera;
        }
        m_Context->IsStartingBattle = c.startingBattle;
        // Dialogues pile up over the cases, so each case checks for one more than before instead
        // of a fixed number.
        const size_t before = m_Story.dialogues.size();
        if (c.sequence == kConversation)
            m_Context->StartCoroutine(m_Context->PlayConversationRoutine(talk));
        else if (c.sequence == kCharacter)
            m_Context->StartCoroutine(m_Context->RunNpcConversationRoutine(m_Character, true, talk));
        else
            m_Context->StartCoroutine(m_Context->NpcConversationRoutine(Entry(5), m_Character));
        ASSERT_EQ(before + 1, m_Story.dialogues.size());
        EXPECT_FALSE(CameraOn());
        EndDialogue();
        Frames(2);
        EXPECT_EQ(c.cameraBack, CameraOn()) << c.sequence << c.rewardOpen << c.rewardKeepsCamera << c.startingBattle;
        // The input comes back in every case, including those where the camera stays off.
        EXPECT_TRUE(MapGivenBack());
        // Some cases leave the camera off. Without switching it on here, the next case's check
        // that the dialogue turns it off would pass without proving anything.
        m_CameraObject->SetActive(true);
    }
}

TEST_F(GameContextConversationTest, ACharacterPlaysTheGivenConversationElseTheOneItsDataHoldsElseItsFreeLine)
{
    struct Case
    {
        bool givenPlayable, heldPlayable;
        const char* played;  // "given", "held" or "free line"
    };
    // The order of preference shows in the rows: with both playable the given one wins, with
    // {false, true} the held one is played, and with neither the character falls back to its free
    // line.
    const Case cases[] = {
        {true, true, "given"},
        {false, true, "held"},
        {false, false, "free line"},
    };
    // The zone is used only for its identity: the held conversation is found through it, and the
    // dialogue must carry the same object.
    Ref<ScriptRuntime::Object> state = ScriptRuntime::New<Game::Map::MapZone>();
    m_Story.speakerData.push_back({m_Character, state});
    for (const Case& c : cases)
    {
        // Both lists are emptied so that an asset accepted in an earlier case cannot be chosen in
        // this one.
        m_Story.playableConversations.clear();
        m_Story.heldConversations.clear();
        Ref<NuvroEngine::Object> given = Conversation("Conversations/Given", c.givenPlayable);
        Ref<NuvroEngine::Object> held = Conversation("Conversations/Held", c.heldPlayable);
        m_Story.heldConversations.push_back({state, held});
        m_Context->StartCoroutine(m_Context->RunNpcConversationRoutine(m_Character, true, given));
        ASSERT_FALSE(m_Story.dialogues.empty());
        const TestMapStoryLink::Dialogue& shown = m_Story.dialogues.back();
        // The free line is tested first, since it is no conversation to compare. Anything else
        // that is not the given asset counts as held.
        const std::string played = shown.freeLine ? "free line" : (shown.conversation.Get() == given.Get() ? "given" : "held");
        EXPECT_EQ(c.played, played);
        EXPECT_EQ(m_Character.Get(), shown.speaker.Get());
        EXPECT_EQ(state.Get(), shown.speakerData.Get());
        EndDialogue();
        Frames(2);
        EXPECT_TRUE(MapGivenBack());
        // The counter is not reset between cases, so zero here covers all the rounds so far.
        EXPECT_EQ(0, m_Ended->count) << "a character's conversation raises no end";
    }
}

TEST_F(GameContextConversationTest, TheRandomCharacterConversationIsOneOfFour)
{
    // The fixed seed makes the 40 picks the same on every run, so the test cannot fail by an
    // unlucky draw.
    NuvroEngine::Random::InitState(230);
    std::set<std::string> loaded;
    for (int run = 0; run < 40; ++run)
    {
        // No assets are registered here: the test looks only at which paths were asked for, so the
        // record is emptied before each run and no dialogue has to be ended.
        TestResourceTable::Loads().clear();
        m_Context->StartCoroutine(m_Context->NpcConversationRoutine(Entry(5), m_Character));
        Frames(1);
        for (const std::string& path : TestResourceTable::Loads())
            if (path.rfind(GameContext::kCharacterConversationPrefix, 0) == 0)
                loaded.insert(path.substr(std::string(GameContext::kCharacterConversationPrefix).size()));
    }
    // The set holds what follows the prefix, so a path ending in 3 adds "3". A number never picked
    // and a fifth number would both break the equality.
    EXPECT_EQ((std::set<std::string>{"1", "2", "3", "4"}), loaded);
}

TEST_F(GameContextConversationTest, TheMissionOfTheEntrySettlesItsCompletionAfterTheCharacterConversation)
{
    Game::Missions::MissionShape completing;
    completing.completionFlag = 1;
    m_Missions.missions[7] = completing;
    m_Missions.missions[8] = Game::Missions::MissionShape{};
    for (int n = 1; n <= GameContext::kCharacterConversationCount; ++n)
        Conversation(GameContext::kCharacterConversationPrefix + std::to_string(n));
    struct Case
    {
        int32_t id;
        bool met, completed;
    };
    // Mission 7 carries the completion flag, 8 is known without it, and 9 is not registered. So 7
    // is claimed, 8 is only marked met, and 9 changes nothing on its entry.
    for (const Case& c : {Case{7, true, true}, Case{8, true, false}, Case{9, false, false}})
    {
        Ref<Game::Missions::MissionEntry> entry = Entry(c.id);
        m_Context->StartCoroutine(m_Context->NpcConversationRoutine(entry, m_Character));
        EXPECT_FALSE(entry->IsMet) << "settled after the conversation";
        EndDialogue();
        Frames(2);
        if (c.completed)
        {
            // A completing mission is claimed: recorded as finished, its entry gone.
            EXPECT_TRUE(m_Player->IsMissionCompleted(c.id)) << c.id;
            EXPECT_EQ(nullptr, m_Player->FindEntry(c.id).Get()) << c.id;
        }
        else
        {
            EXPECT_EQ(c.met, entry->IsMet) << c.id;
            EXPECT_FALSE(entry->IsCompleted) << c.id;
            EXPECT_FALSE(m_Player->IsMissionCompleted(c.id)) << c.id;
        }
        EXPECT_TRUE(MapGivenBack()) << "an unknown mission gives the map back as well";
    }
}

TEST_F(GameContextConversationTest, MarkSeenWritesOneUnderTheSeenKeyOfTheAsset)
{
    for (bool markSeen : {false, true})
    {
        // Each round uses its own name, so the key written for one cannot answer for the other.
        // The unseen name must still read 0.
        const std::string name = markSeen ? "Conversations/Seen" : "Conversations/Unseen";
        m_Context->StartCoroutine(m_Context->RunConversationRoutine(Conversation(name), 0.0f, false, m_Character, nullptr, markSeen, true));
        EndDialogue();
        Frames(2);
        EXPECT_EQ(markSeen ? 1 : 0, Game::Figures::SaveSystem::GetInt(GameContext::SeenKey(name))) << name;
    }
}

TEST_F(GameContextConversationTest, TheMapIsGivenBackAtOnceWhenNoDialogueStarts)
{
    m_Story.startsDialogue = false;
    m_Context->StartCoroutine(m_Context->PlayConversationRoutine(Conversation("Conversations/NoSpeaker")));
    // The story records the dialogue even when it refuses to start it, so the list has one entry
    // whose object has been deactivated again.
    ASSERT_EQ(1u, m_Story.dialogues.size());
    EXPECT_FALSE(m_Story.dialogues[0].object->activeSelf()) << "taken back";
    EXPECT_TRUE(MapGivenBack());
    EXPECT_TRUE(CameraOn());
    // The end is raised although nothing was shown, so whoever waits for it is not left hanging.
    EXPECT_EQ(1, m_Ended->count);

    // A speaker without data and no conversation: nothing to play.
    m_Story.startsDialogue = true;
    m_Context->StartCoroutine(m_Context->RunNpcConversationRoutine(m_Character, true, nullptr));
    // Still the single entry from the first half; the second call added none.
    EXPECT_EQ(1u, m_Story.dialogues.size());
    Frames(1);
    EXPECT_TRUE(MapGivenBack());
    EXPECT_TRUE(CameraOn());
}

TEST_F(GameContextConversationTest, AMissingConversationIsLoggedAndLeavesTheMapAlone)
{
    // The seen mark is asked for as well, yet a null conversation is turned away before any
    // dialogue, sound or end event.
    m_Context->StartCoroutine(m_Context->RunConversationRoutine(nullptr, 0.0f, false, nullptr, nullptr, true, true));
    EXPECT_TRUE(m_Story.dialogues.empty());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(MapGivenBack());
    EXPECT_EQ(0, m_Ended->count);
}

TEST_F(GameContextConversationTest, TheLoadersPlayAConversationOfTheirFolderOnly)
{
    struct Case
    {
        bool story;
        const char* folder;
        bool playable;
        size_t dialogues;
    };
    // The third row puts the asset in the story folder and asks the plain loader, which does not
    // look there, so no dialogue starts. The fourth loads from the right folder but the story does
    // not accept it.
    const Case cases[] = {
        {false, GameContext::kConversationFolder, true, 1},
        {true, GameContext::kStoryConversationFolder, true, 1},
        {false, GameContext::kStoryConversationFolder, true, 0},
        {true, GameContext::kStoryConversationFolder, false, 0},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        m_Story.dialogues.clear();
        // Names must differ between cases. If all were "Welcome", the plain loader in the third
        // case would find the asset registered by the first.
        const std::string name = "Welcome" + std::to_string(++index);
        Ref<NuvroEngine::Object> asset = Conversation(c.folder + name, c.playable);
        Ref<System::String> text = System::String::New(name);
        m_Context->StartCoroutine(c.story ? m_Context->PlayStoryConversationByNameRoutine(text) : m_Context->PlayConversationByNameRoutine(text));
        ASSERT_EQ(c.dialogues, m_Story.dialogues.size()) << c.story << c.folder << c.playable;
        // EndDialogue fails on an empty list, so it runs only for the cases that started a
        // dialogue.
        if (c.dialogues != 0)
        {
            EXPECT_EQ(asset.Get(), m_Story.dialogues[0].conversation.Get());
            EndDialogue();
            Frames(2);
        }
    }
}
} // namespace

// Describes the counter to the script runtime. The macro stands outside the unnamed namespace,
// whose names can still be used unqualified in the rest of the same source file.
NUVRO_SCRIPT_CLASS(ConversationEndCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "ConversationEndCounter")
{
    c.Method("Count", &ConversationEndCounter::Count);
}
