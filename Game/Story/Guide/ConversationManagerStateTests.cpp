// The guide's state on the player loop: the machine's eight gates over every state with
// the three holds, the hooks that move the capsule and purchase sub-states, SetState
// with the first walk (waiting for the transition, the map's controller and the dialogue)
// and the first map sequence (played only where this instance plays map scenes, and
// restarted by a second call), the avatar's key check against its own character entry and
// the shop button's hand (again in state 3), the pulse of the one menu button a scene
// shows stopped, the resume
// from the save with and without the starter record, and the start that waits out a
// title transition.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Story/Guide/GuideStepListener.h"
#include "Game/Story/Guide/StoryMarkers.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Story::ConversationManager;
using Game::Story::ConversationStep;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;
using GuideTestSupport::GuideStepListener;

// Fixture for the guide's tests: each builds its managers with MakeManager, adds the fake map with
// BuildMap where a scene needs one, and then drives time with Frames. Objects made through Made
// are destroyed in TearDown, but copies the scenes create themselves are not in that list, so a
// test that shows a hand destroys it on its own.
class ConversationManagerStateTest : public ScriptLoopTest
{
protected:
    // The manager and the player data keep static state, so it is reset here as well as in
    // TearDown; a test then starts clean whatever ran before it.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        ConversationManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        m_Listener = ScriptRuntime::New<GuideStepListener>();
    }
    // Objects go first, while the fake calls are still installed, and the statics are reset only
    // after the objects that use them are gone. A test may already have destroyed one of its
    // objects, as the key check does with its managers, so op_Implicit filters out the dead
    // references.
    void TearDown() override
    {
        for (const GameObjectRef& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        m_Icon = nullptr;
        m_Fakes.reset();
        m_Manager = nullptr;
        m_Listener = nullptr;
        m_Context = nullptr;
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        ConversationManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Creates a named object and records it for TearDown, so callers need not keep the reference
    // alive or clean up.
    GameObjectRef Made(const char* name)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    // A manager that plays the map's or the shop's scenes, awake (state 0) and listened to.
    Ref<ConversationManager> MakeManager(bool mapScenes, bool shopScenes)
    {
        GameObjectRef holder = Made("guide");
        // The holder is inactive while the component is added, so the scene flags and the step
        // listener are in place before SetActive(true) wakes the manager. On an active holder it
        // would wake first, with the default flags and nobody listening.
        holder->SetActive(false);
        // m_Manager keeps just the latest manager. Tests with two of them hold their own
        // references, and both holders are destroyed through m_Made.
        m_Manager = holder->AddComponent<ConversationManager>();
        m_Manager->playMapScenes = mapScenes;
        m_Manager->playShopScenes = shopScenes;
        m_Manager->add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &GuideStepListener::OnStep));
        holder->SetActive(true);
        return m_Manager;
    }
    // The map scene's context (sequences of two frames), hub and head-up display; the
    // prompt icon's resource and the hands' layer.
    void BuildMap()
    {
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Icon = Made("promptIconResource");
        // The icon acts as a resource and not as part of the scene, so it stays inactive; the shop
        // button test checks that the copy made from it is switched on.
        m_Icon->SetActive(false);
        m_Icon->AddComponent<Game::Story::TutorialPromptIcon>();
        // Answers with the icon for its exact path and with null for any other, so a scene that
        // asks for a wrong path ends up without an icon and fails its test.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                   "NuvroEngine.Resources::Load", [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                       return static_cast<System::String*>(path)->ToUtf8() == ConversationManager::kPromptIconPath ? m_Icon.Get() : nullptr;
                   })
            .Static();
        // An unknown layer name gives -1, as in the engine, so the hand's layer check passes only
        // if the guide asked for the right name.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == ConversationManager::kHandLayer ? kHandLayer : -1;
        });
        m_Context = Made("context")->AddComponent<Game::Map::TestGameContext>();
        m_Context->sequenceFrames = 2;
        Game::Map::GameContext::SetInstance(m_Context);
        GameObjectRef hub = Made("hub");
        // Inactive for the same reason as the manager's holder: the hub's texts and animator are
        // assigned before it wakes.
        hub->SetActive(false);
        Ref<Game::Map::GameEvents> events = hub->AddComponent<Game::Map::GameEvents>();
        events->BadgeText = Made("badge")->AddComponent<RichText::RecordingRichText>();
        events->BadgeLabel = Made("badgeLabel")->AddComponent<RichText::RecordingRichText>();
        events->PanelAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        hub->SetActive(true);
        // The hub starts out held, which lets the map sequence test see it released. Tests that
        // watch for the guide taking hold of it call set_Paused(false) first.
        events->set_Paused(true);
        // Reports the hub's panel as being in its open state and played to the end (time 1), so
        // the panel is never seen halfway through opening.
        m_Animators.SetCurrent(events->PanelAnimator.Get(), Game::Map::GameEvents::kPanelOpenState, 1.0f);
        Made("hud")->AddComponent<Game::Map::GameHud>();
        GameObjectRef avatar = Made("avatar");
        avatar->SetActive(false);
        m_Context->PathFinder = avatar->AddComponent<Game::Map::TestMapPathfinderBase>();
        // This tilt of 30 degrees about x is the lean that the shop button test later expects of
        // the hand.
        avatar->transform()->set_localEulerAngles(NuvroEngine::Vector3{30, 0, 0});
    }
    // The shop hands present now, told from other prompt icons by their object name. Tests use it
    // both to count hands and to destroy them.
    std::vector<GameObjectRef> Hands()
    {
        std::vector<GameObjectRef> hands;
        for (const GameObjectRef& found : FindAll(ConversationManager::kShopHandName))
            hands.push_back(found);
        return hands;
    }
    // The copies of the prompt icon the scenes made, by their name.
    std::vector<GameObjectRef> FindAll(const char* name)
    {
        std::vector<GameObjectRef> found;
        Ref<ScriptRuntime::Array<Ref<Game::Story::TutorialPromptIcon>>> icons =
            NuvroEngine::Object::FindObjectsOfType<Game::Story::TutorialPromptIcon>();
        // The search may return null instead of an empty array, hence the check in the loop
        // condition. Matching is by the icon component first and the exact name second.
        for (int64_t i = 0; icons != nullptr && i < icons->Length(); ++i)
            if ((*icons)[i]->gameObject()->name()->ToUtf8() == name)
                found.push_back((*icons)[i]->gameObject());
        return found;
    }
    // Marks the steps from the first to the last, both included, as done by writing the save
    // directly. No manager is involved, so the listener hears nothing. It has to run before the
    // resume that should see the steps.
    static void SaveSteps(int32_t from, int32_t to)
    {
        for (int32_t step = from; step <= to; ++step)
            Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<ConversationStep>(step)), 1);
    }
    // Runs whole frames of 0.1 seconds each, so Frames(3) is 0.3 seconds of game time. Waits in
    // these tests are counted in such frames.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.1);
    }

    // Differs from 0, the layer of a new object, and from the -1 of an unknown name, so finding it
    // on the hand proves that the layer was looked up and set.
    static constexpr int32_t kHandLayer = 12;

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Also recorded in m_Made, which destroys it; this reference is there for the fake resource
    // load to return.
    GameObjectRef m_Icon;
    NuvroEngine::TestAnimatorCalls m_Animators;
    Game::Figures::TestSaveSystem m_Saves;
    Game::Core::TestSceneFlowState m_Flow;
    // Every object made through Made, in order of creation; TearDown destroys what is still alive.
    std::vector<GameObjectRef> m_Made;
    Ref<ConversationManager> m_Manager;
    Ref<GuideStepListener> m_Listener;
    Ref<Game::Map::TestGameContext> m_Context;
};

