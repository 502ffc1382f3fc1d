// The mission card's progress text and requirement rows by kind, its reward texts, its
// visibility by height, tracking, the countdown's text, travel to a written map point and
// the claim that runs once however often it is pressed.

#include "Game/Missions/MapHub/MissionCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/MapHub/MapHubSequences.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Missions::MissionCard;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using Game::Missions::MissionKind::kCollectRequirements;
using Game::Missions::MissionKind::kTaskList;
using Game::Missions::MissionRequirement;
using Game::Missions::MissionTask;
using ScriptRuntime::Ref;

// One simulated frame, a thirtieth of a second. The waits below are worked out in these steps, so
// changing it shifts how far a tween has got at each check.
constexpr double kFrame = 1.0 / 30.0;

// Builds one card with recording labels and plain sprites on its own object. A test adds a
// definition with Mission, opens an entry for it with Start, edits both through the returned
// references, then calls Setup with the same id and reads the widgets back.
class MissionCardTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    // The base's classes come first, then the Animator and Camera classes, which the visibility
    // and travel tests add as components.
    void RegisterMoreTestClasses() override
    {
        MissionScreenTestFixture::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        // The image names are added before SetUpScreenScripts runs, so the list is complete by the
        // time the scripts are set up.
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        m_MoreImages.push_back("ScriptLoop.Tests.dll");
        SetUpScreenScripts();
        RegisterQuaternionInternalCalls();
        RegisterCameraInternalCalls();
        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Card"));
        // The object stays off while the card's fields are filled and is switched on as the last
        // step, so the card never becomes active with half its widgets missing.
        m_Root->SetActive(false);
        m_Card = m_Root->AddComponent<MissionCard>();
        m_Card->objectiveText = Label("Objective");
        m_Card->progressText = Label("Progress");
        m_Card->remainingText = Label("Remaining");
        m_Card->rewardText = Label("Reward");
        m_Card->rewardTextCopy = Label("RewardCopy");
        m_Card->countdownText = Label("Countdown");
        m_Card->taskDetails = Part("TaskDetails");
        m_Card->trackedMarker = Sprite("Tracked");
        m_Card->kindIcon = Sprite("Kind");
        // Every row starts switched off, so a row found active later was switched on by the card.
        m_Card->requirementRows = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(MissionCard::kRequirementRows);
        for (int32_t row = 0; row < MissionCard::kRequirementRows; ++row)
        {
            Ref<NuvroEngine::GameObject> made = Part(("Row" + std::to_string(row)).c_str());
            made->SetActive(false);
            (*m_Card->requirementRows)[row] = made;
        }
        m_Root->SetActive(true);
    }
    // The objects go first, then the static state that would outlive this test: the context
    // instance, the tracker and the running tweens. Skipping one of those resets would let the
    // next test start with this test's leftovers.
    void TearDown() override
    {
        m_Card = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        if (m_Context != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Context->gameObject().Get());
        m_Context = nullptr;
        Game::Map::GameContext::ResetStatics();
        Game::Missions::MissionTracker::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Missions.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Each label sits on an object of its own, so Active can tell one label's visibility from
    // another's.
    Ref<RichText::RecordingRichText> Label(const char* name) { return Part(name)->AddComponent<RichText::RecordingRichText>(); }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Part(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Index 0 is "Blank" in m_SpriteNames. A sprite showing any other name has therefore been
        // changed since it was made.
        sprite->m_Sprite = Sprite2D::Sprite(m_Icons, 0);
        return sprite;
    }
    static std::string Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    static bool Active(const Ref<RichText::RichTextBase>& label) { return label->gameObject()->activeSelf(); }

    // The returned definition is the same object the list holds, so fields set after this call
    // still reach the card. Ids have to differ within a test, since the card looks its mission up
    // by id.
    Ref<MissionDefinition> Mission(int32_t id, int32_t kind)
    {
        Ref<MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
        mission->id = id;
        mission->kind = kind;
        m_Missions->list->missions->Add(mission);
        return mission;
    }
    // Goes through the player data instead of building an entry by hand, so the card finds the
    // same entry that the test then edits.
    Ref<MissionEntry> Start(int32_t id)
    {
        m_Data->StartMission(id, Game::Figures::PlayerData::MissionStart::Ordinary);
        return m_Data->FindEntry(id);
    }
    static Ref<ScriptRuntime::Array<int32_t>> Counts(std::vector<int32_t> values)
    {
        Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = values[i];
        return array;
    }
    // Runs whole frames until the time is used up, rounding a part frame up: 0.3 runs 9 frames,
    // 0.34 runs 11 and 0.7 runs 21. The small tolerance keeps rounding errors in the repeated
    // subtraction from adding a frame.
    void Seconds(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= kFrame)
        {
            // The loop and the tweens are advanced separately, so a test that calls only
            // m_Loop.Frame leaves the tweens standing.
            m_Loop.Frame(kFrame);
            Tweening::TweenHost::Step();
        }
    }
    Ref<Game::Map::GameContext> MakeContext()
    {
        // Kept in m_Context so that TearDown can destroy the object, which is not a child of the
        // card's root.
        m_Context = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Scene Context"))->AddComponent<Game::Map::GameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        return m_Context;
    }

    // "Blank" has to stay first because Sprite starts each component on index 0. The list must
    // also stay above m_Icons: members are initialised in the order they are declared, and m_Icons
    // is built from this list and m_Sprites.
    const std::vector<std::string> m_SpriteNames{"Blank",
                                                 MissionCard::kTrackedSprite,
                                                 MissionCard::kUntrackedSprite,
                                                 MissionCard::kTaskListIcon,
                                                 MissionCard::kRequirementsIcon,
                                                 MissionCard::kLockIcon};
    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    const Sprite2D::SpriteCollection* m_Icons = &m_Sprites.Add("cards", m_SpriteNames);
    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    Ref<MissionCard> m_Card;
    Ref<Game::Map::GameContext> m_Context;
};

