// The battle accessory tray over six slot buttons: taps choose and deselect (and announce
// the choice), holds of scaled game time show the info pop-up instead, the closable switch,
// the tower's forbidden accessories and the hint, empty buttons, the panel's place by
// screen shape, and the slide and wiggle tweens.

#include "Game/Collection/BattleAccessoryTray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Collection/AccessoryTestSupport.h"
#include "Game/Collection/BattleItemChanged.h"
#include "Game/Collection/TowerBattleRules.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;

// Records chosen ids in order and counts openings. Some tests also pass an instance as the current
// tower or as an event argument, where any script object will do.
class ChosenItems : public ScriptRuntime::Object
{
public:
    void OnChanged(Ref<BattleItemChanged> message) { m_Ids.push_back(message->ItemId()); }
    void OnOpened() { ++m_Opened; }
    std::vector<int32_t> m_Ids;
    int m_Opened = 0;
};

class BattleAccessoryTrayTest : public AccessoryScreenTest
{
protected:
    static constexpr int32_t kSlots = 6;
    // One frame at 60 per second, so 30 frames make the half second of a long press.
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Battle.dll");
        m_MoreImages.push_back("Game.Online.dll");
        AccessoryScreenTest::SetUp();
        // The fakes read the members at each call, so a test can change the screen size before it
        // builds a tray.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return m_Width; }).Static();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_Height; }).Static();
        // The hold tests count their frames against this duration.
        m_Settings->m_LongPressSeconds = 0.5f;
        TowerBattleRules::ResetStatics();
        m_Setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        // The tray reads and writes this same set-up object, so tests can check the choice on it
        // directly.
        Game::Online::PvpBattleScreen::SetSetup(m_Setup);
        m_Chosen = ScriptRuntime::New<ChosenItems>();
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<BattleItemChanged>(Game::Core::GameAction<BattleItemChanged>(m_Chosen, &ChosenItems::OnChanged));
    }
    void TearDown() override
    {
        // The time scale and the static registrations outlive a fixture, so they are put back here
        // for the next test.
        NuvroEngine::Time::set_timeScale(1.0f);
        Game::Core::TypeKeyedRegistry::Instance()->TryRemove<BattleItemChanged>(Game::Core::GameAction<BattleItemChanged>(m_Chosen, &ChosenItems::OnChanged));
        Game::Online::PvpBattleScreen::SetSetup(nullptr);
        Game::Online::PvpBattleScreen::ResetStatics();
        TowerBattleRules::ResetStatics();
        m_Chosen = nullptr;
        m_Setup = nullptr;
        AccessoryScreenTest::TearDown();
    }
    // Builds the tray and runs its set-up.
    void MakeTray()
    {
        // Added inactive so that Start does not run before the fields below are filled in.
        m_Tray = &AddInactiveWidget<BattleAccessoryTray>("tray");
        BattleAccessoryTray& tray = *m_Tray;
        tray.m_Panel = MakeObject("panel");
        tray.m_SlidingRoot = MakeObject("sliding root");
        tray.m_CloseAnchor = MakeObject("close anchor")->transform();
        // With the camera at x 0 this gives a closed position of 80.
        tray.m_CloseAnchor->set_localPosition(NuvroEngine::Vector3{-80.0f, 0.0f, 0.0f});
        tray.m_Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(1);
        (*tray.m_Sprites)[0] = Sprite("tray sprite");
        tray.m_SelectedMarker = Sprite("selected");
        tray.m_HiddenWhileOpen = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(1);
        (*tray.m_HiddenWhileOpen)[0] = MakeObject("hidden while open");
        tray.m_Slots = ScriptRuntime::NewArray<Ref<AccessorySlotButton>>(kSlots);
        for (int32_t i = 0; i < kSlots; ++i)
        {
            Ref<NuvroEngine::GameObject> object = MakeObject("slot");
            object->transform()->set_position(NuvroEngine::Vector3{10.0f * static_cast<float>(i), 5.0f, 0.0f});
            Ref<AccessorySlotButton> slot = object->AddComponent<AccessorySlotButton>();
            slot->m_Button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
            // Touch areas are 50 wide and start every 100, so neighbours never overlap. They are
            // separate from the world positions above, which only place the pop-up.
            slot->m_Button->Item().SetHitRect(Sprite2D::Rect{100.0f * static_cast<float>(i), 0.0f, 50.0f, 50.0f});
            slot->m_Icon = Sprite("slot icon");
            slot->m_Frame = Sprite("slot frame");
            (*tray.m_Slots)[i] = slot;
        }
        Ref<NuvroEngine::GameObject> info = MakeObject("info");
        tray.m_InfoPopup = info->AddComponent<ItemInfoText>();
        tray.m_InfoPopup->m_NameText = Text("info name");
        tray.m_InfoPopup->m_DescriptionText = Text("info description");
        Ref<NuvroEngine::GameObject> trayButton = MakeObject("tray button");
        tray.m_TrayButton = trayButton->AddComponent<Sprite2DToolkit::UIItemComponent>();
        trayButton->AddComponent<Sprite2DToolkit::SpriteComponent>();
        tray.m_InfoCloseButton = MakeObject("info close")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        tray.m_Hint = MakeObject("hint");
        tray.m_PanelPosition = NuvroEngine::Vector3{1.0f, 0.0f, 0.0f};
        tray.m_PanelPositionTall = NuvroEngine::Vector3{2.0f, 0.0f, 0.0f};
        Activate();
        // Start waits for two frame ends before it fills the slots; four frames take it past both.
        for (int i = 0; i < 4; ++i)
            m_Loop.Frame(kFrame);
    }
    AccessorySlotButton& Slot(int32_t index) { return *(*m_Tray->m_Slots)[index].Get(); }
    void Press(int32_t index) { Touch(index, Sprite2D::TouchPhase::kBegan); }
    void Lift(int32_t index) { Touch(index, Sprite2D::TouchPhase::kEnded); }
    void Touch(int32_t index, Sprite2D::TouchPhase phase)
    {
        Sprite2D::TouchInfo touch;
        // Ten units inside the slot's touch area: index 2 gives x 210, within 200 to 250.
        touch.position = Sprite2D::Vector2{100.0f * static_cast<float>(index) + 10.0f, 10.0f};
        touch.phase = phase;
        Sprite2DToolkit::Sprite2DHost::UI().ProcessTouch(touch);
    }
    // One frame between press and release is far below the long-press time, so the slot reports a
    // tap.
    void Tap(int32_t index)
    {
        Press(index);
        m_Loop.Frame(kFrame);
        Lift(index);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kFrame);
    }
    bool InfoShown() const { return m_Tray->m_InfoPopup->gameObject()->activeSelf(); }

    int32_t m_Width = 1334;
    int32_t m_Height = 750;
    BattleAccessoryTray* m_Tray = nullptr;
    Ref<Game::Battle::BattleSetup> m_Setup;
    Ref<ChosenItems> m_Chosen;
};

