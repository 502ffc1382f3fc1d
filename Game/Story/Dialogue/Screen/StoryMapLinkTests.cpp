// The map controller's answers through the story's installed link: whether a menu opens
// and whether a released tap block clears, as the dialogue screen is shown or not and as
// the guide's scene holds the map or its state holds the taps; and the marking of every
// conversation as played, which needs the scene's guide; the avatar's arrival, which
// reaches the guide until it is finished and starts its first visit to a story location
// only on a listed node, once, with the visit's progress entry started and not met; and
// the map's conversations, which start on the dialogue screen of the object the map
// spawned.

#include "Game/Story/Dialogue/Screen/DialogueScreenTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Map/StoryRequests.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Map::MapStoryLink;
using Game::Story::ConversationManager;
using Game::Story::ConversationStep;

// Gives each test a map context of its own, installed as the current one, and starts without a
// guide. A test that needs the guide calls MakeGuide, and the guide's statics are reset both
// before and after each test because they outlive the fixture.
class StoryMapLinkTest : public DialogueScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the objects made below and the dialogue screen belong
        // to it.
        DialogueScreenTest::SetUp();
        ConversationManager::ResetStatics();
        m_Context = Make("context")->AddComponent<Game::Map::TestGameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
    }
    void TearDown() override
    {
        // The references and the guide's statics are given up before the base tears down the
        // objects they point to.
        m_Context = nullptr;
        m_Guide = nullptr;
        ConversationManager::ResetStatics();
        DialogueScreenTest::TearDown();
    }
    // Whatever the guide should resume from has to be in the save before this call. Fields a test
    // sets by hand, such as state, have to be written after it, or the start could overwrite them.
    void MakeGuide()
    {
        m_Guide = Make("guide")->AddComponent<ConversationManager>();
        // Past the guide's start, which resumes its state from the save.
        Frames(0.1);
    }
    // Opens a conversation of a single line and leaves it open. A test that loops over cases has
    // to stop the screen's coroutines and reset the dialogue manager before the next one.
    void OpenDialogue()
    {
        Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Chat");
        SetLines(conversation, {Speech(0, 13, "Hello")});
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    }
    // Whether BlockTaps(false) clears the block two frames later.
    bool ReleasedTapsClear()
    {
        // The release is judged only after frames have run, because a block does not clear within
        // the BlockTaps call itself.
        m_Context->BlockTaps(true);
        m_Context->BlockTaps(false);
        Frames(0.2);
        const bool cleared = !m_Context->TapsBlocked;
        // Forced off, so that a case in which the block stayed does not hand it on to the next
        // case.
        m_Context->TapsBlocked = false;
        return cleared;
    }

    Ref<Game::Map::TestGameContext> m_Context;
    Ref<ConversationManager> m_Guide;
};

TEST_F(StoryMapLinkTest, TheStorysLinkIsInstalledWhenItsLibraryLoads)
{
    ASSERT_NE(nullptr, MapStoryLink::Installed());
    // The failed cast shows that the installed link is not the test double but the one the story
    // brought with it.
    EXPECT_EQ(nullptr, dynamic_cast<Game::Map::TestMapStoryLink*>(MapStoryLink::Installed()));
    {
        // The double installs itself when constructed and withdraws at the end of the inner scope,
        // so the check after the scope sees the state it left behind.
        Game::Map::TestMapStoryLink replaced;
        EXPECT_EQ(&replaced, MapStoryLink::Installed());
    }
    EXPECT_NE(nullptr, MapStoryLink::Installed()) << "a test's link puts the story's back";
}

