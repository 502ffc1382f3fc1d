// The daily reward calendar driven frame by frame with its animators' states: the filled
// count of each case, the newest slot's fill and its grant (an amount or a figure pack),
// the show button greyed only while a slot fills, the glow's fades, the placeholder past
// the configuration, the HUD hidden and restored (or left to another screen), the wait
// for a free screen, the completion marker, and the development operations on the
// override, among them the replay key.

#include "Game/Map/DailyReward/DailyRewardPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/DailyRewardConfig.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/TestDailyMissionEvents.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::DailyRewardPopup;
using Game::Map::DailyRewardSlot;
using ScriptRuntime::Ref;

// Three different names, so the last state played on a slot's animator tells which way the reveal
// treated it: left idle, shown filled at once, or playing its fill.
constexpr const char* kSlotIdle = "SlotIdle";
constexpr const char* kSlotFilled = "SlotFilled";
constexpr const char* kSlotFill = "SlotFill";
// 86400. The creation times in these tests are built from it, so one whole kDay lands on the same
// time of the next or previous day.
constexpr int64_t kDay = 24 * 60 * 60;

// Counts how often an event reaches it. It is a script object with a registered method because a
// map event's handler is built from such an object and a member function; the registration stands
// at the end of the file.
class CalendarListener : public ScriptRuntime::Object
{
public:
    void Count() { ++count; }
    int count = 0;
};