// With tasks, the needed total is the sum of their counts and targetCount is ignored: tasks of 1
// and 2 with 1 and 0 done give 1/3 and 2 remaining, despite a targetCount of 5. Without tasks,
// targetCount and the entry's Progress are used, so 1 of 2 gives 1/2. A total of 1 hides the
// progress label but still fills the remaining text.
TEST_F(MissionCardTest, ATaskListShowsItsProgressOnlyWhenItNeedsTwoOrMore)
{
    // The last case overshoots: 5 done of 2 shows 5/2 uncapped, while the remaining text stops at
    // 0 instead of going to -3.
    const struct
    {
        std::vector<int32_t> tasks;
        std::vector<int32_t> done;
        int32_t targetCount;
        int32_t count;
        bool shown;
        const char* progress;
        const char* remaining;
    } cases[] = {
        {{1}, {0}, 5, 0, false, "", "1"},
        {{1, 2}, {1, 0}, 5, 0, true, "1/3", "2"},
        {{}, {}, 2, 1, true, "1/2", "1"},
        {{}, {}, 1, 0, false, "", "1"},
        {{2}, {5}, 0, 0, true, "5/2", "0"},
    };
    int32_t id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(id);
        Ref<MissionDefinition> mission = Mission(id, kTaskList);
        mission->targetCount = c.targetCount;
        // A case with no tasks leaves the definition's tasks as they were created, which is what
        // makes the card fall back to targetCount.
        if (!c.tasks.empty())
        {
            mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(static_cast<int32_t>(c.tasks.size()));
            for (size_t t = 0; t < c.tasks.size(); ++t)
            {
                Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
                task->requiredCount = c.tasks[t];
                (*mission->tasks)[static_cast<int32_t>(t)] = task;
            }
        }
        Ref<MissionEntry> entry = Start(id);
        entry->Progress = c.count;
        if (!c.done.empty())
            entry->set_TaskCounts(Counts(c.done));
        // The same card serves all cases, so the text is emptied first. Otherwise the fourth case,
        // which expects an empty hidden label, could read the "1/2" left by the third.
        m_Card->progressText->set_text(System::String::New(""));
        m_Card->Setup(id);
        EXPECT_EQ(c.shown, Active(m_Card->progressText));
        EXPECT_EQ(c.progress, Text(m_Card->progressText));
        EXPECT_EQ(c.remaining, Text(m_Card->remainingText));
        EXPECT_EQ(MissionCard::kTaskListIcon, Shown(m_Card->kindIcon));
        ++id;
    }
}

