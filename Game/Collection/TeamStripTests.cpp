// The team strip over a three-slot strip: the party's figures in the slots, taps with and
// without the pop-up, binding once, showing and hiding only from the other state, the
// toggle, the interactable tint, map taps; and each slot's level, bar, health and badge.

#include "Game/Collection/TeamStrip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/MaxLevelColour.h"
#include "Game/Collection/TestMapInput.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

// Target for the strip's three events. It is a script object because the handlers in Listen are
// built over a Ref to it. The tapped figures are kept as raw pointers in call order, which is
// enough to compare them but does not keep a figure alive.
class TapRecorder : public ScriptRuntime::Object
{
public:
    void OnTapped(Ref<FigureInstance> figure) { m_Tapped.push_back(figure.Get()); }
    void OnShown() { ++m_Shown; }
    void OnHidden() { ++m_Hidden; }
    std::vector<FigureInstance*> m_Tapped;
    int m_Shown = 0;
    int m_Hidden = 0;
};

// Builds a whole strip by hand for every test: slots, pop-up, toggle and animator are wired while
// the strip is inactive, then it is activated in the hidden state with nothing bound. A test adds
// its party with Join first and then calls Bind. Animator plays, sounds and map taps go to
// recorders, so a test checks what the strip asked for.
class TeamStripTest : public CollectionWidgetTest
{
protected:
    // One more than the largest party a test joins (two), so slot 2 is always an empty one.
    static constexpr int32_t kSlots = 3;