// Builds a map scene in which nothing holds the screen, so a reveal starts unless a test sets up a
// reason to wait. Tests steer it by changing the progress and configuration doubles, by putting an
// animator at a chosen state and time, and by stepping the loop; they then read the recorded plays
// and rewards.
class DailyRewardPopupTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Statics outlive a single test, so they are cleared before the scene is made as well as
        // in TearDown; a leftover instance would otherwise be found by the new scene.
        DailyRewardPopup::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Map::MapPopupGate::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Keeps the time step of every manual animator update, which lets the start-up test check
        // that there was one update, of zero seconds.
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)",
                                                         [this](ScriptRuntime::Object*, float delta) { m_AnimatorUpdates.push_back(delta); });
        // The two key queries answer from the fixture's flags. A flag stays on until the test
        // clears it, so a "key down" here lasts for as many frames as the flag does, not for one.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyInt(NuvroEngine.KeyCode)", [this](int32_t key) { return key == 303 && m_ShiftHeld; }).Static();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyDownInt(NuvroEngine.KeyCode)", [this](int32_t key) { return key == 256 && m_KeypadDown; }).Static();

        m_Config = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::DailyRewardConfig>();
        // The amounts all differ, so the amount in a recorded reward identifies its entry: 20 can
        // only be the second. A newly created configuration must already hold five entries, since
        // they are filled in here and not allocated.
        const int32_t amounts[] = {10, 20, 30, 40, 1};
        for (int32_t i = 0; i < 5; ++i)
            (*m_Config->Entries)[i]->Amount = amounts[i];
        (*m_Config->Entries)[4]->Kind = 1;
        // The calendar is never handed the configuration; it gets to it through the tuning double.
        m_Tuning.dailyRewards = m_Config;

        MakeMapScene();
    }
    void TearDown() override
    {
        // The fixture lets go of its own references before the objects are destroyed.
        m_Popup = nullptr;
        m_Hub = nullptr;
        m_Context = nullptr;
        // The manager is destroyed while Instance() can still hand it out, before its statics are
        // reset. It may be missing, hence the null check.
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        Game::Core::PersistentAppManager::ResetStatics();
        m_MapHud = nullptr;
        // Cleared first, so that the tuning never refers to a destroyed configuration.
        m_Tuning.dailyRewards = nullptr;
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the configuration may
        // not have been created yet.
        if (m_Config != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Config.Get(), true);
        m_Config = nullptr;
        DailyRewardPopup::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        MapSceneTest::TearDown();
        // The fakes go last: calls made while the base class takes the scene down still find them,
        // and their lambdas use this fixture.
        m_Fakes.reset();
    }
    void MakeMapScene()
    {
        m_Context = MakeContext();
        m_Context->HudGroup = Make("HUD Group");
        m_Context->InterfaceObjectA = Make("Interface A");
        m_Context->InterfaceObjectB = Make("Interface B");
        // The hub is made inactive and activated once its animator is set, so code that runs on
        // activation finds the field filled.
        m_Hub = MakeInactiveHub();
        m_Hub->PanelAnimator = AnimatorIn(Game::Map::GameEvents::kPanelOpenState, 1.0f);
        m_Hub->gameObject()->SetActive(true);
        m_MapHud = Make("Map HUD")->AddComponent<Game::Map::MapHud>();
        m_MapHud->panelObject = Make("HUD Panel");
        // An active panel would hold back every reveal, so the scene starts with it hidden.
        m_MapHud->panelObject->SetActive(false);
    }
    Ref<Sprite2DToolkit::UIItemComponent> MakeButton(const std::string& name, Ref<NuvroEngine::GameObject> parent = nullptr)
    {
        return Make(name, parent)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    // The calendar with its slots, started and closed.
    Ref<DailyRewardPopup> MakePopup(int32_t slotCount = 5)
    {
        Ref<NuvroEngine::GameObject> host = Make("Calendar");
        // Inactive while the fields are filled in; the calendar's start-up code must not run
        // before its animator, buttons and slots are there.
        host->SetActive(false);
        m_Popup = host->AddComponent<DailyRewardPopup>();
        m_Popup->PanelAnimator = AnimatorIn(DailyRewardPopup::kClosedState, 1.0f);
        // The two glow sprites are just placed under the glow root. The fixture leaves GlowSprites
        // alone, and the calendar collects them itself during start-up; the show button's sprite
        // is found the same way.
        Ref<NuvroEngine::GameObject> glow = Make("Glow", host);
        for (const char* name : {"Glow A", "Glow B"})
            Make(name, glow)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->GlowRoot = glow->transform();
        m_Popup->ShowButton = MakeButton("Show Button", host);
        Make("Show Sprite", m_Popup->ShowButton->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->CloseButtonA = MakeButton("Close A", host);
        m_Popup->CloseButtonB = MakeButton("Close B", host);
        m_Popup->Slots = ScriptRuntime::NewArray<Ref<DailyRewardSlot>>(slotCount);
        for (int32_t i = 0; i < slotCount; ++i)
        {
            Ref<DailyRewardSlot> slot = ScriptRuntime::New<DailyRewardSlot>();
            slot->Animator = AnimatorIn(kSlotIdle, 1.0f);
            slot->AmountLabel = Make("Amount", host)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
            slot->DayLabel = Make("Day", host)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
            slot->IdleState = System::String::New(kSlotIdle);
            slot->FilledState = System::String::New(kSlotFilled);
            slot->FillState = System::String::New(kSlotFill);
            (*m_Popup->Slots)[i] = slot;
        }
        host->SetActive(true);
        // One frame completes the start-up, so callers receive a calendar that is already closed
        // and has its sprites collected.
        m_Loop.Frame(0.1);
        return m_Popup;
    }
    Ref<DailyRewardSlot> Slot(int32_t i) { return (*m_Popup->Slots)[i]; }
    // The state last played on a slot's animator.
    std::string SlotState(int32_t i)
    {
        const auto& plays = PlaysOf(Slot(i)->Animator);
        // An animator with no plays gives an empty string, so waiting for a named state simply
        // goes on instead of reading past an empty list.
        return plays.empty() ? std::string() : plays.back().stateName;
    }
    std::string LastPanelPlay()
    {
        const auto& plays = PlaysOf(m_Popup->PanelAnimator);
        return plays.empty() ? std::string() : plays.back().stateName;
    }
    // Frames until the panel's open state has been played.
    void FramesUntilOpen() { ASSERT_TRUE(m_Loop.FramesUntil([&] { return LastPanelPlay() == DailyRewardPopup::kOpenState; }, 10)); }
    Sprite2D::Color ShowButtonColor() { return m_Popup->ShowButtonSprite->Sprite().GetColor(); }
    // Runs a granting reveal to its end: the panel's open state ends, then the slot's fill.
    void FinishFill(int32_t slot)
    {
        // The fill waits for the panel's open state to end, so the state is put at its end,
        // normalized time 1. The slot's own fill state is ended the same way below.
        m_Animators->SetCurrent(m_Popup->PanelAnimator.Get(), DailyRewardPopup::kOpenState, 1.0f);
        // A failed ASSERT returns from this helper alone; the calling test still runs its
        // remaining checks.
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return SlotState(slot) == kSlotFill; }, 10));
        m_Animators->SetCurrent(Slot(slot)->Animator.Get(), kSlotFill, 1.0f);
        // FillingSlot is cleared no earlier than the grant, which comes half a second after the
        // fill. Callers can therefore check the recorded rewards as soon as this returns.
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return m_Popup->FillingSlot == nullptr; }, 20));
    }

    // Held by pointer so that its lifetime can be set by hand: created after the base class's
    // SetUp and released after its TearDown.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Map::TestMapPlayerProgress m_Progress;
    Game::Map::TestMapTuning m_Tuning;
    Game::Missions::TestRewardPopups m_Rewards;
    Game::Missions::TestDailyMissionManager m_Missions;
    Ref<Game::Core::DailyRewardConfig> m_Config;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<Game::Map::MapHud> m_MapHud;
    Ref<DailyRewardPopup> m_Popup;
    std::vector<float> m_AnimatorUpdates;
    bool m_ShiftHeld = false;
    bool m_KeypadDown = false;
};