TEST_F(ConversationManagerStateTest, EachGateHoldsItsInputsInItsOwnStatesAndTheLastThreeFollowTheHolds)
{
    // One row per gate, gate 1 first, listing the states in which that gate holds without any of
    // the three holds set.
    const std::set<int32_t> held[] = {
        {3, 4, 13},
        {3, 4, 5, 6, 10, 13},
        {3, 4, 5, 8, 10, 13},
        {3, 4, 5, 8, 9, 10},
        {3, 5, 8, 10, 13, 14, 15, 16, 17, 19},
        {15, 16},
        {7, 15, 16},
        {7, 14, 15, 16},
    };
    Ref<ConversationManager> manager = MakeManager(false, false);
    for (bool holds : {false, true})
    {
        manager->machineHoldA = manager->machineHoldB = manager->machineHoldC = holds;
        // The state is written straight into the field, so no scene starts. With all holds set,
        // gates 6 to 8 must hold in every state: gate 6 in state 3 is false in the first round and
        // true in the second, while gate 1 in state 5 is false in both.
        for (int32_t state = 0; state <= 21; ++state)
        {
            manager->state = state;
            for (int32_t gate = 1; gate <= 8; ++gate)
                EXPECT_EQ(held[gate - 1].count(state) == 1 || (holds && gate >= 6), manager->MachineGate(gate))
                    << "gate " << gate << " in state " << state << (holds ? " with the holds" : "");
        }
    }
    // The loop sets the holds together, so this part sets the second alone to show which gate it
    // belongs to. State 3 is in the first five rows and in none of the last three, so the eighth
    // gate's true can come only from the hold. It also calls the gates by their own methods and
    // not by number.
    manager->state = 3;
    manager->machineHoldA = manager->machineHoldB = manager->machineHoldC = false;
    manager->machineHoldB = true;
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, false, false, true}),
              (std::vector<bool>{manager->MachineGate1(), manager->MachineGate2(), manager->MachineGate3(), manager->MachineGate4(), manager->MachineGate5(),
                                 manager->MachineGate6(), manager->MachineGate7(), manager->MachineGate8()}))
        << "the second hold answers the eighth gate";
}