    void RegisterMoreTestClasses() override
    {
        // The renderer classes are needed as well because MakeSlot puts a MeshRenderer on every
        // portrait.
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        // The images and the level word are added ahead of the base SetUp, so they are in place
        // when it runs. The word "Lv" is what makes a level 3 figure read "Lv 3".
        m_MoreImages.push_back("Nuvro.RichText.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        AddText(TeamStripSlot::kLevelWordKey, "Lv");
        CollectionWidgetTest::SetUp();
        m_Renderers = std::make_unique<TestRendererSwitch>();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        Game::Core::ISoundPlayer::SetInstance(&m_Sounds);
        // The badge depends on this catalog: a figure whose definition is not in the list shows
        // none, so the shared definition is added below with one skin, paint 4 with sprite 5.
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
        m_Catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        m_Definition = m_Figures.Definition(1, 11);
        m_Definition->Skins->Add(m_Figures.Skin(4, "badge", 5));
        // Three levels, so a figure at level 3 is at the top, and one at level 2 with 150 points
        // lies inside the second range, 100 to 200.
        m_Definition->Progression = m_Figures.Levels({{0, 100}, {100, 200}, {200, 300}});
        m_Catalog->Figures->Add(m_Definition);
        m_Data = Game::Figures::PlayerData::Instance();

        // Added inactive so that every field below is set before Activate lets the strip wake and
        // read them.
        m_Strip = &AddInactiveWidget<TeamStrip>("strip");
        GameObject* stripObject = m_LastWidgetObject;
        // The animator is a bare script object tied to the strip's transform. Its pointer is the
        // key under which m_Animators records plays and answers the current state.
        m_Animator = Ref<NuvroEngine::Animator>(static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(m_Animator.Get(), TransformOf(stripObject));
        m_Strip->m_StripAnimator = m_Animator;
        m_Strip->m_Frame = Sprite("frame");
        m_Strip->m_Slots = ScriptRuntime::New<TeamStrip::SlotList>();
        for (int32_t i = 0; i < kSlots; ++i)
            m_Strip->m_Slots->Add(MakeSlot(i));
        m_Strip->m_InfoPopup = MakePopup();
        // Only the button is handed to the strip. The tint test reads m_ToggleSprite and
        // m_ToggleIcon, which nothing here sets, so the strip has to find them from this layout:
        // one sprite on the button's own object and one on a child.
        Ref<NuvroEngine::GameObject> toggle = MakeObject("toggle");
        m_Strip->m_ToggleButton = toggle->AddComponent<Sprite2DToolkit::UIItemComponent>();
        toggle->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Ref<NuvroEngine::GameObject> icon = MakeObject("toggle icon");
        icon->transform()->set_parent(toggle->transform());
        icon->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Activate();
        // Show acts only from the hidden state, so the strip needs a known state to start from.
        // Tests that begin with a shown strip set that state themselves.
        SetState(TeamStrip::kHiddenState);
    }
    void TearDown() override
    {
        // References to script objects are dropped before the base TearDown, while the fakes are
        // released after it, so calls made while the scene is taken down still find them.
        m_Recorder = nullptr;
        m_Animator = nullptr;
        m_Definition = nullptr;
        m_Catalog = nullptr;
        m_Data = nullptr;
        CollectionWidgetTest::TearDown();
        // The player installed in SetUp is a member of this fixture, so the global pointer must be
        // cleared before the fixture is destroyed.
        Game::Core::ISoundPlayer::SetInstance(nullptr);
        m_Animators.reset();
        m_Renderers.reset();
    }
    // Every sprite starts at sprite 0 of the shared collection, so a badge found at sprite 5 can
    // only have been redrawn by the slot.
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeObject(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        sprite->Sprite().SetSprite(&m_Sprites, 0);
        return sprite;
    }
    // The index only sets the place: slots stand 100 apart at height 10, so slot 1 is at (100,
    // 10). m_TapTarget is left alone because the slot fills it in itself. A full experience bar is
    // 80 long.
    Ref<TeamStripSlot> MakeSlot(int32_t index)
    {
        Ref<NuvroEngine::GameObject> object = MakeObject("slot");
        object->transform()->set_position(NuvroEngine::Vector3{100.0f * static_cast<float>(index), 10.0f, 0.0f});
        Ref<Sprite2DToolkit::UIItemComponent> button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Ref<TeamStripSlot> slot = object->AddComponent<TeamStripSlot>();
        slot->m_Button = button;
        slot->m_Portrait = Sprite("portrait");
        slot->m_Portrait->gameObject()->AddComponent<NuvroEngine::MeshRenderer>();
        slot->m_LevelText = MakeObject("level")->AddComponent<RichText::RecordingRichText>();
        slot->m_LevelBadge = MakeObject("level badge");
        slot->m_XpBar = MakeObject("bar")->AddComponent<Sprite2DToolkit::BarComponent>();
        slot->m_HealthText = MakeObject("health")->AddComponent<RichText::RecordingRichText>();
        slot->m_DefeatedMarker = MakeObject("defeated");
        slot->m_PaintBadge = Sprite("badge");
        slot->m_PaintBadgeFrame = MakeObject("badge frame");
        slot->m_XpBarLength = 80.0f;
        return slot;
    }
    // The depth of -7 differs from the slots' 0, so a test can tell whether placing the pop-up
    // overwrites it. The labels and the icon are raw pointers to fixture members, which therefore
    // have to outlive the pop-up's use of them.
    Ref<FigureInfoPopup> MakePopup()
    {
        Ref<NuvroEngine::GameObject> object = MakeObject("popup");
        object->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, -7.0f});
        Ref<FigureInfoPopup> popup = object->AddComponent<FigureInfoPopup>();
        for (int32_t i = 0; i < 4; ++i)
            popup->m_StatLabels[i] = &m_StatLabels[i];
        popup->m_Slots = ScriptRuntime::NewArray<Ref<AbilitySlotItem>>(0);
        popup->m_TypeIcon = &m_TypeIcon;
        popup->m_ItemLabel = &m_ItemLabel;
        return popup;
    }
    // Puts the figure in the owned collection and in the team. Slots follow the order of the team,
    // so the first figure joined lands in slot 0.
    Ref<FigureInstance> Join(int32_t uid, int32_t level = 1, int32_t xp = -1)
    {
        Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, uid, level, xp);
        m_Data->CollectionB()->Add(figure);
        m_Data->get_Team()->Add(figure);
        return figure;
    }
    // Creates the recorder, so m_Recorder is null in a test that has not called this. Events
    // raised earlier are not counted.
    void Listen()
    {
        m_Recorder = ScriptRuntime::New<TapRecorder>();
        m_Strip->add_FigureTapped(TeamStrip::FigureHandler(m_Recorder, &TapRecorder::OnTapped));
        m_Strip->add_Shown(TeamStrip::Handler(m_Recorder, &TapRecorder::OnShown));
        m_Strip->add_Hidden(TeamStrip::Handler(m_Recorder, &TapRecorder::OnHidden));
    }
    // The time is the normalized time within the state; the default of 1 means its animation has
    // run to the end.
    void SetState(const char* state, float time = 1.0f) { m_Animators->SetCurrent(m_Animator.Get(), state, time); }
    std::vector<std::string> Plays()
    {
        std::vector<std::string> plays;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& call : m_Animators->Of(m_Animator.Get()).plays)
            plays.push_back(call.stateName);
        return plays;
    }
    std::vector<std::string> SoundNames() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    TeamStripSlot& Slot(int32_t index) { return *(*m_Strip->m_Slots)[index].Get(); }
    // Clicks the slot's own button item, so a tap runs the full path from button to slot to strip.
    void Tap(int32_t index) { Slot(index).m_Button->Item().SimulateClick(); }
    bool PopupOpen() { return m_Strip->m_InfoPopup->gameObject()->activeSelf(); }
    // The cast is unchecked and holds because MakeSlot gives each slot recording labels only.
    static std::string TextOf(const Ref<RichText::RichTextBase>& label) { return static_cast<RichText::RecordingRichText*>(label.Get())->Recorded().text; }

    std::unique_ptr<TestRendererSwitch> m_Renderers;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    // Installs itself as the map's input when the fixture is constructed, which is before SetUp
    // runs.
    TestMapInput m_MapInput;
    Ref<Game::Core::FigureCatalog> m_Catalog;
    Ref<FigureDefinition> m_Definition;
    Ref<Game::Figures::PlayerData> m_Data;
    Ref<NuvroEngine::Animator> m_Animator;
    Ref<TapRecorder> m_Recorder;
    // Not owning: the scene object holds the component, so a test that destroys the object must
    // also null this pointer.
    TeamStrip* m_Strip = nullptr;
    Sprite2D::TextMesh m_StatLabels[4];
    Sprite2D::Sprite m_TypeIcon{&m_Sprites, 0};
    Sprite2D::TextMesh m_ItemLabel;
};