TEST_F(StoryMapLinkTest, TheControllerFollowsTheDialogueAndTheGuide)
{
    // The first five values after the label are the situation to set up, and the last five are the
    // answers expected from the link and the context.
    struct Case
    {
        const char* what;
        bool dialogueOpen;
        bool dialogueActive;
        bool guide;
        int32_t guideState;
        bool guideSceneRunning;
        bool shown;
        bool playing;
        bool allowsMapTaps;
        bool holdsTaps;
        bool menuOpens;
    };
    // In these rows a menu opens exactly when the dialogue is not shown and the guide has no scene
    // running. Holding taps depends on the state alone: 13 holds them with or without a scene,
    // while 1, 14 and 20 do not.
    const Case cases[] = {
        {"no dialogue, no guide", false, true, false, 0, false, false, false, false, false, true},
        {"the dialogue shown", true, true, false, 0, false, true, true, false, false, false},
        {"the dialogue's object inactive", true, false, false, 0, false, false, true, false, false, true},
        {"a guide with nothing running", false, true, true, 1, false, false, false, false, false, true},
        {"the guide's scene holds the map", false, true, true, 20, true, false, false, true, false, false},
        {"the guide on the first purchase", false, true, true, 13, false, false, false, false, true, true},
        {"the guide's menu scene on the first purchase", false, true, true, 13, true, false, false, true, true, false},
        {"the guide one state past the purchase", false, true, true, 14, false, false, false, false, false, true},
        {"the dialogue shown with the guide's scene", true, true, true, 20, true, true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.dialogueOpen)
            OpenDialogue();
        // The screen is hidden only after the conversation was opened on it, which produces the
        // row where the dialogue is playing but not shown.
        m_Screen->gameObject()->SetActive(c.dialogueActive);
        if (c.guide)
        {
            MakeGuide();
            // Written after MakeGuide has run the guide's start, and read below before any further
            // frame passes.
            m_Guide->state = c.guideState;
            m_Guide->sceneRunning = c.guideSceneRunning;
        }
        MapStoryLink* story = MapStoryLink::Installed();
        ASSERT_NE(nullptr, story);
        EXPECT_EQ(c.shown, story->DialogueShown());
        EXPECT_EQ(c.playing, story->DialoguePlaying()) << "a hidden screen still plays";
        EXPECT_EQ(c.allowsMapTaps, story->GuideAllowsMapTaps());
        EXPECT_EQ(c.holdsTaps, story->GuideHoldsTaps());
        EXPECT_EQ(c.menuOpens, m_Context->CanOpenMenu());
        // This check stays last because it runs frames, whereas the answers above must be read in
        // exactly the situation just set up.
        EXPECT_EQ(!c.holdsTaps, ReleasedTapsClear());

        // Undoes the case: the conversation's coroutines end, the screen is active again for the
        // next OpenDialogue, and the dialogue manager forgets the open screen.
        m_Screen->StopAllCoroutines();
        m_Screen->gameObject()->SetActive(true);
        Game::Story::DialogueManager::ResetStatics();
        // Destroyed at once rather than at the end of the frame, so that the instance is already
        // empty in the check below and the next case can make its own guide.
        if (m_Guide != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
        m_Guide = nullptr;
        EXPECT_EQ(nullptr, ConversationManager::Instance().Get());
    }
}

// Runs one arrival for each row. The first row is the only one that starts the visit, and each
// later row differs from it in a single input, so a failure points to the condition that was not
// respected.
TEST_F(StoryMapLinkTest, TheAvatarsArrivalStartsTheGuidesFirstLocationVisitOnlyOnAListedNodeWhileTheGuideRuns)
{
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    // Only this node is added to the guide's location nodes in each row; the other one stands for
    // any node the guide does not list.
    Ref<Game::Map::MapNodeBase> listed = Make("Harbour node")->AddComponent<Game::Map::MapNodeBase>();
    Ref<Game::Map::MapNodeBase> other = Make("Plaza node")->AddComponent<Game::Map::MapNodeBase>();
    story->AvatarArrived(listed);  // no guide: nothing to tell
    const struct
    {
        const char* what;
        bool guideFinished;
        bool seen;
        bool dialogueOpen;
        bool onListedNode;
        bool entryStarted;
        bool entryMet;
        bool starts;
    } cases[] = {
        {"a listed node", false, false, false, true, true, false, true},
        {"another node", false, false, false, false, true, false, false},
        {"the guide finished", true, false, false, true, true, false, false},
        {"the visit seen", false, true, false, true, true, false, false},
        {"a dialogue shown", false, false, true, true, true, false, false},
        {"no progress entry", false, false, false, true, false, false, false},
        {"the entry met", false, false, false, true, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, so that its progress entry, finished step and visit
        // flag cannot decide this row.
        m_Saves.ints.clear();
        m_Saves.strings.clear();
        Game::Figures::PlayerData::ResetStatics();
        if (c.entryStarted)
            Game::Figures::PlayerData::Instance()->StartMission(ConversationManager::kFirstLocationEntry, false);
        // The entry is dereferenced without a check, so a row with entryMet also needs
        // entryStarted, as the last row has.
        if (c.entryMet)
            Game::Figures::PlayerData::Instance()->FindEntry(ConversationManager::kFirstLocationEntry)->IsMet = true;
        // The finished step and the seen flag are saved before MakeGuide, since the guide reads
        // its progress from the save when it starts.
        if (c.guideFinished)
            Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(ConversationStep::Finished), 1);
        if (c.seen)
            Game::Figures::SaveSystem::SetInt(ConversationManager::kFirstLocationKey, 1);
        if (c.dialogueOpen)
            OpenDialogue();
        MakeGuide();
        // Added in each row, because every row has a new guide with a list of its own.
        m_Guide->locationNodes->Add(listed);
        story->AvatarArrived(c.onListedNode ? listed : other);
        EXPECT_EQ(c.starts, m_Guide->locationSceneStarted);
        if (c.starts)
        {
            // A second arrival on the listed node must leave the flag as the first one set it.
            story->AvatarArrived(listed);
            EXPECT_TRUE(m_Guide->locationSceneStarted) << "started once";
        }

        m_Screen->StopAllCoroutines();
        Game::Story::DialogueManager::ResetStatics();
        // The next row makes another guide, so this one has to be gone before then.
        NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
        m_Guide = nullptr;
    }
}

TEST_F(StoryMapLinkTest, MarkingEveryConversationPlayedSavesEachGuideStepAndNeedsTheGuide)
{
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    // Without a guide the call throws before anything is saved, which the save count of 0
    // confirms.
    EXPECT_ANY_THROW(story->MarkAllConversationsPlayed()) << "no guide in the scene";
    EXPECT_EQ(0, m_Saves.saveCount);

    MakeGuide();
    // Counted after the guide has started, so that a save made during its start is not taken for
    // one made by the marking.
    const int savesBefore = m_Saves.saveCount;
    story->MarkAllConversationsPlayed();
    // All steps go out in one save, not one save per step.
    EXPECT_EQ(savesBefore + 1, m_Saves.saveCount);
    // The step values run from 0 without gaps, so counting up to kConversationStepCount reaches
    // each of them, None and Finished included.
    for (int32_t value = 0; value < Game::Story::kConversationStepCount; ++value)
        EXPECT_TRUE(ConversationManager::IsStepDone(static_cast<ConversationStep>(value))) << value;
    // A done step is saved with 1 under its name and the guide's suffix.
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt("None_GuideStepDone"));
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt("Finished_GuideStepDone"));
}
// Puts the refused calls first and the accepted one last, so that the dialogue manager's instance
// tells whether a refusal had any effect.
TEST_F(StoryMapLinkTest, TheMapsConversationStartsOnlyOnADialogueScreenWithAConversationOfTheStory)
{
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Chat");
    SetLines(conversation, {Speech(0, 13, "Hello")});
    Ref<NuvroEngine::GameObject> plain = Make("not a conversation");

    EXPECT_TRUE(story->IsPlayableConversation(conversation));
    EXPECT_FALSE(story->IsPlayableConversation(plain));
    EXPECT_FALSE(story->IsPlayableConversation(nullptr));
    EXPECT_FALSE(story->PlayDialogue(plain, conversation, nullptr, nullptr, true)) << "no dialogue screen on the object";
    EXPECT_FALSE(story->PlayDialogue(m_Screen->gameObject(), plain, nullptr, nullptr, true)) << "no conversation";
    EXPECT_FALSE(story->PlayCharacterLine(m_Screen->gameObject(), plain->transform(), nullptr)) << "no map character";
    EXPECT_EQ(nullptr, story->SpeakerDataOf(plain->transform()).Get());
    // None of the refusals above may have opened the screen; the instance is first filled by the
    // accepted call that follows.
    EXPECT_EQ(nullptr, Game::Story::DialogueManager::Instance().Get());

    EXPECT_TRUE(story->PlayDialogue(m_Screen->gameObject(), conversation, nullptr, nullptr, true));
    EXPECT_EQ(m_Screen.Get(), Game::Story::DialogueManager::Instance().Get());
    EXPECT_EQ(conversation.Get(), m_Screen->get_CurrentConversation().Get());
}
// Follows one subscription through enabling, disabling and enabling again, counting what reaches
// the context's two lists.
TEST_F(StoryMapLinkTest, TheMapControllerHearsTheStorysRequestsWhileItIsEnabled)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Request");
    Ref<NuvroEngine::GameObject> characterObject = Make("character", false);
    Ref<Game::Story::MapCharacter> character = characterObject->AddComponent<Game::Story::MapCharacter>();

    Game::Story::PublishStoryMessage(ScriptRuntime::New<Game::Story::ConversationRequest>(conversation));
    Game::Story::PublishStoryMessage(ScriptRuntime::New<Game::Story::CharacterTappedMessage>(character));
    // No frame runs between publishing and this check, so the messages are delivered within the
    // publishing call.
    ASSERT_EQ(1u, m_Context->conversations.size());
    EXPECT_EQ(conversation.Get(), m_Context->conversations[0].Get());
    ASSERT_EQ(1u, m_Context->tappedCharacters.size());
    EXPECT_EQ(character.Get(), m_Context->tappedCharacters[0].Get());

    // Deactivating the object disables the controller on it, and with that it stops listening.
    m_Context->gameObject()->SetActive(false);
    Game::Story::PublishStoryMessage(ScriptRuntime::New<Game::Story::ConversationRequest>(conversation));
    Game::Story::PublishStoryMessage(ScriptRuntime::New<Game::Story::CharacterTappedMessage>(character));
    EXPECT_EQ(1u, m_Context->conversations.size()) << "not while disabled";
    EXPECT_EQ(1u, m_Context->tappedCharacters.size());

    m_Context->gameObject()->SetActive(true);
    Game::Story::PublishStoryMessage(ScriptRuntime::New<Game::Story::ConversationRequest>(conversation));
    // The count is 1 from before plus 1 now. A message kept from the disabled time, or a
    // subscription left over from the first enabling, would make it 3.
    EXPECT_EQ(2u, m_Context->conversations.size()) << "once again, not twice";
}

