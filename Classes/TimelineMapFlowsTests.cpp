// Two flows of the district map as a seeded input timeline drives them on the default
// bundle, each checked by what its log shows and the frame in which each step lands:
// - the hub's day cycle turns the map to night while a walk the timeline's tap started
//   is on its way: the switcher stops the walk at once, tints the avatar half a second
//   later, the map's music turns to the zone's night track with the hub's night event,
//   and the switch ends on the bundle's transition state;
// - the calendar's development shortcut (development builds only), Right Shift held
//   while Keypad 0 goes down, as the timeline's key codes send it: Keypad 0 alone does
//   nothing; the shortcut reveals the calendar, fills the newest day and grants the
//   bundle's reward for it once.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/TestDailyMissionEvents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace TimelineMapScene;
using Game::Map::GameEvents;
using NuvroEngine::GameObject;

// The first frame (counted from the timeline's start) in which each named step was
// seen, -1 for a step never seen.
class StepFrames
{
public:
    void Add(const char* name, std::function<bool()> reached) { m_Steps.push_back({name, std::move(reached), -1}); }
    void Check(int frame)
    {
        for (Step& step : m_Steps)
            if (step.frame < 0 && step.reached())
                step.frame = frame;
    }
    bool AllSeen() const
    {
        for (const Step& step : m_Steps)
            if (step.frame < 0)
                return false;
        return true;
    }
    int FrameOf(const char* name) const
    {
        for (const Step& step : m_Steps)
            if (std::string(step.name) == name)
                return step.frame;
        return -1;
    }
    std::string Describe() const
    {
        std::string text;
        for (const Step& step : m_Steps)
            text += std::string(step.name) + " " + std::to_string(step.frame) + "; ";
        return text;
    }

private:
    struct Step
    {
        const char* name;
        std::function<bool()> reached;
        int frame;
    };
    std::vector<Step> m_Steps;
};

class TimelineMapFlowTest : public TimelineMapSceneTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        TimelineMapSceneTest::TearDown();
    }
    Ref<GameObject> Make(const std::string& name, Ref<GameObject> parent = nullptr)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // An engine animator on the object playing the bundle's controller at the path.
    static Ref<NuvroEngine::Animator> AnimatorWith(const Ref<GameObject>& object, const char* path)
    {
        Ref<NuvroEngine::Animator> animator = object->AddComponent<NuvroEngine::Animator>();
        Ref<NuvroEngine::RuntimeAnimatorController> controller = NuvroEngine::Resources::Load<NuvroEngine::RuntimeAnimatorController>(System::String::New(path));
        if (animator != nullptr && controller != nullptr)
            animator->set_runtimeAnimatorController(controller);
        return animator;
    }
    static bool InState(const Ref<NuvroEngine::Animator>& animator, const char* state)
    {
        return animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
    }
    // The map screen's hub over the bundle's panel controller, awake and enabled.
    Ref<GameEvents> MakeHub(float cycleLength)
    {
        Ref<GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->PanelAnimator = AnimatorWith(Make("Hub Panel", screen), "Map/HubPanelStates");
        hub->BadgeText = Make("Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Badge Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->DayLength = cycleLength;
        hub->IsFirstHalf = true;
        screen->SetActive(true);
        return hub;
    }
    // Runs frames until every step is seen, within the frame budget.
    bool FramesUntilSeen(StepFrames& steps)
    {
        return FramesUntil([&] {
            steps.Check(m_Frames - m_PlayedAt);
            return steps.AllSeen();
        });
    }
    void PlayFromNow(const std::string& timeline)
    {
        Play(timeline);
        m_PlayedAt = m_Frames;
    }

    std::vector<Ref<GameObject>> m_Made;
    int m_PlayedAt = 0;
};