TEST_F(TeamStripTest, APartyOfTwoLeavesTheThirdSlotEmptyHiddenAndInertOnTap)
{
    Ref<FigureInstance> first = Join(1);
    Ref<FigureInstance> second = Join(2);
    m_Strip->Bind(m_Data, true, false);
    Listen();
    EXPECT_EQ(first, Slot(0).Figure());
    EXPECT_EQ(second, Slot(1).Figure());
    EXPECT_EQ(nullptr, Slot(2).Figure());
    EXPECT_FALSE(Slot(2).m_Portrait->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(2).m_LevelText->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(2).m_LevelBadge->activeSelf());
    EXPECT_FALSE(Slot(2).m_XpBar->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(2).m_PaintBadge->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(2).m_PaintBadgeFrame->activeSelf());
    // Two switches are involved: the tap target goes off with the empty slot while the button
    // stays on. A click therefore still arrives, and the slot without a figure drops it with no
    // event, pop-up or sound, even though the pop-up option is on.
    EXPECT_FALSE(Slot(2).m_TapTarget->enabled());
    EXPECT_TRUE(Slot(2).m_Button->Item().Enabled()) << "still clickable";
    Tap(2);
    EXPECT_TRUE(m_Recorder->m_Tapped.empty());
    EXPECT_FALSE(PopupOpen());
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
}