TEST_F(ConversationManagerStateTest, TheHooksMoveTheSubStatesOnlyInTheirOwnStates)
{
    enum Hook { kShown, kTaken, kOpened };
    const std::string pick = ConversationManager::kDefaultPickKey;
    const std::string second = ConversationManager::kDefaultSecondKey;
    const std::string third = ConversationManager::kDefaultThirdKey;
    // Each row gives the state and flag before one hook call and what must be left after it. In
    // state 7 the order of the keys matters: the second key alone leaves 7 as it is, the third key
    // only sets the flag, and the second key after that moves on to 8.
    const struct
    {
        const char* what;
        int32_t state;
        bool thirdSeen;
        Hook hook;
        std::string key;
        int32_t after;
        // The hook's return value, which is not the same as having moved the state: a capsule
        // taken in 14 goes on to 16 and still returns false. For the shown hook it stays false, as
        // that call's result is not read.
        bool result;
        bool thirdSeenAfter;
    } cases[] = {
        {"shown in 6 moves on whatever the key", 6, false, kShown, "other", 7, false, false},
        {"the second shown before the third", 7, false, kShown, second, 7, false, false},
        {"the third shown", 7, false, kShown, third, 7, false, true},
        {"the second shown after the third", 7, true, kShown, second, 8, false, true},
        {"shown outside 6 and 7", 8, false, kShown, second, 8, false, false},
        {"the pick taken in 8", 8, false, kTaken, pick, 9, true, false},
        {"another taken in 8", 8, false, kTaken, second, 8, false, false},
        {"the pick taken in 7", 7, false, kTaken, pick, 7, false, false},
        {"any key taken in 14", 14, false, kTaken, "other", 16, false, false},
        {"the pick taken in 14", 14, false, kTaken, pick, 16, false, false},
        {"opened in 9", 9, false, kOpened, "", 10, true, false},
        {"opened in 8", 8, false, kOpened, "", 8, false, false},
    };
    Ref<ConversationManager> manager = MakeManager(false, false);
    for (const auto& c : cases)
    {
        manager->state = c.state;
        // One manager serves all rows, so both the state and the flag are written anew; a flag
        // left over from an earlier row would change what the second key does.
        manager->thirdKeySeen = c.thirdSeen;
        bool result = false;
        if (c.hook == kShown)
            manager->OnCapsuleShown(System::String::New(c.key));
        else if (c.hook == kTaken)
            result = manager->OnCapsuleTaken(System::String::New(c.key));
        else
            result = manager->OnCapsuleOpened();
        EXPECT_EQ(c.after, manager->state) << c.what;
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.thirdSeenAfter, manager->thirdKeySeen) << c.what;
    }
}