// Exactly one row is active after Setup. A count from 1 to 5 picks the row one below it, so 3
// opens row 2, and a count of 6 has no row of its own and opens row 0.
TEST_F(MissionCardTest, ARequirementCountOutsideOneToFiveFillsTheFirstRow)
{
    for (const auto& [count, row] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {3, 2}, {5, 4}, {6, 0}})
    {
        SCOPED_TRACE(count);
        // Rows opened by the previous count are closed here, so the check below sees only what
        // this Setup switched on.
        for (int32_t r = 0; r < MissionCard::kRequirementRows; ++r)
            (*m_Card->requirementRows)[r]->SetActive(false);
        // Adding the count keeps the ids apart: 11, 13, 15 and 16.
        Ref<MissionDefinition> mission = Mission(10 + count, kCollectRequirements);
        mission->requirements = ScriptRuntime::NewArray<Ref<MissionRequirement>>(count);
        for (int32_t r = 0; r < count; ++r)
        {
            Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
            requirement->requiredCount = 2;
            (*mission->requirements)[r] = requirement;
        }
        // Each requirement has 3 collected against 2 needed. Three requirements must therefore
        // read 6/6, where an uncapped sum would give 9/6.
        Start(mission->id)->set_RequirementCounts(Counts(std::vector<int32_t>(static_cast<size_t>(count), 3)));
        m_Card->Setup(mission->id);
        for (int32_t r = 0; r < MissionCard::kRequirementRows; ++r)
            EXPECT_EQ(r == row, (*m_Card->requirementRows)[r]->activeSelf()) << "row " << r;
        // Counts above the requirement are capped in the progress.
        EXPECT_EQ(std::to_string(2 * count) + "/" + std::to_string(2 * count), Text(m_Card->progressText));
        EXPECT_EQ(MissionCard::kRequirementsIcon, Shown(m_Card->kindIcon));
    }
}

// The two rewards are never shown together. A second currency of 1 or more replaces the coins,
// even 50 of them; 0 or a negative amount counts as none, and the coins are shown then even when
// they are 0. Both labels must carry the same text.
TEST_F(MissionCardTest, RewardTextsShowTheSecondCurrencyFromOneWhateverTheCoins)
{
    const struct
    {
        int32_t coins;
        int32_t second;
        const char* shown;
    } cases[] = {
        {50, 0, "<sprite name=coin>50"},
        {50, -3, "<sprite name=coin>50"},
        {50, 1, "<sprite name=gem>1"},
        {0, 7, "<sprite name=gem>7"},
        {0, 0, "<sprite name=coin>0"},
    };
    int32_t id = 30;
    for (const auto& c : cases)
    {
        Ref<MissionDefinition> mission = Mission(id, kTaskList);
        mission->coinReward = c.coins;
        mission->secondCurrencyReward = c.second;
        Start(id);
        // The id moves on only after Setup has received it, so the card gets the mission just
        // started and the next case gets a fresh one.
        m_Card->Setup(id++);
        EXPECT_EQ(c.shown, Text(m_Card->rewardText));
        EXPECT_EQ(c.shown, Text(m_Card->rewardTextCopy));
    }
}