TEST_F(BattleAccessoryTrayTest, ATapChoosesAndASecondTapOnTheChosenOrAnEmptyButtonDeselects)
{
    // The second list is the equip order, which decides the slots: 3 goes to slot 0 and 1 to slot
    // 1.
    OwnAndEquip({1, 2, 3}, {3, 1});
    MakeTray();
    EXPECT_EQ(3, Slot(0).Item()->Id);
    EXPECT_EQ(1, Slot(1).Item()->Id);
    Tap(1);
    EXPECT_EQ(1, m_Setup->m_FirstAccessory);
    EXPECT_EQ(1, m_Tray->m_Selected->Id);
    EXPECT_TRUE(m_Tray->m_SelectedMarker->gameObject()->activeSelf());
    EXPECT_EQ("acc1", SpriteName(m_Tray->m_SelectedMarker));
    Tap(1);
    EXPECT_EQ(-1, m_Setup->m_FirstAccessory);
    EXPECT_EQ(nullptr, m_Tray->m_Selected);
    EXPECT_FALSE(m_Tray->m_SelectedMarker->gameObject()->activeSelf());
    // Chooses again first, because the tap on empty slot 4 can only show a deselection if
    // something is selected.
    Tap(0);
    Tap(4);
    EXPECT_EQ((std::vector<int32_t>{1, -1, 3, -1}), m_Chosen->m_Ids) << "an empty button deselects";
}

TEST_F(BattleAccessoryTrayTest, AHoldOfHalfASecondOfGameTimeShowsTheInfoAndChoosesNothing)
{
    OwnAndEquip({2}, {2});
    MakeTray();
    Press(0);
    // 25 frames are about 0.42 s.
    Frames(25);
    EXPECT_FALSE(InfoShown()) << "not yet half a second";
    // 35 frames in all are about 0.58 s, past the limit while the finger is still down.
    Frames(10);
    EXPECT_TRUE(InfoShown());
    EXPECT_EQ("Accessory 2", TextOf(m_Tray->m_InfoPopup->m_NameText));
    EXPECT_FLOAT_EQ(-200.0f, m_Tray->m_InfoPopup->transform()->localPosition().z);
    // The release after a hold must not count as a tap, or accessory 2 would be chosen now.
    Lift(0);
    EXPECT_EQ(nullptr, m_Tray->m_Selected);
    EXPECT_TRUE(m_Chosen->m_Ids.empty());
    m_Tray->m_InfoCloseButton->Item().SimulateClick();
    EXPECT_FALSE(InfoShown());

    // At half speed 35 frames add only about 0.29 s of game time; with 30 more the total is about
    // 0.54 s.
    NuvroEngine::Time::set_timeScale(0.5f);
    Press(0);
    Frames(35);
    EXPECT_FALSE(InfoShown()) << "at half speed the hold takes twice as long";
    Frames(30);
    EXPECT_TRUE(InfoShown());
    Lift(0);
}