TEST_F(ConversationManagerStateTest, TheReservedAndTargetCapsulesFollowTheKeysInStatesSevenAndEight)
{
    const std::string pick = ConversationManager::kDefaultPickKey;
    const std::string second = ConversationManager::kDefaultSecondKey;
    // In state 7 the pick key is both reserved and a target, and the second key is reserved only
    // until the third has been seen. In state 8 nothing listed is reserved, and the other key is
    // the target while the pick key is not.
    const struct
    {
        int32_t state;
        bool thirdSeen;
        std::string key;
        bool reserved, target;
    } cases[] = {
        {7, false, pick, true, true},      {7, false, second, true, false}, {7, true, second, false, false},
        {7, false, "other", false, false}, {8, false, pick, false, false},  {8, false, "other", false, true},
        {6, false, pick, false, false},
    };
    Ref<ConversationManager> manager = MakeManager(false, false);
    for (const auto& c : cases)
    {
        manager->state = c.state;
        manager->thirdKeySeen = c.thirdSeen;
        EXPECT_EQ(c.reserved, manager->IsCapsuleReserved(System::String::New(c.key))) << c.state << " " << c.key << " " << c.thirdSeen;
        EXPECT_EQ(c.target, manager->IsCapsuleTarget(System::String::New(c.key))) << c.state << " " << c.key << " " << c.thirdSeen;
    }
}

TEST_F(ConversationManagerStateTest, TheFinishedPurchaseSavesItsStepsInOrderOnlyInItsState)
{
    Ref<ConversationManager> manager = MakeManager(false, false);
    // Lets the manager finish its start and resume from the empty save; otherwise the resume would
    // overwrite the states forced below. The list is then cleared so that it holds the purchase's
    // steps alone.
    Frames(2);
    m_Listener->m_Steps.clear();
    // One state too early: the call must neither save a step nor announce one.
    manager->state = 17;
    manager->OnPurchaseFinished();
    EXPECT_TRUE(m_Listener->m_Steps.empty());
    manager->state = 18;
    manager->OnPurchaseFinished();
    EXPECT_EQ((std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19}), m_Listener->m_Steps);
    EXPECT_EQ(19, manager->state);
}

TEST_F(ConversationManagerStateTest, TheFirstMapSequencePlaysOnlyWhereMapScenesPlayAndASecondCallRestartsIt)
{
    BuildMap();
    // Neither kind of scene is enabled, so SetState may change the number but must not start the
    // sequence.
    Ref<ConversationManager> shop = MakeManager(false, false);
    Frames(2);
    shop->SetState(12);
    Frames(4);
    EXPECT_EQ(12, shop->state) << "the state changes without the scene";
    EXPECT_TRUE(m_Context->sequences.empty());

    Ref<ConversationManager> map = MakeManager(true, false);
    Frames(1);
    map->SetState(12);
    Frames(1);
    // The second call comes one frame into a sequence that lasts two, so the first run is still
    // going. Two sequences begun but only one ended shows that it was stopped, not left to run
    // beside the new one.
    map->SetState(12);
    EXPECT_FALSE(Game::Map::GameEvents::Current()->get_Paused()) << "the hub is released";
    Frames(6);
    EXPECT_EQ((std::vector<std::string>{ConversationManager::kMapSequenceName, ConversationManager::kMapSequenceName}), m_Context->sequences);
    EXPECT_EQ(std::vector<std::string>{ConversationManager::kMapSequenceName}, m_Context->sequencesEnded) << "the first run was stopped";
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::FirstMapSequence));
    EXPECT_EQ(13, map->state);
    // Read back at once, with no frame in between: SetState changes the state immediately, whether
    // or not a scene belongs to it.
    for (int32_t other : {0, 1, 2, 5, 11, 21})
    {
        map->SetState(other);
        EXPECT_EQ(other, map->state);
    }
}