// Id 99 has neither a definition nor an entry. Setup must give up before it stores the id, so the
// card still answers 1.
TEST_F(MissionCardTest, SetupOfAnUnknownMissionKeepsTheCardAsItWas)
{
    Mission(1, kTaskList);
    Start(1);
    m_Card->Setup(1);
    m_Card->Setup(99);
    EXPECT_EQ(1, m_Card->get_MissionId());
}

// The limit itself still counts as visible: 300 shows and 300.5 hides. There is no lower limit, as
// -50 shows too.
TEST_F(MissionCardTest, TheAnimatorHidesOnlyAboveTheHeightOfThreeHundred)
{
    m_Card->revealAnimator = Part("Reveal")->AddComponent<NuvroEngine::Animator>();
    for (const auto& [y, shown] : std::vector<std::pair<float, bool>>{{300.0f, true}, {-50.0f, true}, {300.5f, false}, {1000.0f, false}})
    {
        // The card's root has no parent, so this is its height in the world. Moving it changes
        // nothing until Refresh runs.
        m_Root->transform()->set_position({0.0f, y, 0.0f});
        m_Card->Refresh();
        EXPECT_EQ(shown, m_Card->revealAnimator->gameObject()->activeSelf()) << y;
    }
}

// The card is never refreshed directly here. A change in the animator's visibility can come only
// from the hub's reaction to the scroll value.
TEST_F(MissionCardTest, ScrollingTheHubsMissionListRefreshesEachListedCard)
{
    m_Card->revealAnimator = Part("Reveal")->AddComponent<NuvroEngine::Animator>();
    Ref<NuvroEngine::GameObject> hubObject = Part("Hub");
    // Like the card, the hub is filled while its object is off and then switched on, so the scroll
    // area and the card list are in place when it is enabled.
    hubObject->SetActive(false);
    Ref<Game::Missions::MapHubSequences> hub = hubObject->AddComponent<Game::Missions::MapHubSequences>();
    hub->missionScroll = Part("Mission Scroll")->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
    // The content is longer than the visible part, 400 against 100, so the list has something to
    // scroll.
    hub->missionScroll->m_VisibleLength = 100.0f;
    hub->missionScroll->m_ContentLength = 400.0f;
    hub->cards->Add(m_Card);
    hubObject->SetActive(true);
    m_Root->transform()->set_position({0.0f, 320.0f, 0.0f});
    hub->missionScroll->SetValue(0.5f);
    EXPECT_FALSE(m_Card->revealAnimator->gameObject()->activeSelf()) << "scrolled above the list's top";
    m_Root->transform()->set_position({0.0f, 100.0f, 0.0f});
    // Each step uses a scroll value different from the last one, so each is a real change. This
    // one also covers the way back from hidden to shown.
    hub->missionScroll->SetValue(0.25f);
    EXPECT_TRUE(m_Card->revealAnimator->gameObject()->activeSelf());
    // A disabled hub no longer hears the list.
    hubObject->SetActive(false);
    m_Root->transform()->set_position({0.0f, 320.0f, 0.0f});
    hub->missionScroll->SetValue(0.75f);
    // At a height of 320 a refresh would have hidden the animator, as it did above. Its staying
    // active shows that no refresh took place.
    EXPECT_TRUE(m_Card->revealAnimator->gameObject()->activeSelf());
}