TEST_F(DailyRewardPopupTest, StartClosesThePanelAtOnceAndHidesTheGlow)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    EXPECT_EQ(popup.Get(), DailyRewardPopup::Instance().Get());
    EXPECT_EQ(DailyRewardPopup::kClosedState, LastPanelPlay());
    // Played at normalized time 1, the closing animation is already at its end, so the panel is
    // shut without being seen to close. The single update of zero seconds checked next applies
    // that pose at once.
    EXPECT_EQ(1.0f, PlaysOf(popup->PanelAnimator).back().normalizedTime);
    EXPECT_EQ(std::vector<float>{0.0f}, m_AnimatorUpdates);
    ASSERT_EQ(2, popup->GlowSprites->Length());
    EXPECT_EQ(0.0f, (*popup->GlowSprites)[0]->Sprite().Alpha());
    ASSERT_NE(nullptr, popup->ShowButtonSprite.Get());
    // Destroying the object must also clear the static instance, or later callers would be given a
    // dead calendar.
    NuvroEngine::Object::DestroyImmediate(popup->gameObject().Get());
    EXPECT_EQ(nullptr, DailyRewardPopup::Instance().Get());
}

TEST_F(DailyRewardPopupTest, TheFilledCountFollowsTheOverrideAndTheCompletedSets)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    struct Case
    {
        int32_t completed;
        bool grant;
        bool hasLast;
        int64_t lastCreated;
        int32_t expected;
    };
    // 5000 seconds into day 400. Taking off 4000 leaves second 1000 of the same day; taking off
    // kDay gives the same time on day 399. The two rows with a last set thus differ just in the
    // day.
    const int64_t today = 400 * kDay + 5000;
    // Seven sets are one full cycle of five plus two, so 2 with or without a grant. Ten leave no
    // remainder: five with a grant or a last set made today, otherwise none. Zero sets also leave
    // no remainder and show none.
    const Case cases[] = {
        {7, true, false, 0, 2},           {7, false, false, 0, 2},         {10, true, false, 0, 5},
        {10, false, true, today - 4000, 5}, {10, false, true, today - kDay, 0}, {10, false, false, 0, 0},
        {0, false, false, 0, 0},
    };
    m_Progress.currentCreated = today;
    for (const Case& c : cases)
    {
        m_Progress.completedSets = c.completed;
        m_Progress.hasLastCompleted = c.hasLast;
        m_Progress.lastCompletedCreated = c.lastCreated;
        EXPECT_EQ(c.expected, popup->FilledCount(c.grant)) << c.completed << " " << c.grant << " " << c.lastCreated;
    }
    // With no current set a last set of any day matches nothing.
    m_Progress.completedSets = 10;
    m_Progress.hasLastCompleted = true;
    m_Progress.lastCompletedCreated = today - 4000;
    // The other values are those of the row that expects five, so the missing current set alone
    // brings the count down to zero.
    m_Progress.hasCurrent = false;
    EXPECT_EQ(0, popup->FilledCount(false));
    m_Progress.hasCurrent = true;
    // Ten sets with a last set made today would give five again, so a result of 3 shows that the
    // override is taken before the progress is looked at.
    popup->SetTestDayOverride(true);
    popup->SetTestDayCount(3);
    EXPECT_EQ(3, popup->FilledCount(false));
}