TEST_F(BattleAccessoryTrayTest, WithoutClosableTheTrayStaysOpenAndTheChoiceStays)
{
    OwnAndEquip({1, 2}, {1, 2});
    MakeTray();
    m_Tray->SetClosable(false);
    // Opening is allowed even when closing is not.
    m_Tray->m_TrayButton->Item().SimulateClick();
    EXPECT_TRUE(m_Tray->m_IsOpen);
    Tap(0);
    EXPECT_TRUE(m_Tray->m_IsOpen) << "a tap closes only a closable tray";
    // On a closable tray this second tap would clear the selection.
    Tap(0);
    EXPECT_EQ(1, m_Tray->m_Selected->Id) << "the chosen one is not deselected";
    m_Tray->m_TrayButton->Item().SimulateClick();
    EXPECT_TRUE(m_Tray->m_IsOpen);
    // Returns at once for a tray that may not close, so the selection is still there.
    m_Tray->ClearSelection();
    EXPECT_EQ(1, m_Tray->m_Selected->Id);
}

TEST_F(BattleAccessoryTrayTest, ATowerThatForbidsAnEquippedAccessoryGreysItsButtonAndTheHintFollows)
{
    OwnAndEquip({1, 2, 3}, {1, 2});
    // Marks the set-up as a tower battle; without it Start ignores the forbidden list.
    m_Setup->m_Kind = 1;
    TowerBattleRules::SetCurrentTower(ScriptRuntime::New<ChosenItems>(), true);
    TowerBattleRules::ForbiddenAccessories()->Add(2);
    // Id 3 is owned but not equipped, so it matches no slot and must do no harm.
    TowerBattleRules::ForbiddenAccessories()->Add(3);
    MakeTray();
    EXPECT_TRUE(m_Tray->m_Restricted);
    EXPECT_FALSE(Slot(1).Enabled());
    EXPECT_FALSE(Slot(1).m_Button->Item().Enabled());
    // The icon takes the 0.5 grey of a disabled slot, while an empty slot's icon would be fully
    // clear.
    EXPECT_FLOAT_EQ(0.5f, Slot(1).m_Icon->Sprite().GetColor().r);
    EXPECT_TRUE(Slot(0).Enabled());
    EXPECT_TRUE(m_Tray->m_HasChoice);
    EXPECT_TRUE(m_Tray->m_Hint->activeSelf());
    Tap(1);
    EXPECT_TRUE(m_Chosen->m_Ids.empty()) << "untouchable";
}

// Both slots still hold items, but neither is enabled, so Start finds no choice. The four empty
// slots do not count as one.
TEST_F(BattleAccessoryTrayTest, AllForbiddenLeavesNoChoiceAndHidesTheHint)
{
    OwnAndEquip({1, 2}, {1, 2});
    m_Setup->m_Kind = 1;
    TowerBattleRules::SetCurrentTower(ScriptRuntime::New<ChosenItems>(), true);
    TowerBattleRules::ForbiddenAccessories()->Add(1);
    TowerBattleRules::ForbiddenAccessories()->Add(2);
    MakeTray();
    EXPECT_FALSE(m_Tray->m_HasChoice);
    EXPECT_FALSE(m_Tray->m_Hint->activeSelf());
}

// The tower and its list are set as before, but m_Kind is left alone, and that alone must keep
// slot 0 enabled.
TEST_F(BattleAccessoryTrayTest, ForbiddenIdsOutsideATowerBattleChangeNothing)
{
    OwnAndEquip({1}, {1});
    TowerBattleRules::SetCurrentTower(ScriptRuntime::New<ChosenItems>(), true);
    TowerBattleRules::ForbiddenAccessories()->Add(1);
    MakeTray();
    EXPECT_FALSE(m_Tray->m_Restricted);
    EXPECT_TRUE(Slot(0).Enabled());
}