// The lock must stop both effects of Track, the change in the player data and the change of the
// marker. Once it is lifted the same call does both and plays one sound.
TEST_F(MissionCardTest, TrackingALockedCardChangesNothing)
{
    Mission(1, kTaskList);
    Mission(2, kTaskList);
    Start(1);
    Start(2);
    m_Data->TrackMission(1);
    m_Card->Setup(2);
    m_Card->SetLocked();
    EXPECT_EQ(MissionCard::kLockIcon, Shown(m_Card->kindIcon));
    // Set by hand to a sprite the card does not use for this marker, so any write by Track would
    // show.
    m_Card->trackedMarker->Sprite().SetSprite("Blank");
    m_Card->Track();
    EXPECT_EQ(1, m_Data->GetTrackedEntry()->Id);
    EXPECT_EQ("Blank", Shown(m_Card->trackedMarker));

    // Only the flag is cleared, with no new Setup, so Track has to read it at the moment of the
    // press.
    m_Card->locked = false;
    // Created just before the press that should be heard, so its list holds requests from here on
    // only.
    Game::Core::RecordingSoundPlayer sounds;
    m_Card->Track();
    EXPECT_EQ(2, m_Data->GetTrackedEntry()->Id);
    EXPECT_EQ(MissionCard::kTrackedSprite, Shown(m_Card->trackedMarker));
    ASSERT_EQ(1u, sounds.m_Requests.size());
    m_Card->Track();
    EXPECT_EQ(1u, sounds.m_Requests.size()) << "the tracked mission again plays no sound";
}

// Zero and negative seconds both give the text stored under the expired key. Positive times are
// split into hours, minutes and seconds: 3661 is 3600 + 60 + 1 and reads 01:01:01. Hours do not
// wrap at a day, so 26 hours stay 26.
TEST_F(MissionCardTest, TheCountdownShowsTheExpiredTextFromZeroSeconds)
{
    m_Texts.AddTable("EN", "Common", std::string("<texts><entry key='") + MissionCard::kExpiredKey + "'>Renewing</entry></texts>");
    // The table has to be installed before the first CountdownText call, which looks the expired
    // text up by its key.
    m_Texts.Install();
    EXPECT_EQ("Renewing", MissionCard::CountdownText(0));
    EXPECT_EQ("Renewing", MissionCard::CountdownText(-4));
    EXPECT_EQ("00:00:01", MissionCard::CountdownText(1));
    EXPECT_EQ("01:01:01", MissionCard::CountdownText(3661));
    EXPECT_EQ("26:00:00", MissionCard::CountdownText(26 * 3600));
}

// The point is written in brackets as x, y and z. The card moves the camera there by a tween and
// puts the tap marker on the same point.
TEST_F(MissionCardTest, TravelMovesTheMapCameraToTheWrittenPointOverSixTenths)
{
    Ref<Game::Map::GameContext> context = MakeContext();
    Ref<NuvroEngine::GameObject> cameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Map Camera"));
    // Hung under the card's root, so the camera is destroyed together with it in TearDown.
    cameraObject->transform()->SetParent(m_Root->transform(), false);
    context->mapCamera = cameraObject->AddComponent<NuvroEngine::Camera>();
    context->TapMarkerObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Tap Marker"));
    context->TapMarkerObject->transform()->SetParent(m_Root->transform(), false);
    Ref<MissionDefinition> mission = Mission(1, kTaskList);
    // Kind 1 makes the card read its target from mapPointName.
    mission->mapTargetKind = 1;
    mission->mapPointName = System::String::New("(4, 0, -8)");
    Start(1);
    m_Card->Setup(1);
    m_Card->GoToTarget();
    // Nine frames are half of the travel time. The checks ask only for a place strictly between
    // start and target, so they hold whatever the easing.
    Seconds(0.3);
    const NuvroEngine::Vector3 halfway = cameraObject->transform()->position();
    EXPECT_GT(halfway.x, 0.0f);
    EXPECT_LT(halfway.x, 4.0f);
    // Eleven more frames bring the total to 20, about 0.67 seconds, just past the 0.6 the travel
    // takes.
    Seconds(0.34);
    const NuvroEngine::Vector3 reached = cameraObject->transform()->position();
    EXPECT_FLOAT_EQ(4.0f, reached.x);
    EXPECT_FLOAT_EQ(-8.0f, reached.z);
    EXPECT_FLOAT_EQ(4.0f, context->TapMarkerObject->transform()->position().x) << "the marker stands at the point";

    // Text that is no point leaves the camera where it is.
    mission->mapPointName = System::String::New("4, 0, -8");
    // Starting from 1 makes a camera that stayed distinguishable from one sent to 4 or to the
    // origin. Setup is not repeated, so GoToTarget has to read the changed text from the
    // definition.
    cameraObject->transform()->set_position({1.0f, 1.0f, 1.0f});
    m_Card->GoToTarget();
    Seconds(0.7);
    EXPECT_FLOAT_EQ(1.0f, cameraObject->transform()->position().x);
}