TEST_F(ConversationManagerStateTest, TheKeyCheckTestsTheAvatarsOwnCharacterEntryAndAddsItsUnlockEitherWay)
{
    BuildMap();
    // The key source is static and outlives the test, so the installed one is kept here and put
    // back at the end.
    const ConversationManager::CharacterKeySource installed = ConversationManager::InstalledCharacterKeySource();
    // Only entries 0, 1 and 17 have a key; any other entry gives an empty text.
    ConversationManager::SetCharacterKeySource([](int32_t entry) { return entry == 0 || entry == 1 || entry == 17 ? "Character" + std::to_string(entry) : std::string(); });
    // The avatar's number is not its entry: avatar 1 needs the key of entry 17 and avatar 2 that
    // of entry 0, so avatar 1 holding Character0 fails. With no saved avatar the key of entry 0
    // passes, as for avatar 2.
    const struct
    {
        const char* savedAvatar; // the avatar's saved text, "" for none
        const char* collected;   // the character key the player holds, "" for none
        bool passes;
    } cases[] = {
        {"1", "Character17", true},
        {"1", "Character0", false},
        {"2", "Character0", true},
        {"2", "Character17", false},
        {"16", "Character1", false},
        {"", "Character0", true},
        {"4", "", false},
    };
    for (const auto& c : cases)
    {
        // Every row is a save of its own. Steps, keys and unlocks left by a row that passed would
        // otherwise let the next one pass too, so the stored values and the statics built on them
        // are both dropped.
        m_Saves.ints.clear();
        m_Saves.strings.clear();
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        // An empty text in the table means that no entry is written at all, not that an empty one
        // is saved.
        if (*c.savedAvatar != '\0')
            Game::Figures::SaveSystem::SetString(Game::Map::MapAvatar::kSavedKey, c.savedAvatar);
        if (*c.collected != '\0')
            Game::Figures::PlayerData::Instance()->MarkKey(c.collected);
        const std::string what = std::string("avatar '") + c.savedAvatar + "' holding '" + c.collected + "'";
        // Released beforehand, so a hub found held after SetState was held by the key check.
        Game::Map::GameEvents::Current()->set_Paused(false);
        Ref<ConversationManager> map = MakeManager(true, false);
        Frames(1);
        m_Listener->m_Steps.clear();
        map->SetState(11);
        // The hub stays held, unless the first map sequence started at once and released it.
        EXPECT_EQ(!c.passes, Game::Map::GameEvents::Current()->get_Paused()) << what;
        EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(ConversationManager::kKeyCheckUnlock)) << what;
        // Enough frames for the two-frame map sequence that follows a passed check to finish and
        // save its step.
        Frames(6);
        EXPECT_EQ(c.passes, ConversationManager::IsStepDone(ConversationStep::AvatarKeyCheck)) << what;
        // A check passed moves on to the first map sequence, which ends in state 13.
        EXPECT_EQ(c.passes ? 13 : 11, map->state) << what;
        EXPECT_EQ(c.passes ? (std::vector<int32_t>{11, 12}) : std::vector<int32_t>{}, m_Listener->m_Steps) << what;
        // The next row makes its own manager; this one would otherwise stay on the loop and keep
        // reporting to the same listener.
        NuvroEngine::Object::DestroyImmediate(map->gameObject().Get());
    }
    Game::Map::MapAvatar::ResetStatics();
    ConversationManager::SetCharacterKeySource(installed);
}