TEST_F(TeamStripTest, TappingASlotTwiceOpensThePopupAboveItThenClosesIt)
{
    Ref<FigureInstance> first = Join(1);
    Join(2);
    m_Strip->Bind(m_Data, true, false);
    Listen();
    Tap(1);
    ASSERT_TRUE(PopupOpen());
    // Slot 1 stands at (100, 10, 0), so the pop-up takes x 100 and y 10 plus the rise, and leaves
    // z at the -7 given in MakePopup.
    const NuvroEngine::Vector3 placed = m_Strip->m_InfoPopup->transform()->position();
    EXPECT_FLOAT_EQ(100.0f, placed.x);
    EXPECT_FLOAT_EQ(10.0f + TeamStrip::kPopupRise, placed.y);
    EXPECT_FLOAT_EQ(-7.0f, placed.z) << "the popup keeps its own depth";
    EXPECT_EQ((*m_Data->get_Team())[1], m_Strip->m_InfoPopup->Figure());
    // The slot is still the selected one, so this tap closes the pop-up and forgets both slots.
    // Closing still counts as a tap: the event and the sound come twice.
    Tap(1);
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(nullptr, m_Strip->m_SelectedSlot);
    EXPECT_EQ(nullptr, m_Strip->m_PopupSlot);
    EXPECT_EQ(2u, m_Recorder->m_Tapped.size());
    EXPECT_EQ((std::vector<std::string>{TeamStrip::kTapSound, TeamStrip::kTapSound}), SoundNames());
    // Slot 0 opens the pop-up again, and slot 1 is then not the selected slot, so the pop-up stays
    // open.
    Tap(0);
    Tap(1);
    EXPECT_TRUE(PopupOpen()) << "another slot moves the popup instead of closing it";
}

TEST_F(TeamStripTest, WithoutThePopupOptionATapOnlyRaisesTheFigure)
{
    Ref<FigureInstance> first = Join(1);
    m_Strip->Bind(m_Data, false, false);
    Listen();
    Tap(0);
    EXPECT_EQ(std::vector<FigureInstance*>{first.Get()}, m_Recorder->m_Tapped);
    EXPECT_FALSE(PopupOpen());
    // The tap sound belongs to the pop-up, so a strip bound without it is silent, and it does not
    // listen for map taps either.
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
    EXPECT_EQ(0u, m_MapInput.HandlerCount());
}

TEST_F(TeamStripTest, BindingTheBoundDataKeepsTheOptionsAndTheMapHandlerIsHeldOnce)
{
    m_Strip->Bind(m_Data, true, true);
    // The data is already bound, so this call returns without taking the new options: both flags
    // keep the true of the first call.
    m_Strip->Bind(m_Data, false, false);
    EXPECT_TRUE(m_Strip->m_ShowInfoOnTap);
    EXPECT_TRUE(m_Strip->m_ShowHealth);
    // Binding null in between makes the next bind of the same data a real one, which takes its
    // options and would double the map handler if the old one were not removed first.
    m_Strip->Bind(nullptr, true, false);
    m_Strip->Bind(m_Data, true, false);
    EXPECT_EQ(1u, m_MapInput.HandlerCount()) << "each bind removes the handler before adding it";
    EXPECT_FALSE(m_Strip->m_ShowHealth);
    // A destroyed strip must take its handler off the map input, which lives on and would
    // otherwise call into a dead object.
    NuvroEngine::Object::DestroyImmediate(m_Strip->gameObject().Get());
    m_Strip = nullptr;
    EXPECT_EQ(0u, m_MapInput.HandlerCount());
}

TEST_F(TeamStripTest, WithoutTheMapInputBindingLogsAndBindsWithoutMapTaps)
{
    MapInput::SetInstance(nullptr);
    Join(1);
    // Capture has to start before Bind, which writes the message.
    LogCapture log;
    m_Strip->Bind(m_Data, true, false);
    EXPECT_TRUE(log.Contains("TeamStrip: no map input"));
    EXPECT_NE(nullptr, Slot(0).Figure());
    // Put back so that the strip is torn down with a map input in place, as in the other tests.
    MapInput::SetInstance(&m_MapInput);
}