// Records the map-target messages the card raises.
struct MapTargetProbe
{
    // Static because it is registered as a plain function pointer, which is also why the list it
    // fills is static.
    static void OnTarget(Ref<Game::Core::MapTargetMessage> message) { arguments.push_back(message->Argument.Get()); }
    // Raw pointers, kept only to be compared. The list outlives a test, so it is cleared before
    // use.
    static inline std::vector<ScriptRuntime::Object*> arguments;
};

// One definition is rewritten for each kind of target, and the camera's x afterwards tells which
// object was chosen. Every placed object has its own x, none of them 1, so no two outcomes look
// alike.
TEST_F(MissionCardTest, TravelFindsNamedObjectsNumberedNodesAndSelectablesOrRaisesTheTargetMessage)
{
    // MakeContext is not used because this test needs the test context's screenTargets and
    // openedScreens.
    Ref<Game::Map::TestGameContext> context =
        ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Scene Context"))->AddComponent<Game::Map::TestGameContext>();
    m_Context = context;
    Game::Map::GameContext::SetInstance(context);
    Ref<NuvroEngine::GameObject> cameraObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Map Camera"));
    cameraObject->transform()->SetParent(m_Root->transform(), false);
    context->mapCamera = cameraObject->AddComponent<NuvroEngine::Camera>();
    // The objects are children of the card's root and are destroyed with it.
    auto placed = [this](const char* name, float x) {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(m_Root->transform(), false);
        made->transform()->set_position({x, 0.0f, 2.0f});
        return made;
    };
    context->NamedObjects->Add(placed("Fountain", 3.0f));
    context->NamedObjects->Add(placed("Fountain", 9.0f));
    context->NamedObjects->Add(placed("Shop", 5.0f));
    context->screenTargets.push_back("Shop");
    context->MapNodes = ScriptRuntime::New<Game::Map::GameContext::NodeList>();
    // Two nodes share the number 8, at 13 and 15, so the case for 8 shows that the first match
    // wins. No node has the number 9.
    for (const auto& [number, x] : std::vector<std::pair<int32_t, float>>{{7, 11.0f}, {8, 13.0f}, {8, 15.0f}})
    {
        Ref<Game::Map::TestMapNode> node = placed("Node", x)->AddComponent<Game::Map::TestMapNode>();
        node->Number = number;
        context->MapNodes->Add(node);
    }
    Ref<Game::Map::TestMapNode> selectable = placed("Stall", 17.0f)->AddComponent<Game::Map::TestMapNode>();
    // The other stall is listed before the target, so arriving at 17 and not 19 shows that the
    // card looks for the given object and does not take the first entry.
    context->SelectableObjects->Add(placed("Other stall", 19.0f)->AddComponent<Game::Map::TestMapNode>());
    context->SelectableObjects->Add(selectable);
    Ref<ScriptRuntime::Object> argument = ScriptRuntime::New<ScriptRuntime::Object>();
    const Game::Core::GameAction<Game::Core::MapTargetMessage> onTarget(&MapTargetProbe::OnTarget);
    // This call registers the handler. The same action is passed to TryRemove at the end, since
    // the registry is shared and would otherwise keep calling the probe in later tests.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet(onTarget);
    MapTargetProbe::arguments.clear();

    Ref<MissionDefinition> mission = Mission(1, kTaskList);
    Start(1);
    m_Card->Setup(1);
    // Each case fills only the fields its kind reads; a nodeId of -1 stands for no node.
    struct Case
    {
        int32_t kind;
        const char* objectName;
        int32_t nodeId;
        bool selectableTarget;
        bool withArgument;
        float expectedX;
    };
    // -1 in expectedX: the camera stays at 1.
    const Case cases[] = {
        {2, "Fountain", -1, false, false, 3.0f}, // the first object of the name
        {2, "Well", -1, false, false, -1.0f},    // no object of the name
        {2, "", -1, false, false, -1.0f},
        {2, "Shop", -1, false, false, -1.0f},    // its screen opens instead
        {3, "", 8, false, false, 13.0f},         // the first node of the number
        {3, "", 9, false, false, -1.0f},
        {3, "", -1, false, false, -1.0f},
        {4, "", -1, true, false, 17.0f},
        {4, "", -1, false, false, -1.0f},        // no target object
        {5, "", -1, false, true, -1.0f},         // the message, never the camera
        {5, "", -1, false, false, -1.0f},
        {6, "", -1, false, false, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.objectName + " " + std::to_string(c.nodeId));
        mission->mapTargetKind = c.kind;
        mission->mapObjectName = System::String::New(c.objectName);
        mission->mapNodeId = c.nodeId;
        mission->mapTargetObject = c.selectableTarget ? Ref<ScriptRuntime::Object>(selectable) : nullptr;
        mission->mapEventArgument = c.withArgument ? argument : nullptr;
        // An earlier case may have moved the camera, so it goes back to 1 before every press.
        cameraObject->transform()->set_position({1.0f, 1.0f, 1.0f});
        MapTargetProbe::arguments.clear();
        m_Card->GoToTarget();
        // 21 frames, longer than a full travel, so a camera that moves has arrived by the check.
        Seconds(0.7);
        EXPECT_FLOAT_EQ(c.expectedX < 0.0f ? 1.0f : c.expectedX, cameraObject->transform()->position().x);
        // Kind 5 without an argument expects an empty list: no message is raised at all, not even
        // one with a null argument.
        EXPECT_EQ(c.withArgument ? std::vector<ScriptRuntime::Object*>{argument.Get()} : std::vector<ScriptRuntime::Object*>{}, MapTargetProbe::arguments);
    }
    // Checked once after all cases, so it also proves that no other case opened a screen.
    EXPECT_EQ(std::vector<std::string>{"Shop"}, context->openedScreens);
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove(onTarget);
}