TEST_F(TimelineMapFlowTest, TheDayCycleTurnsTheMapToNightDuringATappedWalkAndTheSwitchEndsOnTheBundlesTransition)
{
    LogCapture log;
    // The switcher is there before the map starts, which takes up the hub's day events;
    // kept across the load, as the scene's own would be there with it. The hub is the
    // scene's own HUD, its day shortened once the map has started.
    Ref<GameObject> host = Make("Day Night");
    host->SetActive(false);
    Ref<Game::Map::DayNightSwitcher> switcher = host->AddComponent<Game::Map::DayNightSwitcher>();
    switcher->transitionAnimator = AnimatorWith(Make("Transition"), "Map/DayNightStates");
    ASSERT_NE(nullptr, switcher->transitionAnimator->runtimeAnimatorController()) << "the bundle's day and night controller";
    Ref<GameObject> overlay = Make("Overlay", host);
    overlay->SetActive(false);
    switcher->transitionSprite = overlay->AddComponent<Sprite2DToolkit::SpriteComponent>();
    switcher->daySpriteCollection = System::String::New("SpriteCollections/MapDayOverlay");
    switcher->nightSpriteCollection = System::String::New("SpriteCollections/MapNightOverlay");
    const NuvroEngine::Color nightTint{0.25f, 0.25f, 0.5f, 1.0f};
    switcher->nightTint = nightTint;
    host->SetActive(true);
    for (const Ref<GameObject>& kept : {host, switcher->transitionAnimator->gameObject()})
        NuvroEngine::Object::DontDestroyOnLoad(kept.Get());
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    Ref<GameEvents> hub = GameEvents::Current();
    ASSERT_NE(nullptr, hub.Get()) << "the scene's HUD";
    ASSERT_TRUE(hub->IsFirstHalf) << "a new save's clock starts the day";
    hub->DayLength = 20.0f;
    Ref<Game::Map::MapPathfinder> avatar = map->PathFinder->GetComponent<Game::Map::MapPathfinder>();
    ASSERT_NE(nullptr, avatar.Get());
    ASSERT_NE(nullptr, avatar->AvatarVisual.Get());
    EXPECT_EQ(6u, hub->m_StateEvent.Count()) << "the map's start, the avatar, the scene's two places, its entrance and its shop's marker follow the hub's night";
    EXPECT_EQ("MarketDay", ClipOf(map->MusicSourceB));

    // A tap ahead of the avatar sends it off; the cycle's next position, one second into
    // the timeline, is its half.
    hub->TimeOfDay = 9;
    hub->SecondAccumulator = 0.0f;
    StepFrames steps;
    steps.Add("walk", [&] { return avatar->get_IsMoving(); });
    steps.Add("night", [&] { return !switcher->IsDay(); });
    steps.Add("stopped", [&] { return !switcher->IsDay() && !avatar->get_IsMoving(); });
    steps.Add("tinted", [&] { return avatar->AvatarVisual->State()->Color().b == nightTint.b; });
    steps.Add("night music", [&] { return ClipOf(map->MusicSourceA) == "MarketNight" || ClipOf(map->MusicSourceB) == "MarketNight"; });
    steps.Add("switched", [&] { return !switcher->IsDay() && !switcher->IsSwitching(); });
    log.Clear();
    PlayFromNow(MapTimelineOf({{0.6, 187, 250}}));
    ASSERT_TRUE(FramesUntilSeen(steps)) << steps.Describe();

    // The tap is taken as the finger lifts, in frame 22 (0.7 s at 30 frames a second),
    // and the walk starts there; the cycle's second of play is over in frame 30, whose
    // switch to night stops the walk at once. Half a second later the avatar takes the
    // night tint and the hub's night event turns the zone's music to its night track;
    // the bundle's transition state lasts two seconds.
    EXPECT_EQ(22, steps.FrameOf("walk")) << steps.Describe();
    EXPECT_EQ(30, steps.FrameOf("night")) << steps.Describe();
    EXPECT_EQ(30, steps.FrameOf("stopped")) << steps.Describe();
    EXPECT_EQ(46, steps.FrameOf("tinted")) << steps.Describe();
    EXPECT_EQ(46, steps.FrameOf("night music")) << steps.Describe();
    EXPECT_GE(steps.FrameOf("switched"), 30 + 60) << steps.Describe();
    EXPECT_LE(steps.FrameOf("switched"), 30 + 63) << steps.Describe();
    EXPECT_FALSE(hub->IsFirstHalf);
    EXPECT_EQ(0, hub->DayCounter());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(avatar->get_IsMoving()) << "the stopped walk stays stopped";
    EXPECT_FALSE(map->Fader != nullptr && map->Fader->IsSuspended()) << "the night's mode is applied";
    EXPECT_FALSE(log.Contains("DayNightSwitcher:")) << log.ConsoleText();
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << log.ConsoleText();
}