TEST_F(DailyRewardPopupTest, SevenSetsWithTheGrantFillTwoAndGrantTheSecondEntry)
{
    // 7 leaves 2 after a full cycle of five: slot 0 is shown filled, slot 1 is the newest, and its
    // entry, index 1, holds the amount 20.
    m_Progress.completedSets = 7;
    Ref<DailyRewardPopup> popup = MakePopup();
    popup->Show(false, true);
    // Checked before a frame has run: Show hides the HUD itself, ahead of the reveal's wait for a
    // free screen.
    EXPECT_FALSE(m_Context->HudGroup->activeSelf()) << "the map's HUD goes first";
    EXPECT_FALSE(m_Context->InterfaceObjectA->activeSelf());
    EXPECT_TRUE(m_Hub->GetTag());
    EXPECT_TRUE(m_MapHud->WidgetDimmed);
    EXPECT_FALSE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    FramesUntilOpen();
    // Stops the panel partway through opening, so the slots can be looked at after their states
    // are set but before the fill may start.
    m_Animators->SetCurrent(popup->PanelAnimator.Get(), DailyRewardPopup::kOpenState, 0.2f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(kSlotFilled, SlotState(0));
    EXPECT_EQ(kSlotIdle, SlotState(1)) << "the newest slot waits for its fill";
    EXPECT_EQ(kSlotIdle, SlotState(2));
    EXPECT_FALSE(popup->ShowButton->enabled());
    // Greying halves the colour and leaves alpha at 1, so the button looks disabled but not
    // transparent.
    EXPECT_EQ(0.5f, ShowButtonColor().r);
    EXPECT_EQ(1.0f, ShowButtonColor().a);
    EXPECT_EQ("20", Slot(1)->AmountLabel->Text().Text());
    // Day labels count from one, slots from zero.
    EXPECT_EQ("Day 2", Slot(1)->DayLabel->Text().Text());

    m_Loop.Frame(0.1);
    EXPECT_NE(kSlotFill, SlotState(1)) << "the fill waits for the panel's open state to end";
    FinishFill(1);
    ASSERT_EQ(1u, m_Rewards.shown.size());
    EXPECT_FALSE(m_Rewards.shown[0].pack);
    EXPECT_EQ(0, m_Rewards.shown[0].kindOrVariant);
    EXPECT_EQ(1, m_Rewards.shown[0].count);
    EXPECT_EQ(20, m_Rewards.shown[0].amount);
    // An amount reward reports no achievement progress; a pack does, as the pack test shows.
    EXPECT_TRUE(m_Rewards.progress.empty());
    EXPECT_TRUE(popup->ShowButton->enabled());
    EXPECT_EQ(1.0f, ShowButtonColor().r);
}

TEST_F(DailyRewardPopupTest, AFullCycleWithoutTheGrantShowsFiveOrNoneAndGrantsNothing)
{
    m_Progress.completedSets = 10;
    // Seconds 100 and 50 of day 90: the current and the last completed set share a day, so a full
    // cycle still shows five without a grant.
    m_Progress.currentCreated = 90 * kDay + 100;
    m_Progress.hasLastCompleted = true;
    m_Progress.lastCompletedCreated = 90 * kDay + 50;
    Ref<DailyRewardPopup> popup = MakePopup();
    popup->Show(true, false);
    EXPECT_TRUE(m_Context->HudGroup->activeSelf()) << "another screen keeps the HUD";
    FramesUntilOpen();
    m_Loop.Frame(0.1);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(kSlotFilled, SlotState(i)) << i;
    EXPECT_TRUE(popup->ShowButton->enabled());

    // Without a last completed set, the same ten sets count as none. Reopen must work the count
    // out again, and the five filled slots go back to idle.
    m_Progress.hasLastCompleted = false;
    m_Animators->SetCurrent(popup->PanelAnimator.Get(), DailyRewardPopup::kOpenState, 1.0f);
    popup->Reopen();
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return SlotState(4) == kSlotIdle && SlotState(0) == kSlotIdle; }, 10));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(kSlotIdle, SlotState(i)) << i;
    // Five frames of 0.1 s cover the half second a grant would wait, so a late reward would have
    // been recorded by now.
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(m_Rewards.shown.empty());

    popup->Close();
    EXPECT_EQ(DailyRewardPopup::kClosedState, LastPanelPlay());
    EXPECT_TRUE(m_Context->HudGroup->activeSelf());
    EXPECT_FALSE(m_Hub->GetTag()) << "the HUD was never taken, so it is not given back";
    EXPECT_FALSE(m_MapHud->WidgetDimmed);
}