TEST_F(StoryMapLinkTest, TheMissionAtACharacterIsThePlayersFirstOpenTalkMissionNamingIt)
{
    Game::Missions::TestMissionServices missions;
    // Builds a mission of the given type with one requirement of type 0 that names the character.
    auto talk = [](int32_t type, const char* named) {
        Game::Missions::MissionShape shape;
        shape.type = type;
        Game::Missions::MissionCharacterRequirement requirement;
        requirement.type = 0;
        requirement.text = named;
        shape.requirements.push_back(requirement);
        return shape;
    };
    // For the baker, mission 1 will be completed, 2 has another type and 3 names the sailor.
    // Missions 4 and 5 both fit, so the answer 4 also shows that the earlier entry in the list
    // wins.
    missions.missions[1] = talk(0, "baker");
    missions.missions[2] = talk(1, "baker");
    missions.missions[3] = talk(0, "sailor");
    missions.missions[4] = talk(0, "baker");
    missions.missions[5] = talk(0, "baker");
    Ref<Game::Figures::PlayerData> player = ScriptRuntime::New<Game::Figures::PlayerData>();
    player->ActiveMissions = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Missions::MissionEntry>>>();
    // Entries are added in the order of their ids, so index 0, completed after the loop, is
    // mission 1.
    for (int32_t id = 1; id <= 5; ++id)
        player->ActiveMissions->Add(ScriptRuntime::New<Game::Missions::MissionEntry>(id));
    (*player->ActiveMissions)[0]->IsCompleted = true;
    Game::Figures::PlayerData::SetInstance(player);

    Ref<Game::Story::CharacterDefinition> baker = ScriptRuntime::New<Game::Story::CharacterDefinition>();
    baker->idText = System::String::New("baker");
    Ref<Game::Story::MapCharacter> character = Make("character", false)->AddComponent<Game::Story::MapCharacter>();
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    EXPECT_EQ(nullptr, story->MissionEntryAt(character).Get()) << "a character without its definition";
    character->set_Definition(baker);
    Ref<Game::Missions::MissionEntry> found = story->MissionEntryAt(character);
    ASSERT_NE(nullptr, found.Get());
    EXPECT_EQ(4, found->Id) << "not the completed one, another type's nor another character's";
    // An object without a map character gives an empty result instead of an error.
    EXPECT_EQ(nullptr, story->MissionEntryAt(Make("not a character")->transform()).Get());
    // The player data is shared beyond this test, so the instance made here is withdrawn.
    Game::Figures::PlayerData::SetInstance(nullptr);
}
TEST_F(StoryMapLinkTest, ACharactersBattleIsSetUpWithItsOpponentsAtTheirLevelsInTheMapsArena)
{
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    Ref<Game::Story::MapCharacter> character = Make("character", false)->AddComponent<Game::Story::MapCharacter>();
    Ref<Game::Story::MapCharacterState> calm = ScriptRuntime::New<Game::Story::MapCharacterState>();
    EXPECT_FALSE(story->PrepareBattle(character, calm, 6)) << "a state without opponents";
    EXPECT_FALSE(story->PrepareBattle(character, nullptr, 6));
    // Both refusals must leave no setup behind; otherwise the setup read later could not be
    // credited to the accepted call.
    EXPECT_EQ(nullptr, Game::Battle::BattleManager::CurrentSetup().Get());

    Ref<Game::Story::MapCharacterState> fighting = ScriptRuntime::New<Game::Story::MapCharacterState>();
    fighting->battle = ScriptRuntime::New<Game::Story::MapBattleDefinition>();
    // Both opponents use the same figure, so only their levels, 4 and 7, tell them apart in the
    // team.
    for (int32_t level : {4, 7})
    {
        Ref<Game::Story::MapOpponent> opponent = ScriptRuntime::New<Game::Story::MapOpponent>();
        opponent->figureId = 3;
        opponent->level = level;
        fighting->battle->opponents->Add(opponent);
    }
    ASSERT_TRUE(story->PrepareBattle(character, fighting, 6));
    Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
    ASSERT_NE(nullptr, setup.Get());
    EXPECT_EQ(6, setup->m_ArenaId);
    ASSERT_EQ(2, setup->m_SecondTeam->Count());
    // ValueA holds the opponent's level here, and the team keeps the order in which the opponents
    // were added.
    EXPECT_EQ(4, (*setup->m_SecondTeam)[0]->ValueA());
    EXPECT_EQ(7, (*setup->m_SecondTeam)[1]->ValueA());
    // The current setup is static and would otherwise remain for later tests.
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}
TEST_F(StoryMapLinkTest, ABattleWithCandidatesDrawsItsTeamSizeAndDistinctOpponents)
{
    MapStoryLink* story = MapStoryLink::Installed();
    ASSERT_NE(nullptr, story);
    Ref<Game::Story::MapCharacter> character = Make("character", false)->AddComponent<Game::Story::MapCharacter>();
    // The weights for a team of one, two or three, the candidates' levels, whether the first
    // candidate is listed again, and the team size expected.
    struct Case
    {
        int32_t one, two, three;
        std::vector<int32_t> candidateLevels;
        bool repeatFirst;
        int32_t expectedSize;
    };
    // At most one weight is set per row, so the size is certain although the draw is random. A
    // weight on one gives 1, and no weights at all give 3 here. With only two candidates a team of
    // three shrinks to 2, and repeating a candidate does not raise that.
    const Case cases[] = {
        {0, 0, 5, {2, 3, 4}, false, 3},
        {2, 0, 0, {2, 3, 4}, false, 1},
        {0, 0, 0, {2, 3, 4}, false, 3},
        {0, 0, 5, {2, 3}, false, 2},
        {0, 0, 5, {2, 3}, true, 2},
    };
    // A fixed seed makes the draws the same on each run; the checks themselves accept any valid
    // choice of candidates.
    NuvroEngine::Random::InitState(17);
    for (const Case& c : cases)
    {
        Ref<Game::Story::MapCharacterState> state = ScriptRuntime::New<Game::Story::MapCharacterState>();
        state->battle = ScriptRuntime::New<Game::Story::MapBattleDefinition>();
        state->battle->weightOfOne = c.one;
        state->battle->weightOfTwo = c.two;
        state->battle->weightOfThree = c.three;
        Ref<Game::Story::MapOpponent> fixed = ScriptRuntime::New<Game::Story::MapOpponent>();
        // No row has a candidate of level 50, so this level in the team would reveal the fixed
        // opponent.
        fixed->level = 50;
        state->battle->opponents->Add(fixed);
        for (int32_t level : c.candidateLevels)
        {
            Ref<Game::Story::MapOpponent> candidate = ScriptRuntime::New<Game::Story::MapOpponent>();
            candidate->figureId = 3;
            candidate->level = level;
            state->battle->candidates->Add(candidate);
        }
        if (c.repeatFirst)
        {
            // The same object is added four more times, making the levels 2, 3, 2, 2, 2, 2. The
            // team must still be one of each, not the first candidate twice.
            const Ref<Game::Story::MapOpponent> first = (*state->battle->candidates)[0];
            for (int32_t i = 0; i < 4; ++i)
                state->battle->candidates->Add(first);
        }
        ASSERT_TRUE(story->PrepareBattle(character, state, 6));
        Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
        ASSERT_NE(nullptr, setup.Get());
        ASSERT_EQ(c.expectedSize, setup->m_SecondTeam->Count()) << c.one << c.two << c.three << " of " << c.candidateLevels.size();
        std::set<int32_t> levels;
        // The set drops equal levels, so it matches the team size only if no candidate was drawn
        // twice. This works because the candidates of a row have different levels.
        for (int32_t i = 0; i < setup->m_SecondTeam->Count(); ++i)
            levels.insert((*setup->m_SecondTeam)[i]->ValueA());
        EXPECT_EQ(static_cast<size_t>(c.expectedSize), levels.size()) << "each candidate at most once";
        EXPECT_EQ(0u, levels.count(50)) << "the fixed opponents give way to the draw";
        for (int32_t level : levels)
            EXPECT_NE(c.candidateLevels.end(), std::find(c.candidateLevels.begin(), c.candidateLevels.end(), level));
        // Cleared in each row, so that the next one cannot pass on this row's setup.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    }
}
} // namespace