// The shortcut is a development tool: a build without them has no shortcut to drive.
#if NUVRO_DEVELOPMENT_TOOLS
TEST_F(TimelineMapFlowTest, RightShiftWithKeypad0ReplaysAGrantingCalendarRunOnceAndKeypad0AloneDoesNothing)
{
    Game::Map::TestMapPlayerProgress progress;
    progress.completedSets = 7;
    Game::Missions::TestRewardPopups rewards;
    Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    LogCapture log;

    // The scene context stands for its HUD group only: it is never woken.
    Ref<GameObject> contextObject = Make("Scene Context");
    contextObject->SetActive(false);
    Ref<GameContext> context = contextObject->AddComponent<GameContext>();
    GameContext::SetInstance(context);
    context->HudGroup = Make("HUD Group");
    MakeHub(0.0f);

    Ref<GameObject> host = Make("Calendar");
    host->SetActive(false);
    Ref<Game::Map::DailyRewardPopup> popup = host->AddComponent<Game::Map::DailyRewardPopup>();
    popup->PanelAnimator = AnimatorWith(Make("Calendar Panel", host), "Map/CalendarPanelStates");
    popup->GlowRoot = Make("Glow", host)->transform();
    popup->ShowButton = Make("Show Button", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Make("Show Sprite", popup->ShowButton->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
    popup->CloseButtonA = Make("Close A", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    popup->CloseButtonB = Make("Close B", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    popup->Slots = ScriptRuntime::NewArray<Ref<Game::Map::DailyRewardSlot>>(5);
    for (int32_t i = 0; i < 5; ++i)
    {
        Ref<Game::Map::DailyRewardSlot> slot = ScriptRuntime::New<Game::Map::DailyRewardSlot>();
        Ref<GameObject> slotObject = Make("Slot " + std::to_string(i), host);
        slot->Animator = AnimatorWith(slotObject, "Map/CalendarSlotStates");
        slot->AmountLabel = Make("Amount", slotObject)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        slot->DayLabel = Make("Day", slotObject)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        slot->IdleState = System::String::New("SlotIdle");
        slot->FilledState = System::String::New("SlotFilled");
        slot->FillState = System::String::New("SlotFill");
        (*popup->Slots)[i] = slot;
    }
    host->SetActive(true);
    Frame();

    StepFrames steps;
    steps.Add("reveal", [&] { return log.Count(Game::Map::DailyRewardPopup::kRevealLogText) > 0; });
    steps.Add("open", [&] { return log.Count(Game::Map::DailyRewardPopup::kOpenLogText) > 0; });
    steps.Add("filling", [&] { return InState((*popup->Slots)[1]->Animator, "SlotFill"); });
    steps.Add("granted", [&] { return !rewards.shown.empty(); });
    steps.Add("filled", [&] { return !rewards.shown.empty() && InState((*popup->Slots)[1]->Animator, "SlotFilled"); });
    PlayFromNow(R"({"events": [
        {"time": 0.2, "type": "key", "code": 256, "pressed": true},
        {"time": 0.3, "type": "key", "code": 256, "pressed": false},
        {"time": 0.5, "type": "key", "code": 303, "pressed": true},
        {"time": 0.6, "type": "key", "code": 256, "pressed": true},
        {"time": 0.7, "type": "key", "code": 256, "pressed": false},
        {"time": 0.9, "type": "key", "code": 303, "pressed": false}]})");
    ASSERT_TRUE(FramesUntilSeen(steps)) << steps.Describe();
    ASSERT_TRUE(FramesUntilTime(1.0));

    // Keypad 0 alone (frame 7) reveals nothing; with Right Shift held it goes down in
    // frame 19 (0.6 s), which logs the reveal, and the free screen opens in the next. The
    // newest of the two filled days plays its fill, and its reward follows.
    EXPECT_EQ(19, steps.FrameOf("reveal")) << steps.Describe();
    EXPECT_EQ(20, steps.FrameOf("open")) << steps.Describe();
    EXPECT_LT(steps.FrameOf("open"), steps.FrameOf("filling")) << steps.Describe();
    EXPECT_LT(steps.FrameOf("filling"), steps.FrameOf("granted")) << steps.Describe();
    EXPECT_LE(steps.FrameOf("granted"), steps.FrameOf("filled")) << steps.Describe();
    EXPECT_EQ(1, log.Count(Game::Map::DailyRewardPopup::kRevealLogText));
    EXPECT_EQ(1, log.Count(Game::Map::DailyRewardPopup::kOpenLogText));
    ASSERT_EQ(1u, rewards.shown.size());
    EXPECT_FALSE(rewards.shown[0].pack);
    EXPECT_EQ(100, rewards.shown[0].amount) << "the bundle's second day";
    EXPECT_TRUE(InState((*popup->Slots)[0]->Animator, "SlotFilled"));
    EXPECT_TRUE(InState((*popup->Slots)[2]->Animator, "SlotIdle"));
    EXPECT_FALSE(context->HudGroup->activeSelf()) << "the HUD waits for the calendar to close";
    popup->Close();
    EXPECT_TRUE(context->HudGroup->activeSelf());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
    Game::Figures::PlayerData::ResetStatics();
}
#endif
} // namespace