TEST_F(ConversationManagerStateTest, TheFirstWalkWaitsForTheTransitionTheReadyMapAndTheDialogueAndEndsWhenTheAvatarStands)
{
    BuildMap();
    Game::Map::TestMapStoryLink story;
    // The third flag is the one that changes when the transition is released below; the other two
    // stay as they are set here.
    Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, false);
    story.dialogueShown = true;
    Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    // BuildMap leaves the hub held. Here a held hub is the sign that the walk has started, so it
    // has to begin released.
    hub->set_Paused(false);
    // BuildMap put a TestMapPathfinderBase in this field, which is what makes the downcast valid.
    Ref<Game::Map::TestMapPathfinderBase> avatar(static_cast<Game::Map::TestMapPathfinderBase*>(m_Context->PathFinder.Get()));
    // Keeps the walk from ending until the test says so.
    avatar->walking = true;
    Ref<ConversationManager> map = MakeManager(true, false);
    map->shopButton = Made("shopButton");
    Frames(2);
    ASSERT_EQ(1, map->state) << "a new save starts with the first walk";

    // Each hold in turn keeps the walk from starting; the scene starts one frame after
    // the last one ends.
    const struct
    {
        const char* what;
        std::function<void()> release;
    } holds[] = {
        {"the scene loader's transition", [] { Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true); }},
        {"the map's controller not ready", [this] { m_Context->IsReady = true; }},
        {"the dialogue screen", [&story] { story.dialogueShown = false; }},
    };
    // The check comes before the release, so the first round has all three holds in place, the
    // second the last two and the third the dialogue alone. Each hold is thus shown to be enough
    // by itself or with those still to come.
    for (const auto& hold : holds)
    {
        Frames(3);
        EXPECT_FALSE(hub->get_Paused()) << "held by " << hold.what;
        EXPECT_EQ(nullptr, map->promptIcon.Get()) << "held by " << hold.what;
        hold.release();
    }
    // Pins the start to the second frame after the dialogue closes: nothing happens in the first,
    // and the hub is held in the next.
    Frames(1);
    EXPECT_FALSE(hub->get_Paused()) << "not in the frame the dialogue closes";
    Frames(1);
    EXPECT_TRUE(hub->get_Paused()) << "the hub is held";
    Frames(2);
    ASSERT_NE(nullptr, map->promptIcon.Get());
    EXPECT_NEAR(90.0f, map->promptIcon->transform()->localEulerAngles().z, 1e-3f) << "the marker lies on its side";
    EXPECT_NE(nullptr, map->promptIcon->GetComponent<Game::Story::GuideHandMarker>().Get()) << "the icon carries the guide's tag";

    // Two seconds of walking must not finish the step; only the avatar standing still does, and
    // then within a single frame.
    Frames(20);
    EXPECT_FALSE(ConversationManager::IsStepDone(ConversationStep::FirstWalk)) << "the avatar still walks";
    EXPECT_EQ(1, map->state);
    avatar->walking = false;
    Frames(1);
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::FirstWalk));
    EXPECT_EQ(std::vector<int32_t>{1}, m_Listener->m_Steps);
    EXPECT_EQ(2, map->state) << "the way to the shop begins";
    Frames(4);
    EXPECT_EQ(1u, Hands().size()) << "with the hand on the shop button";
    for (const GameObjectRef& made : Hands())
        NuvroEngine::Object::DestroyImmediate(made.Get());
    NuvroEngine::Object::DestroyImmediate(map->promptIcon->gameObject().Get());
    // The loader's flags are static and would carry the transition over into later tests.
    Game::FrontEnd::SceneLoader::ResetStatics();
}

TEST_F(ConversationManagerStateTest, TheShopButtonGetsAHandLeaningLikeTheMapInStatesTwoAndThree)
{
    BuildMap();
    GameObjectRef shopButton = Made("shopButton");
    shopButton->transform()->set_position(NuvroEngine::Vector3{1, 2, 3});
    // Plays shop scenes only. It gets the same button as the map's manager below, so the missing
    // hand is due to the flag and not to a missing button.
    Ref<ConversationManager> shop = MakeManager(false, true);
    shop->shopButton = shopButton;
    Frames(2);
    shop->SetState(2);
    Frames(4);
    EXPECT_TRUE(Hands().empty()) << "only an instance that plays map scenes shows the hand";

    Ref<ConversationManager> map = MakeManager(true, false);
    map->shopButton = shopButton;
    Frames(2);
    map->SetState(2);
    Frames(4);
    std::vector<GameObjectRef> hands = Hands();
    ASSERT_EQ(1u, hands.size());
    Ref<NuvroEngine::Transform> hand = hands[0]->transform();
    // Without a parent the position and scale checked next are world values that the button's own
    // transform does not alter. For the button at x 1 and y 2 the hand stands 0.092 further along
    // x and 1.3 higher.
    EXPECT_EQ(nullptr, hand->parent());
    EXPECT_NEAR(1.092f, hand->position().x, 1e-4f);
    EXPECT_NEAR(3.3f, hand->position().y, 1e-4f);
    EXPECT_NEAR(0.003f, hand->localScale().x, 1e-6f);
    // Taken from the tilt of the avatar object in BuildMap, not from the button, which is not
    // rotated.
    EXPECT_NEAR(30.0f, hand->localEulerAngles().x, 1e-3f);
    EXPECT_NE(nullptr, hands[0]->GetComponent<Game::Story::GuideHandMarker>().Get()) << "the hand carries the guide's tag";
    EXPECT_EQ(kHandLayer, hands[0]->layer());
    EXPECT_TRUE(hands[0]->activeSelf());
    EXPECT_TRUE(Game::Map::GameEvents::Current()->get_Paused());
    // The first hand is not removed by the change of state, so the count goes up to two.
    map->SetState(3);
    Frames(4);
    EXPECT_EQ(2u, Hands().size()) << "state 3 shows the hand again";
    EXPECT_EQ(3, map->state);
    for (const GameObjectRef& made : Hands())
        NuvroEngine::Object::DestroyImmediate(made.Get());
}