// The second press comes before any frame has run, while the first claim is still waiting. The
// third comes after completion and covers a different guard.
TEST_F(MissionCardTest, AClaimPressedTwiceClaimsOnce)
{
    MakeContext();
    Game::Missions::TestRewardScreen screen;
    Game::Core::RecordingSoundPlayer sounds;
    Ref<MissionDefinition> mission = Mission(1, kTaskList);
    // A map object makes the claim wait for the map's reveal, so both presses land while
    // the first claim runs.
    mission->mapObject = ScriptRuntime::New<ScriptRuntime::Object>();
    // The entry is marked as met by hand, so the claim is allowed without any progress being made.
    Start(1)->IsMet = true;
    m_Card->Setup(1);
    m_Card->Claim();
    m_Card->Claim();
    // Five frames give the waiting claim time to finish. One reward and one sound at the end mean
    // the second press was dropped, not queued.
    for (int i = 0; i < 5; ++i)
        m_Loop.Frame(kFrame);
    EXPECT_EQ(std::vector<int32_t>{1}, screen.missionRewards);
    EXPECT_EQ(1u, sounds.m_Requests.size());
    EXPECT_TRUE(m_Data->IsMissionCompleted(1));
    m_Card->Claim();
    m_Loop.Frame(kFrame);
    EXPECT_EQ(std::vector<int32_t>{1}, screen.missionRewards) << "a claimed mission has no entry to claim";
}
} // namespace