TEST_F(TeamStripTest, ShowAndHideActOnlyFromTheOtherState)
{
    m_Strip->Bind(m_Data, false, false);
    Listen();
    // The strip starts hidden, so this call leaves no play, and the later counts show that it
    // raised no event and made no sound.
    m_Strip->Hide();
    EXPECT_TRUE(Plays().empty());
    m_Strip->Show();
    EXPECT_EQ(std::vector<std::string>{TeamStrip::kShownState}, Plays());
    EXPECT_EQ(1, m_Recorder->m_Shown);
    // The state is moved by hand to what the play would lead to, so the next Show meets a shown
    // strip and is ignored.
    SetState(TeamStrip::kShownState);
    m_Strip->Show();
    EXPECT_EQ(1, m_Recorder->m_Shown);
    m_Strip->Hide();
    EXPECT_EQ(1, m_Recorder->m_Hidden);
    EXPECT_EQ((std::vector<std::string>{TeamStrip::kShownState, TeamStrip::kHiddenState}), Plays());
    EXPECT_EQ((std::vector<std::string>{TeamStrip::kShowSound, TeamStrip::kHideSound}), SoundNames());
}

TEST_F(TeamStripTest, ToggleHidesOnlyANearlyShownNormalStripAndInTheHealthModeAlwaysShows)
{
    // One row sets the mode, the animator's state and time, and the state Toggle should play; null
    // stands for no play at all.
    struct Case
    {
        bool health;
        const char* state;
        float time;
        const char* played;
    };
    // In the normal mode a strip in the shown state hides at time 0.9 but does nothing at 0.5,
    // when it is still coming in. In the health mode Toggle only ever tries to show, so a shown
    // strip stays as it is.
    const Case cases[] = {
        {false, TeamStrip::kShownState, 0.9f, TeamStrip::kHiddenState},
        {false, TeamStrip::kShownState, 0.5f, nullptr},
        {false, TeamStrip::kHiddenState, 1.0f, TeamStrip::kShownState},
        {true, TeamStrip::kHealthShownState, 1.0f, nullptr},
        {true, TeamStrip::kHealthHiddenState, 1.0f, TeamStrip::kHealthShownState},
    };
    for (const Case& c : cases)
    {
        m_Strip->m_ShowHealth = c.health;
        SetState(c.state, c.time);
        // Drops the plays of the row before, so each row sees only its own.
        m_Animators->Of(m_Animator.Get()).plays.clear();
        m_Strip->Toggle();
        EXPECT_EQ(c.played != nullptr ? std::vector<std::string>{c.played} : std::vector<std::string>{}, Plays()) << c.state << " " << c.time;
    }
}

TEST_F(TeamStripTest, AMapTapHidesTheStripUnlessTheItemsNameHoldsAReservedText)
{
    m_Strip->Bind(m_Data, true, false);
    SetState(TeamStrip::kShownState);
    // The reserved text sits in the middle of the name, which shows that any name containing it is
    // spared and not only an exact match.
    m_MapInput.Tap(MakeObject("My ToggleButton 2"));
    EXPECT_TRUE(Plays().empty());
    m_MapInput.Tap(MakeObject("Fountain"));
    EXPECT_EQ(std::vector<std::string>{TeamStrip::kHiddenState}, Plays());
}

TEST_F(TeamStripTest, NotInteractableGreysTheSlotsFrameAndToggleAndStopsTheirButtons)
{
    Join(1);
    m_Strip->Bind(m_Data, false, false);
    // Tints each part to half brightness. The checks read a different colour channel on several
    // parts, and the paint badge is tinted although it is hidden for this figure.
    m_Strip->SetInteractable(false);
    EXPECT_FLOAT_EQ(0.5f, Slot(0).m_Portrait->Sprite().GetColor().r);
    EXPECT_FLOAT_EQ(0.5f, Slot(0).m_PaintBadge->Sprite().GetColor().g);
    EXPECT_FLOAT_EQ(0.5f, Slot(0).m_XpBar->Bar().GetColor().b);
    EXPECT_FLOAT_EQ(0.5f, Slot(0).m_LevelText->color().r);
    EXPECT_FLOAT_EQ(0.5f, m_Strip->m_Frame->Sprite().GetColor().r);
    EXPECT_FLOAT_EQ(0.5f, m_Strip->m_ToggleIcon->Sprite().GetColor().r);
    EXPECT_FLOAT_EQ(0.5f, m_Strip->m_ToggleSprite->Sprite().GetColor().r);
    EXPECT_FALSE(m_Strip->m_ToggleButton->enabled());
    // Slot 2 has no figure, yet its button follows the strip's switch off and on like the others.
    EXPECT_FALSE(Slot(2).m_Button->Item().Enabled());
    m_Strip->SetInteractable(true);
    EXPECT_FLOAT_EQ(1.0f, Slot(0).m_Portrait->Sprite().GetColor().r);
    EXPECT_TRUE(Slot(2).m_Button->Item().Enabled());
}