TEST_F(BattleAccessoryTrayTest, EmptyButtonsShowAGreyFrameAndAnInvisibleIconAndStayTappable)
{
    OwnAndEquip({1, 2}, {1, 2});
    MakeTray();
    // The first two slots hold accessories, so the empty ones start at index 2.
    for (int32_t i = 2; i < kSlots; ++i)
    {
        EXPECT_EQ(nullptr, Slot(i).Item()) << i;
        EXPECT_FLOAT_EQ(0.5f, Slot(i).m_Frame->Sprite().GetColor().r) << i;
        EXPECT_FLOAT_EQ(0.0f, Slot(i).m_Icon->Sprite().GetColor().a) << i;
        EXPECT_TRUE(Slot(i).m_Button->Item().Enabled()) << i;
    }
}

TEST_F(BattleAccessoryTrayTest, ThePanelTakesTheTallPlaceOnlyOnTallScreens)
{
    struct Case
    {
        int32_t width, height;
        float x;
    };
    // Height over width is 0.75, 1.333 and 1.779. The middle case is upright yet stays below 1.34,
    // so it checks the limit and not just the orientation.
    const Case cases[] = {{1024, 768, 1.0f}, {768, 1024, 1.0f}, {750, 1334, 2.0f}};
    OwnAndEquip({1}, {1});
    for (const Case& c : cases)
    {
        m_Width = c.width;
        m_Height = c.height;
        // The panel is placed only once, in Start, so each screen size needs a new tray.
        MakeTray();
        EXPECT_FLOAT_EQ(c.x, m_Tray->m_Panel->transform()->localPosition().x) << c.width << " x " << c.height;
    }
}

TEST_F(BattleAccessoryTrayTest, OpeningSlidesInWithAnOvershootAndClosingGoesBackBesideTheCamera)
{
    OwnAndEquip({1}, {1});
    MakeTray();
    const Ref<NuvroEngine::Transform> root = m_Tray->m_SlidingRoot->transform();
    EXPECT_FLOAT_EQ(80.0f, root->position().x) << "closed: the camera's x less the anchor's local x";
    Ref<ChosenItems> listener = ScriptRuntime::New<ChosenItems>();
    m_Tray->add_Opened(BattleAccessoryTray::Handler(listener, &ChosenItems::OnOpened));
    m_Tray->Toggle();
    EXPECT_FALSE((*m_Tray->m_HiddenWhileOpen)[0]->activeSelf());
    EXPECT_FALSE(m_Tray->m_Hint->activeSelf());
    float furthest = 0.0f;
    // 35 steps of 0.01 s make 0.35 s, just past the slide's 0.33 s. Small steps are needed to
    // catch the overshoot in between.
    for (int i = 0; i < 35; ++i)
    {
        StepTweens(0.01f);
        furthest = std::min(furthest, root->localPosition().x);
    }
    EXPECT_LT(furthest, -31.5f) << "the out-back ease overshoots";
    EXPECT_FLOAT_EQ(-31.5f, root->localPosition().x);
    // Raised once, at the end of the slide.
    EXPECT_EQ(1, listener->m_Opened);
    m_Tray->Toggle();
    EXPECT_FALSE(m_Tray->m_IsOpen);
    // A little over the slide time, so the completion handler that shows the hidden objects has
    // run too.
    StepTweens(0.34f);
    EXPECT_FLOAT_EQ(80.0f, root->position().x);
    EXPECT_TRUE((*m_Tray->m_HiddenWhileOpen)[0]->activeSelf());
}

TEST_F(BattleAccessoryTrayTest, TheHintWigglesInLoopsOfAShakeAndAPause)
{
    OwnAndEquip({1}, {1});
    MakeTray();
    ASSERT_NE(nullptr, m_Tray->m_HintTween);
    const Ref<NuvroEngine::Transform> hint = m_Tray->m_Hint->transform();
    // 0.1 s falls inside the 0.25 s shake.
    StepTweens(0.1f);
    const float shaking = hint->localEulerAngles().z;
    EXPECT_NE(0.0f, shaking) << "about z only";
    EXPECT_NEAR(0.0f, hint->localEulerAngles().x, 0.01f);
    // Now at 0.3 s, where the shake is over and the 0.75 s pause has begun. The modulo brings the
    // angle into the range from 0 to 360 before it is compared.
    StepTweens(0.2f);
    EXPECT_NEAR(0.0f, std::fmod(hint->localEulerAngles().z + 360.0f, 360.0f), 0.01f) << "resting in the pause";
    // Now at 1.05 s, past the first round of one second, so only a looping tween is still playing.
    StepTweens(0.75f);
    EXPECT_TRUE(m_Tray->m_HintTween->IsPlaying()) << "looped";
    m_Tray->DisableAll();
    EXPECT_FALSE(m_Tray->m_Hint->activeSelf());
    EXPECT_FALSE(m_Tray->m_TrayButton->Item().Enabled());
    EXPECT_FALSE(m_Tray->Enabled());
    // The hint returns because m_HasChoice is still true from Start.
    m_Tray->EnableAll();
    EXPECT_TRUE(m_Tray->m_Hint->activeSelf());
    EXPECT_TRUE(m_Tray->Enabled());
}