TEST_F(DailyRewardPopupTest, APackEntryGrantsAPackWithTheAchievementsProgressAndCloseRestoresTheHud)
{
    // Four sets make slot 3 the newest, which is the last one that still has an entry in the
    // shortened configuration below.
    m_Progress.completedSets = 4;
    Ref<DailyRewardPopup> popup = MakePopup();
    // Replaced after the calendar has started, so the reveal has to read the entries when it runs.
    // Four entries for five slots leave slot 4 without one, and it shows the placeholder.
    m_Config->Entries = ScriptRuntime::NewArray<Ref<Game::Core::DailyRewardEntry>>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*m_Config->Entries)[i] = ScriptRuntime::New<Game::Core::DailyRewardEntry>();
    (*m_Config->Entries)[3]->Kind = 2;
    (*m_Config->Entries)[3]->Amount = 7;
    popup->Show(false, true);
    FramesUntilOpen();
    m_Loop.Frame(0.1);
    EXPECT_EQ(DailyRewardPopup::kAmountPlaceholder, Slot(4)->AmountLabel->Text().Text()) << "a slot past the configuration";
    FinishFill(3);
    ASSERT_EQ(1u, m_Rewards.shown.size());
    EXPECT_TRUE(m_Rewards.shown[0].pack);
    EXPECT_EQ(0, m_Rewards.shown[0].kindOrVariant);
    ASSERT_EQ(1u, m_Rewards.progress.size());
    EXPECT_EQ(DailyRewardPopup::kAchievementId, m_Rewards.progress[0].id);
    EXPECT_EQ(0, m_Rewards.progress[0].step);
    EXPECT_EQ(0.0f, m_Rewards.progress[0].amount);

    // Puts the hub's panel in its closed state first, so the open state checked at the end comes
    // from the calendar handing the HUD back.
    m_Animators->SetCurrent(m_Hub->PanelAnimator.Get(), Game::Map::GameEvents::kPanelClosedState, 1.0f);
    // Clicks the button instead of calling Close, which also proves that the calendar connected
    // its handler.
    popup->CloseButtonA->Item().SimulateClick();
    EXPECT_EQ(DailyRewardPopup::kClosedState, LastPanelPlay());
    EXPECT_TRUE(m_Context->HudGroup->activeSelf());
    EXPECT_TRUE(m_Context->InterfaceObjectB->activeSelf());
    EXPECT_FALSE(m_Hub->GetTag());
    EXPECT_FALSE(m_MapHud->WidgetDimmed);
    EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    EXPECT_EQ(Game::Map::GameEvents::kPanelOpenState, PlaysOf(m_Hub->PanelAnimator).back().stateName);
}

TEST_F(DailyRewardPopupTest, TheGlowFadesInOnOpenAndOutLateOnClose)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    popup->Show(true, false);
    FramesUntilOpen();
    Sprite2D::Sprite& glow = (*popup->GlowSprites)[0]->Sprite();
    // Tweens move here just when the host is updated by hand; the frames run so far have not
    // advanced the fade. 0.08125 is half of the 0.1625 s fade, so a linear ease gives alpha 0.5.
    Tweening::TweenHost::Manager().Update(0.08125f, 0.08125f);
    EXPECT_NEAR(0.5f, glow.Alpha(), 1e-4f) << "linear";
    // 0.18125 s in total runs past the fade's end, and alpha stops at exactly 1.
    Tweening::TweenHost::Manager().Update(0.1f, 0.1f);
    EXPECT_EQ(1.0f, glow.Alpha());
    popup->Close();
    Tweening::TweenHost::Manager().Update(0.5f, 0.5f);
    EXPECT_EQ(1.0f, glow.Alpha()) << "the fade out waits 0.55 s";
    // The first 0.05 s uses up the rest of the 0.55 s delay and 0.1625 s covers the whole fade.
    // The sum ends right on the boundary, so the check allows for rounding.
    Tweening::TweenHost::Manager().Update(0.05f + 0.1625f, 0.05f + 0.1625f);
    EXPECT_NEAR(0.0f, glow.Alpha(), 1e-4f);
}