TEST_F(TeamStripTest, TheLevelTextAndBarFollowTheLevel)
{
    // Level 3 is the last one, so the text takes the maximum colour and the bar is full at 80. The
    // second figure is partway through level 2, so its text stays white and its bar is 80 times
    // its progress.
    Ref<FigureInstance> top = Join(1, 3);
    Ref<FigureInstance> low = Join(2, 2, 150);
    m_Strip->Bind(m_Data, false, false);
    EXPECT_EQ("Lv 3", TextOf(Slot(0).m_LevelText));
    EXPECT_TRUE(NuvroEngine::Color::op_Equality(MaxLevelColour, Slot(0).m_LevelText->color()));
    EXPECT_FLOAT_EQ(80.0f, Slot(0).m_XpBar->Bar().Length());
    EXPECT_EQ("Lv 2", TextOf(Slot(1).m_LevelText));
    EXPECT_TRUE(NuvroEngine::Color::op_Equality(NuvroEngine::Color::white(), Slot(1).m_LevelText->color()));
    EXPECT_FLOAT_EQ(80.0f * low->XpProgress(), Slot(1).m_XpBar->Bar().Length());
    EXPECT_LT(Slot(1).m_XpBar->Bar().Length(), 80.0f);
}

TEST(HealthColourTest, RedBlendsTowardsYellowAndAFullFigureIsGreen)
{
    struct Case
    {
        float ratio;
        float r, g, b;
    };
    // Below 1 the colour runs from red to yellow, whose green is about 0.922: half health gives
    // 0.5 * 0.922 = 0.461. At 1 it jumps to pure green without a blend, and a ratio above 1 is
    // treated as full.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.5f, 1.0f, 0.461f, 0.008f},
        {0.999f, 1.0f, 0.921f, 0.016f},
        {1.0f, 0.0f, 1.0f, 0.0f},
        {1.5f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const NuvroEngine::Color colour = HealthColour(c.ratio);
        EXPECT_NEAR(c.r, colour.r, 0.001f) << c.ratio;
        EXPECT_NEAR(c.g, colour.g, 0.001f) << c.ratio;
        EXPECT_NEAR(c.b, colour.b, 0.001f) << c.ratio;
    }
}

TEST_F(TeamStripTest, InTheHealthModeTheTextKeepsItsAlphaAndADefeatedFigureShowsTheMarker)
{
    Ref<FigureInstance> hurt = Join(1);
    Ref<FigureInstance> down = Join(2);
    hurt->CurrentHealth = hurt->MaxHealth() / 2;
    down->CurrentHealth = 0;
    // Set before Bind so that the health colour is written over it: red, green and blue change,
    // the alpha of 0.25 must stay.
    Slot(0).m_HealthText->set_color(NuvroEngine::Color{1.0f, 1.0f, 1.0f, 0.25f});
    m_Strip->Bind(m_Data, false, true);
    EXPECT_TRUE(Slot(0).m_HealthText->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(0).m_DefeatedMarker->activeSelf());
    EXPECT_EQ(std::to_string(hurt->Health()), TextOf(Slot(0).m_HealthText));
    EXPECT_FLOAT_EQ(0.25f, Slot(0).m_HealthText->color().a);
    // Compared through the figure's own ratio, so any rounding in halving its health does not
    // matter.
    EXPECT_NEAR(HealthColour(hurt->HealthRatio()).g, Slot(0).m_HealthText->color().g, 0.001f);
    // At zero health the marker takes the place of the number; the two are not shown together.
    EXPECT_FALSE(Slot(1).m_HealthText->gameObject()->activeSelf());
    EXPECT_TRUE(Slot(1).m_DefeatedMarker->activeSelf());
    Slot(0).SetShowHealth(false);
    EXPECT_FALSE(Slot(0).m_HealthText->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(0).m_DefeatedMarker->activeSelf());
}