TEST_F(BattleAccessoryTrayTest, EitherChangeOfTheVersusScreenClosesAClosableTrayAndATowerTrayHighlightsWhileOpen)
{
    OwnAndEquip({1}, {1});
    Ref<NuvroEngine::GameObject> screenObject = MakeObject("versus screen");
    screenObject->SetActive(false);
    Ref<Game::Online::PvpBattleScreen> screen = screenObject->AddComponent<Game::Online::PvpBattleScreen>();
    screen->Highlight = MakeObject("highlight");
    screen->Highlight->SetActive(false);
    // The object is inactive, so Awake is called by hand. The screen must exist before the tray is
    // made, because Start subscribes only to a screen it finds.
    screen->Awake();
    MakeTray();
    const struct
    {
        const char* what;
        bool tower;
        bool closable;
        bool withArgument;
    } cases[] = {
        {"the plain change", false, true, false},
        {"the change with its argument", false, true, true},
        {"a tower battle's tray", true, true, true},
        {"a tray that may not close", true, false, false},
    };
    for (const auto& c : cases)
    {
        // The tray only checks whether there is a current tower, and it does so when the opening
        // slide ends, so this has to be set before the toggle.
        TowerBattleRules::SetCurrentTower(c.tower ? ScriptRuntime::New<ChosenItems>() : nullptr, false);
        m_Tray->SetClosable(true);
        if (!m_Tray->m_IsOpen)
            m_Tray->Toggle();
        // Longer than the slide, so OnOpened has run and the highlight can be checked.
        StepTweens(0.4f);
        ASSERT_TRUE(m_Tray->m_IsOpen) << c.what;
        EXPECT_EQ(c.tower, screen->Highlight->activeSelf()) << c.what << ": the highlight once open";
        // Set only now, so that every case opens the tray the same way and differs in how it
        // reacts to the change.
        m_Tray->SetClosable(c.closable);
        if (c.withArgument)
            screen->ChangedWith.Invoke(ScriptRuntime::New<ChosenItems>());
        else
            screen->Changed.Invoke();
        EXPECT_EQ(!c.closable, m_Tray->m_IsOpen) << c.what;
        EXPECT_EQ(!c.closable && c.tower, screen->Highlight->activeSelf()) << c.what << ": closing hides the highlight";
    }
    // The tray was opened four times, but it subscribes in Start and not on opening, so the counts
    // stay at one.
    EXPECT_EQ(1u, screen->Changed.Count()) << "one handler each";
    EXPECT_EQ(1u, screen->ChangedWith.Count());
}

TEST_F(BattleAccessoryTrayTest, TheHintsShakeKeepsItsStrengthToItsEnd)
{
    OwnAndEquip({1}, {1});
    MakeTray();
    const Ref<NuvroEngine::Transform> hint = m_Tray->m_Hint->transform();
    // A fading shake is below 0.42 of its strength over its last 0.1 s: at most 20 degrees.
    float late = 0.0f;
    // 24 steps reach 0.24 s, just short of the pause at 0.25 s.
    for (int i = 1; i <= 24; ++i)
    {
        StepTweens(0.01f);
        // Maps the angle to the range from -180 to 180 so that its size can be compared: 350
        // becomes 890, then 170 after the modulo, then -10.
        const float z = std::fmod(hint->localEulerAngles().z + 540.0f, 360.0f) - 180.0f;
        // Only samples from 0.16 s on count, where a fading shake would already be weak.
        if (i > 15)
            late = std::max(late, std::fabs(z));
    }
    EXPECT_GT(late, 21.0f) << "no fade-out";
    EXPECT_LE(late, 67.0f);
}

// No OwnAndEquip call here, so the owned list is empty and Start leaves at its first check.
TEST_F(BattleAccessoryTrayTest, WithoutAccessoriesTheTrayHidesItself)
{
    MakeTray();
    EXPECT_FALSE(m_Tray->gameObject()->activeSelf());
}
} // namespace

// Script objects need a registered class before New can create them; no fields or methods are
// listed because the tests use the C++ members directly.
NUVRO_SCRIPT_CLASS(ChosenItems, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Collection.Tests", "TrayChosenItems")
{
}