TEST_F(DailyRewardPopupTest, TheRevealWaitsWhileAnyConditionHoldsTheScreen)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    // It is not passed to the calendar; constructing it is enough to make it the transition
    // manager the reveal asks.
    Game::FrontEnd::TestTitleTransitionManager titles;
    struct Hold
    {
        const char* what;
        std::function<void(bool)> set;
    };
    // Each entry switches one condition on and off while the others stay free, so a failure names
    // the condition that was ignored. The hub's busy panel holds the screen near its end, at 0.95,
    // but not at 0.5, where releasing it leaves it.
    const Hold holds[] = {
        {"transition", [&](bool on) { titles.SetTransitioning(on); }},
        {"dialogue", [&](bool on) { Game::Map::MapPopupGate::SetDialogueShown(on); }},
        {"hub screen inactive", [&](bool on) { m_Hub->gameObject()->SetActive(!on); }},
        {"hub panel finishing", [&](bool on) { m_Animators->SetCurrent(m_Hub->PanelAnimator.Get(), Game::Map::GameEvents::kPanelBusyState, on ? 0.95f : 0.5f); }},
        {"HUD panel", [&](bool on) { m_MapHud->panelObject->SetActive(on); }},
        {"HUD bar", [&](bool on) { m_MapHud->BarsPopups = on; }},
        {"controller bar", [&](bool on) { Game::Map::MapPopupGate::SetControllerBarsPopups(on); }},
    };
    for (const Hold& hold : holds)
    {
        hold.set(true);
        // Plays add up over the loop, so each round compares with the count taken just before its
        // own Show.
        const size_t plays = PlaysOf(popup->PanelAnimator).size();
        popup->Show(true, false);
        for (int frame = 0; frame < 4; ++frame)
            m_Loop.Frame(0.1);
        EXPECT_EQ(plays, PlaysOf(popup->PanelAnimator).size()) << hold.what;
        hold.set(false);
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return PlaysOf(popup->PanelAnimator).size() > plays; }, 5)) << hold.what;
        // Lets this round's reveal settle, so that it adds no play after the next round has taken
        // its count.
        for (int frame = 0; frame < 3; ++frame)
            m_Loop.Frame(0.1);
    }
}

TEST_F(DailyRewardPopupTest, FinishedIsRaisedOnlyForTheCompletionMarker)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    Ref<CalendarListener> listener = ScriptRuntime::New<CalendarListener>();
    popup->add_Finished(Game::Map::MapEvent<>::Handler(listener.Get(), &CalendarListener::Count));
    // Another name and an empty one surround the real marker, so a count of 1 rules out both a
    // missed and an extra event.
    for (const char* marker : {"Other", DailyRewardPopup::kCompletionMarker, ""})
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(marker));
        popup->OnAnimationEvent(animationEvent);
    }
    EXPECT_EQ(1, listener->count);
    popup->remove_Finished(Game::Map::MapEvent<>::Handler(listener.Get(), &CalendarListener::Count));
}

// The debug day operations and the replay key exist only in builds with the development tools.
#if NUVRO_DEVELOPMENT_TOOLS
TEST_F(DailyRewardPopupTest, TheNextDayCyclesThroughTheEntriesAndTheReplayKeyGrantsAgain)
{
    Ref<DailyRewardPopup> popup = MakePopup();
    std::vector<int32_t> counts;
    // Six steps for five entries: the count passes through 1 to 5 and then returns to 0, where no
    // slot is filled.
    for (int i = 0; i < 6; ++i)
    {
        popup->DebugNextDay();
        counts.push_back(popup->GetTestDayCount());
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 0}), counts);
    EXPECT_TRUE(popup->GetTestDayOverride());
    popup->DebugResetDay();
    EXPECT_FALSE(popup->GetTestDayOverride());
    EXPECT_EQ(0, popup->GetTestDayCount());
    popup->Close();

    // Right Shift held and Keypad 0 pressed replays a granting run: the newest slot again.
    for (int frame = 0; frame < 10; ++frame)
        m_Loop.Frame(0.1);
    m_Rewards.shown.clear();
    // Three sets make slot 2 the newest, and its entry grants 30.
    m_Progress.completedSets = 3;
    m_KeypadDown = true;
    m_Loop.Frame(0.1);
    // A granting run would hide the HUD at once, so a HUD still shown means that no run began.
    EXPECT_TRUE(m_Context->HudGroup->activeSelf()) << "Keypad 0 alone does nothing";
    m_ShiftHeld = true;
    m_Loop.Frame(0.1);
    // Released after one frame; while the flag is on, the fake reports a new press every frame and
    // would ask for another replay.
    m_KeypadDown = false;
    EXPECT_FALSE(m_Context->HudGroup->activeSelf());
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !m_Rewards.shown.empty(); }, 30));
    ASSERT_EQ(1u, m_Rewards.shown.size());
    EXPECT_EQ(30, m_Rewards.shown[0].amount);
}
#endif
} // namespace

// Stands outside the unnamed namespace, whose names remain visible in the rest of this file, and
// after the class, whose full definition it needs.
NUVRO_SCRIPT_CLASS(CalendarListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "CalendarListener")
{
    c.Method("Count", &CalendarListener::Count);
}