TEST_F(TeamStripTest, APaintChangeRedrawsTheBadgeOfEverySlotShowingTheFigure)
{
    Ref<FigureInstance> figure = Join(1);
    m_Strip->Bind(m_Data, false, false);
    // A slot outside the strip, given the same figure directly. Both must redraw from the figure's
    // own change, with no new Bind.
    TeamStripSlot& second = *MakeSlot(0).Get();
    second.SetFigure(figure);
    EXPECT_FALSE(Slot(0).m_PaintBadge->gameObject()->activeSelf());
    figure->SetPaintId(4);
    for (TeamStripSlot* slot : {&Slot(0), &second})
    {
        EXPECT_TRUE(slot->m_PaintBadge->gameObject()->activeSelf());
        EXPECT_TRUE(slot->m_PaintBadgeFrame->activeSelf());
        EXPECT_EQ(5, slot->m_PaintBadge->Sprite().SpriteId());
    }
    figure->SetPaintId(9);
    EXPECT_FALSE(Slot(0).m_PaintBadge->gameObject()->activeSelf()) << "a paint the definition lacks shows no badge";
}

TEST_F(TeamStripTest, AnEnabledSlotRedrawsOnALanguageChangeAndADisabledOneLetsGoOfItsFigure)
{
    Game::FrontEnd::TestTitleTransitionManager titles;
    Ref<FigureInstance> figure = Join(1);
    // The slot was first enabled in SetUp, before this title manager existed. Switching it off and
    // on lets it subscribe to the manager, and this comes before Bind because a disabled slot lets
    // go of its figure.
    Slot(0).gameObject()->SetActive(false);
    Slot(0).gameObject()->SetActive(true);
    m_Strip->Bind(m_Data, false, false);
    // A text no redraw would produce, so seeing "Lv 1" afterwards proves the slot drew again. The
    // same text remaining at the end proves the disabled slot did not.
    static_cast<RichText::RecordingRichText*>(Slot(0).m_LevelText.Get())->set_text(System::String::New("stale"));
    titles.RaiseLanguageChanged();
    EXPECT_EQ("Lv 1", TextOf(Slot(0).m_LevelText));
    Slot(0).gameObject()->SetActive(false);
    EXPECT_EQ(nullptr, Slot(0).Figure());
    figure->SetPaintId(4);
    EXPECT_FALSE(Slot(0).m_PaintBadge->gameObject()->activeSelf()) << "a disabled slot no longer follows the figure";
    static_cast<RichText::RecordingRichText*>(Slot(0).m_LevelText.Get())->set_text(System::String::New("stale"));
    titles.RaiseLanguageChanged();
    EXPECT_EQ("stale", TextOf(Slot(0).m_LevelText));
}

TEST_F(TeamStripTest, AFigureWhoseDefinitionTheCatalogLacksShowsNoBadge)
{
    // The definition has the skin for paint 4, just like the shared one, but is not added to the
    // catalog. The badge stays hidden because the slot looks the skin up through the catalog and
    // not through the figure.
    Ref<FigureDefinition> stray = m_Figures.Definition(8);
    stray->Skins->Add(m_Figures.Skin(4, "badge", 5));
    Ref<FigureInstance> figure = m_Figures.Owned(stray, 5);
    figure->SetPaintId(4);
    m_Data->get_Team()->Add(figure);
    m_Strip->Bind(m_Data, false, false);
    EXPECT_FALSE(Slot(0).m_PaintBadge->gameObject()->activeSelf());
    EXPECT_FALSE(Slot(0).m_PaintBadgeFrame->activeSelf());
}
} // namespace

// Registered so that ScriptRuntime::New can create the recorder. The body is empty because its
// handlers are bound through member pointers and need no names on the script side.
NUVRO_SCRIPT_CLASS(TapRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Collection.Tests", "TeamStripTapRecorder")
{
}