TEST_F(ConversationManagerStateTest, TheMenuButtonAMapSceneShowsAloneStopsPulsing)
{
    BuildMap();
    // State 2 leaves the shop button and state 12 the mission button. In the first row the shop's
    // pulse must be off and the mission's still on; the second row expects the reverse.
    const struct
    {
        int32_t state;
        const char* button;
    } cases[] = {{2, "shop"}, {12, "mission"}};
    for (const auto& c : cases)
    {
        // New buttons for each row, as the manager of the row before is still alive and keeps its
        // own pair.
        GameObjectRef shopButton = Made("shopButton");
        GameObjectRef missionButton = Made("missionButton");
        Ref<Game::FrontEnd::MenuPanel> shopPulse = shopButton->AddComponent<Game::FrontEnd::MenuPanel>();
        Ref<Game::FrontEnd::MenuPanel> missionPulse = missionButton->AddComponent<Game::FrontEnd::MenuPanel>();
        shopPulse->Pulse = missionPulse->Pulse = true;
        Ref<ConversationManager> map = MakeManager(true, false);
        map->shopButton = shopButton;
        map->missionButton = missionButton;
        Frames(2);
        map->SetState(c.state);
        Frames(4);
        const bool shop = std::string(c.button) == "shop";
        EXPECT_EQ(!shop, shopPulse->Pulse) << c.state;
        EXPECT_EQ(shop, missionPulse->Pulse) << c.state;
    }
    // The state 2 row leaves a hand behind that m_Made does not know of.
    for (const GameObjectRef& made : Hands())
        NuvroEngine::Object::DestroyImmediate(made.Get());
}

TEST_F(ConversationManagerStateTest, TheResumeTakesTheFirstOpenStepAndTheStarterRecordCountsThePurchaseMade)
{
    SaveSteps(1, 2);
    Ref<ConversationManager> manager = MakeManager(false, false);
    Frames(2);
    EXPECT_EQ(3, manager->state);
    // Steps read from the save are not announced again; the listener hears only of steps completed
    // by a running manager.
    EXPECT_TRUE(m_Listener->m_Steps.empty());

    // With 1 to 12 saved, step 13 is the first open one. The starter record stands for a purchase
    // already made, so the resume saves and announces 13 to 19 itself and goes straight to 20
    // without playing the shop scene.
    SaveSteps(3, 12);
    Ref<Game::Missions::CompletedMission> starter = ScriptRuntime::New<Game::Missions::CompletedMission>();
    starter->Id = ConversationManager::kStarterKeyRecord;
    Game::Figures::PlayerData::Instance()->CompletedMissions->Add(starter);
    EXPECT_TRUE(ConversationManager::HasStarterKeyB());
    manager->ResumeFromSave();
    EXPECT_EQ((std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19}), m_Listener->m_Steps);
    EXPECT_EQ(20, manager->state);
}

TEST_F(ConversationManagerStateTest, TheShopMarksTheWayThereAndATransitionDelaysTheResume)
{
    SaveSteps(1, 1);
    // Set before the manager exists, so that its start already meets the transition.
    m_Flow.transitioning = true;
    Ref<ConversationManager> manager = MakeManager(false, true);
    Frames(2);
    EXPECT_EQ(std::vector<int32_t>{2}, m_Listener->m_Steps) << "arriving in the shop ends the way there";
    EXPECT_EQ(0, manager->state) << "the resume waits for the transition";
    // Three more frames in transition make 0.5 seconds in all, longer than the delay itself; state
    // 0 after them shows that the delay does not run during the transition.
    Frames(3);
    m_Flow.transitioning = false;
    // Only 0.2 seconds since the transition ended, so the resume is still waiting; the three
    // frames after this check bring it to 0.5 and past the delay.
    Frames(2);
    EXPECT_EQ(0, manager->state) << "and 0.3 seconds after it";
    Frames(3);
    EXPECT_EQ(3, manager->state);
}
} // namespace

// Registers the listener with the script runtime as a plain Object and not a component, which
// matches how SetUp creates it, through ScriptRuntime::New and not on a game object.
NUVRO_SCRIPT_CLASS(GuideTestSupport::GuideStepListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "", "GuideStepListener") {}
