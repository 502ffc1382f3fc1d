// The accessory gauge on the code-built battle scene: set-up (with the particles of a
// mirrored visual turned back), the sliding panel, the display of the charge, the charge's
// rules and timers, the hold and the tap, the accessory's start and drain, and the peer's
// consent in online battles.

#include "Game/Battle/AccessoryGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Online/TestOnlineSession.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace
{
using Game::Battle::AccessoryGauge;
using NuvroEngine::Color;
using NuvroEngine::Vector3;

// The key Build files the item under in the catalogue. The set-up tests also use 99, which is
// never added, and 8, which a later test fills with a record of the wrong kind.
constexpr int32_t kGaugeItemId = 7;
constexpr const char* kGaugeVisualPath = "Accessories/Amulet";

// Compares component by component, so a failure shows which axis is off. A tolerance of 0 accepts
// only equal values, which suits positions that are assigned rather than computed.
void ExpectVectorNear(Vector3 expected, Vector3 actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Records the gauge's LongPressed and AccessoryEnded.
class GaugeEventListener : public ScriptRuntime::Object
{
public:
    void OnLongPress() { ++longPresses; }
    void OnEnded() { ++ended; }
    // The counts are totals since the listener was made and are never set back, so a check after a
    // second raise would expect 2. Tests that loop over cases make a new listener for each.
    int longPresses;
    int ended;
};
using Listener = GaugeEventListener;

// Holds the scene, the catalogue and the two gauges' displays. Build and StartFight are separate
// steps, so that a test can change the item, the tuning or a figure after the scene exists and
// before Setup reads them. Tests with several cases call TearDown and SetUp themselves, so both
// must work repeatedly on one fixture object.
class AccessoryGaugeTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        m_Sources = std::make_unique<Game::Figures::TestPlayerDataSources>();
        // GiveDisplay hands the sprites a raw pointer to this collection, so it has to exist
        // before Build and stay until the scene is gone.
        m_Icons = std::make_unique<Sprite2D::SpriteCollection>("Icons", std::vector<std::string>{"icons"}, 100.0f);
        // The scene's placeholder is 80 pixels high, the item's icon 100: a tenth of the icon
        // stays unfilled at each end.
        m_Icons->Add({"placeholder", 0, {0, 0, 1, 1}, {100, 80}});
        m_Icons->Add({"amulet", 0, {0, 0, 1, 1}, {100, 100}});
        m_Icons->Add({"flat", 0, {0, 0, 1, 1}, {100, 0}});
    }
    void TearDown() override
    {
        // The setup is static state of BattleManager: without this the online mode of GoOnline
        // would carry over into the next case.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        m_Connection.reset();
        // The spawned visuals go with the scene, their routines with them.
        for (const Ref<Game::Battle::RecordingAccessoryGauge>& gauge : {m_FirstGauge, m_SecondGauge})
            if (gauge != nullptr && gauge->Visual() != nullptr)
                NuvroEngine::Object::DestroyImmediate(gauge->Visual()->gameObject().Get());
        // The displays and the item are references into the scene, so the fixture lets go of them
        // before the base class takes the scene down.
        m_First = Display{};
        m_Second = Display{};
        m_Item = nullptr;
        m_Sources.reset();
        BattleVisualsTest::TearDown();
        // Last, because the scene's sprites were given a raw pointer to the collection and may use
        // it until the base TearDown has finished.
        m_Icons.reset();
    }

    // Full at 200, capped at 300; idle it gains 10 % every 2 s, running it loses 25 % a second.
    Ref<Game::Core::AccessoryItem> MakeItem(const char* icon = "amulet")
    {
        Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        // Percentages are taken of this value and not of the cap: a passive tick adds 10 % of 200
        // = 20 units and a drain tick removes 25 % = 50. A full gauge therefore runs for four
        // drain ticks, one filled to the cap of 300 for six.
        item->m_MaxCharge = 200;
        item->m_ChargeCap = 300;
        item->m_IconSpriteName = Text(icon);
        item->m_VisualResourcePath = Text(kGaugeVisualPath);
        // The two spawn offsets differ only in the sign of x, so the position check tells which
        // side's offset was used.
        item->m_SpawnOffsetFirstSide = Vector3{1, 2, 3};
        item->m_SpawnOffsetSecondSide = Vector3{-1, 2, 3};
        item->m_DisplayOffsetA = Vector3{0, 0, 4};
        item->m_DisplayOffsetB = Vector3{0, 0, 5};
        item->m_PassiveInterval = 2.0f;
        item->m_PassivePercent = 10.0f;
        item->m_DrainInterval = 1.0f;
        item->m_DrainPercent = 25.0f;
        return item;
    }

    // The gauge's display, each part on a child of the gauge's object.
    struct Display
    {
        Ref<NuvroEngine::Component> panel;
        Ref<Sprite2DToolkit::SpriteComponent> iconBackground;
        Ref<Sprite2DToolkit::ClippedSpriteComponent> iconFill;
        Ref<Sprite2DToolkit::ClippedSpriteComponent> fillBar;
        Ref<RichText::RecordingRichText> label;
        Ref<Sprite2DToolkit::SpriteAnimatorComponent> flash;
        Ref<NuvroEngine::Animator> animator;
    };
    // Builds the parts, hangs them on the gauge's fields and returns the same objects, so what a
    // test reads from the Display is what the gauge itself draws on. It must run before Setup,
    // which already moves the panel and changes the icon.
    Display GiveDisplay(const Ref<Game::Battle::RecordingAccessoryGauge>& gauge)
    {
        Display display;
        const GameObjectRef root = gauge->gameObject();
        display.panel = Made("panel", root)->transform();
        display.iconBackground = Made("iconBackground", root)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        display.iconFill = Made("iconFill", root)->AddComponent<Sprite2DToolkit::ClippedSpriteComponent>();
        display.fillBar = Made("fillBar", root)->AddComponent<Sprite2DToolkit::ClippedSpriteComponent>();
        display.label = Made("label", root)->AddComponent<RichText::RecordingRichText>();
        display.flash = Made("flash", root)->AddComponent<Sprite2DToolkit::SpriteAnimatorComponent>();
        // Unlike the other parts, the animator sits on the gauge's own object and not on a child.
        display.animator = root->AddComponent<NuvroEngine::Animator>();
        // The 80-pixel placeholder has to be in place before Setup puts the item's icon on the
        // fill: the clip heights the icon test expects come from comparing the two heights.
        display.iconBackground->Sprite().SetSprite(m_Icons.get(), "placeholder");
        display.iconFill->Sprite().SetSprite(m_Icons.get(), "placeholder");
        display.fillBar->Sprite().SetSprite(m_Icons.get(), "placeholder");
        display.flash->Sprite().SetSprite(m_Icons.get(), "placeholder");
        // The clip names must equal the gauge's kGainClip and kFullClip. They are written out here
        // and in the checks, so a change of those constants has to be made here too.
        display.flash->Player().AddClip({"Gain", {0}, 30, Sprite2D::WrapMode::kOnce});
        display.flash->Player().AddClip({"Full", {0}, 30, Sprite2D::WrapMode::kOnce});
        gauge->m_Panel = display.panel;
        gauge->m_IconBackground = display.iconBackground;
        gauge->m_IconFill = display.iconFill;
        gauge->m_FillBar = display.fillBar;
        gauge->m_PercentLabel = display.label;
        gauge->m_ReadyFlash = display.flash;
        gauge->m_Animator = display.animator;
        // The label test reads only green from the text colour and red from the outline. These
        // values differ there from the white text (0.8 against 1) and the black outline (0.5
        // against 0) of a gauge that is not full.
        gauge->m_FullTextColour = Color{1, 0.8f, 0, 1};
        gauge->m_FullOutlineColour = Color{0.5f, 0, 0, 1};
        gauge->m_PositionForTeamOf1 = Vector3{10, 0, 0};
        gauge->m_PositionForTeamOf2 = Vector3{20, 0, 0};
        gauge->m_PositionForTeamOf3 = Vector3{30, 0, 0};
        return display;
    }

    // The battle with both gauges' displays, the item in the catalogue and the visual's pool.
    void Build(int32_t firstTeamSize = 1, int32_t secondTeamSize = 1)
    {
        // Comes first, because it makes the two gauges that GiveDisplay then dresses.
        BuildVisualBattle(firstTeamSize, secondTeamSize);
        m_First = GiveDisplay(m_FirstGauge);
        m_Second = GiveDisplay(m_SecondGauge);
        m_Item = MakeItem();
        // The catalogue and m_Item share one record, so a test may still edit m_Item after Build,
        // as long as it does so before Setup looks the item up.
        m_Sources->items[kGaugeItemId] = m_Item;
        GameObjectRef visual = Made("Amulet");
        visual->SetActive(false);
        visual->AddComponent<Game::Battle::AccessoryVisual>();
        DressVisual(visual);
        // Two copies, one for each side's gauge. The template has to be complete by now, which is
        // why DressVisual runs just before.
        Game::Core::ObjectPool::Instance()->CreatePool(visual, 2);
    }
    // What a test adds to the visual's template before its copies are made.
    virtual void DressVisual(const GameObjectRef&) {}
    // Set up both sides with the item and start the fight.
    void StartFight()
    {
        // Setup comes before the battle's start is raised because it subscribes the gauge to that
        // event; a gauge set up later would miss it and its panel would not slide in.
        m_FirstGauge->Setup(kGaugeItemId, true);
        m_SecondGauge->Setup(kGaugeItemId, false);
        // The flag is set before the event, so the handlers already find a started battle, and the
        // charge timers may run from the next frame.
        m_Battle->m_IsStarted = true;
        m_Battle->RaiseBattleStarted();
    }
    // Called between Build and StartFight, so that the gauges are set up in an online battle
    // already. TearDown undoes both halves, the static setup and the connection.
    void GoOnline()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
    }
    static float PanelX(const Display& display) { return display.panel->transform()->localPosition().x; }
    static std::string Label(const Display& display) { return System::String::Utf8Of(display.label->text()); }
    // Takes the fill bar as the sample for the state colour. The colour test checks separately
    // that the icon fill has the same red.
    static Sprite2D::Color StateColour(const Display& display) { return display.fillBar->Sprite().GetColor(); }
    // Returns every state played on the animator since the scene was built, in order, and does not
    // filter for the pulse. An exact comparison thus also catches a play that should not have
    // happened.
    std::vector<std::string> PulsePlays(const Display& display)
    {
        std::vector<std::string> plays;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(display.animator.Get()).plays)
            plays.push_back(play.stateName);
        return plays;
    }
    // A flag the gauge has never written counts as false, so the check also works before the first
    // full charge.
    bool ReadyFlag(const Display& display)
    {
        const auto& bools = m_Animators->Of(display.animator.Get()).bools;
        auto found = bools.find(AccessoryGauge::kReadyFlag);
        return found != bools.end() && found->second;
    }
    // Counts over all sounds played so far, so the expected numbers in a test only grow: 1 after
    // the first time the gauge becomes full, 2 after the next.
    size_t FullSounds() const
    {
        size_t count = 0;
        for (const std::string& name : PlayedSounds())
            count += name == AccessoryGauge::kFullSound ? 1 : 0;
        return count;
    }
    std::unique_ptr<Game::Figures::TestPlayerDataSources> m_Sources;
    std::unique_ptr<Sprite2D::SpriteCollection> m_Icons;
    std::unique_ptr<Game::Online::TestOnlineConnectionManager> m_Connection;
    Ref<Game::Core::AccessoryItem> m_Item;
    Display m_First;
    Display m_Second;
};

TEST_F(AccessoryGaugeTest, SetUpNeedsAKnownAccessoryAndHidesThePanelOnEitherSide)
{
    struct Case
    {
        const char* name;
        int32_t id;
        bool firstSide;
        bool setUp;
        float hiddenX;
    };
    // The hidden x changes sign with the side, whether or not the set-up succeeds. The two failing
    // ids differ in the log: -1 means no accessory and stays silent, 99 is an unknown item and
    // logs one error.
    const Case cases[] = {
        {"first side", kGaugeItemId, true, true, -350.0f},
        {"second side", kGaugeItemId, false, true, 350.0f},
        {"no accessory", -1, true, false, -350.0f},
        {"an id the catalogue lacks", 99, false, false, 350.0f},
    };
    for (const Case& c : cases)
    {
        Build();
        const Ref<Game::Battle::RecordingAccessoryGauge>& gauge = c.firstSide ? m_FirstGauge : m_SecondGauge;
        const Display& display = c.firstSide ? m_First : m_Second;
        // Starts from x = 0 with y and z that are not zero, so the check shows both that the panel
        // moved and that hiding it touches x alone.
        display.panel->transform()->set_localPosition(Vector3{0, 12, 3});
        // Opened after Build, so messages from building the scene do not enter the count.
        LogCapture log;
        gauge->Setup(c.id, c.firstSide);
        EXPECT_EQ(c.setUp, gauge->IsSetUp()) << c.name;
        EXPECT_EQ(c.id, gauge->ItemId()) << c.name;
        ExpectVectorNear(Vector3{c.hiddenX, 12, 3}, display.panel->transform()->localPosition(), 0, c.name);
        EXPECT_EQ(c.setUp, gauge->Effect() != nullptr) << c.name;
        EXPECT_EQ(c.setUp, gauge->Visual() != nullptr) << c.name;
        if (c.setUp)
        {
            EXPECT_FALSE(gauge->Visual()->gameObject()->activeSelf()) << c.name << ": the visual waits inactive";
            const Vector3 figure = (c.firstSide ? m_Battle->FirstFigure() : m_Battle->SecondFigure())->transform()->position();
            const Vector3 offset = c.firstSide ? Vector3{1, 2, 3} : Vector3{-1, 2, 3};
            ExpectVectorNear(Vector3{figure.x + offset.x, figure.y + offset.y, figure.z + offset.z}, gauge->Visual()->transform()->position(), 1e-4f, c.name);
            EXPECT_EQ("amulet", display.iconFill->Sprite().CurrentDefinition()->name) << c.name;
            EXPECT_EQ(1, display.iconFill->Sprite().SortingOrder()) << c.name;
            ExpectVectorNear(Vector3{0, 0, 4}, gauge->DisplayOffsetA(), 0, c.name);
        }
        else
        {
            // Every charge operation does nothing.
            gauge->AddChargePercent(true, true, 100.0f);
            // 150 would lie within the item's range, so a charge still at 0 comes from the missing
            // set-up and not from the clamp.
            gauge->SetCharge(150.0f);
            gauge->Activate();
            EXPECT_EQ(0.0f, gauge->Charge()) << c.name;
            EXPECT_FALSE(gauge->IsActive()) << c.name;
            ExpectVectorNear(Vector3{0, 0, 0}, gauge->DisplayOffsetA(), 0, c.name);
            EXPECT_EQ(0, gauge->MaxCharge()) << c.name;
        }
        EXPECT_EQ(c.id == 99 ? 1 : 0, log.CountOfType(kLogTypeError)) << c.name;
        if (c.id == 99)
        {
            EXPECT_TRUE(log.Contains(std::string(AccessoryGauge::kUnknownItemText) + "99")) << c.name << ": the error names the id";
        }
        // Each case gets a scene of its own. The SetUp after the last case is needed as well,
        // because gtest calls TearDown once more when the test body returns.
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, ShowSlidesInAndPlacesTheGaugeByItsTeamsSizeAndHideSlidesOut)
{
    const struct
    {
        int32_t teamSize;
        float gaugeX;
    } cases[] = {{1, 10.0f}, {2, 20.0f}, {3, 30.0f}, {4, 30.0f}};
    // The gauge has three positions, and a team of four takes the third, so sizes above 3 must not
    // fall through to no position.
    for (const auto& c : cases)
    {
        const std::string what = "team of " + std::to_string(c.teamSize);
        Build(c.teamSize, 1);
        StartFight();
        EXPECT_TRUE(m_FirstGauge->IsShown()) << what;
        EXPECT_EQ(c.gaugeX, m_FirstGauge->transform()->localPosition().x) << what;
        // IsShown changes as soon as the slide begins, ShowFinished only when the panel has
        // arrived. Code that needs the panel in place has to ask the second.
        EXPECT_FALSE(m_FirstGauge->ShowFinished()) << what;
        StepFor(0.25);
        EXPECT_FALSE(m_FirstGauge->ShowFinished()) << what << ": the slide lasts 0.33 s";
        // 0.25 + 0.15 = 0.40 s, past the 0.33 s of the slide with some frames to spare.
        StepFor(0.15);
        EXPECT_TRUE(m_FirstGauge->ShowFinished()) << what;
        EXPECT_NEAR(0.0f, PanelX(m_First), 1e-4f) << what;
        m_FirstGauge->Hide();
        EXPECT_FALSE(m_FirstGauge->IsShown()) << what;
        StepFor(0.4);
        EXPECT_NEAR(-350.0f, PanelX(m_First), 1e-4f) << what;
        // Hiding clears the flag and the end of the slide out does not set it again: it stands for
        // a finished slide in only.
        EXPECT_FALSE(m_FirstGauge->ShowFinished()) << what;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, TheOpponentsGaugeSlidesOnlyWhenShownButItsChargeRunsEitherWay)
{
    for (bool showOpponent : {false, true})
    {
        const std::string what = showOpponent ? "opponent's accessory shown" : "opponent's accessory hidden";
        Build();
        // Set before StartFight, because the battle's start is what triggers the slide.
        m_Tuning->m_ShowOpponentAccessory = showOpponent;
        StartFight();
        // Long enough for both things under test: the slide of 0.33 s and one passive interval of
        // 2 s, but not a second one, which would make the charge 40.
        StepFor(2.1);
        EXPECT_NEAR(showOpponent ? 0.0f : 350.0f, PanelX(m_Second), 1e-4f) << what;
        EXPECT_EQ(showOpponent, m_SecondGauge->ShowFinished()) << what;
        EXPECT_NEAR(20.0f, m_SecondGauge->Charge(), 1e-4f) << what << ": one passive tick";
        // The published result sends both panels out. When the opponent's was never shown, it
        // simply has to be still at 350.
        m_Battle->m_ResultPublished.Invoke();
        StepFor(0.4);
        EXPECT_NEAR(350.0f, PanelX(m_Second), 1e-4f) << what;
        EXPECT_NEAR(-350.0f, PanelX(m_First), 1e-4f) << what;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, TheLabelRoundsHalvesToEvenAndTheColoursFollowTheCharge)
{
    Build();
    StartFight();
    // The expected grey and white are written out here, while the full colours are read from the
    // gauge's fields below. Only red is compared for the state, 0.8 against 1.
    const Color charging{0.8f, 0.8f, 0.8f, 1};
    const Color ready{1, 1, 1, 1};
    const struct
    {
        float charge;
        const char* label;
        bool full;
    } cases[] = {
        {0.0f, "0%", false},   {1.0f, "0%", false},    {3.0f, "2%", false},   {5.0f, "2%", false},
        {7.0f, "4%", false},   {199.0f, "100%", false}, {200.0f, "100%", true}, {250.0f, "125%", true},
        {300.0f, "150%", true}, {400.0f, "150%", true},
    };
    // The label is charge / 200 * 100, rounded to the even neighbour on a half: 1 gives 0.5 and
    // "0%", 3 gives 1.5 and "2%", 5 gives 2.5 and also "2%", 7 gives 3.5 and "4%". 199 gives 99.5
    // and reads "100%" although the gauge is not full, since fullness goes by the charge and not
    // by the label. 400 is first cut to 300, hence "150%".
    for (const auto& c : cases)
    {
        const std::string what = "charge " + std::to_string(c.charge);
        m_FirstGauge->SetCharge(c.charge);
        EXPECT_EQ(c.label, Label(m_First)) << what;
        const Color state = c.full ? ready : charging;
        EXPECT_EQ(state.r, StateColour(m_First).r) << what;
        EXPECT_EQ(state.r, m_First.iconFill->Sprite().GetColor().r) << what;
        const Color text = c.full ? m_FirstGauge->m_FullTextColour : ready;
        EXPECT_EQ(text.g, m_First.label->color().g) << what;
        const Color outline = c.full ? m_FirstGauge->m_FullOutlineColour : Color{0, 0, 0, 1};
        // The label keeps its outline as a Color32, so the expected colour goes through the same
        // conversion before the bytes are compared.
        EXPECT_EQ(NuvroEngine::Color32::op_Implicit(outline).r, m_First.label->outlineColor().r) << what;
    }
    EXPECT_NEAR(300.0f, m_FirstGauge->Charge(), 0) << "kept at the cap";
    EXPECT_NEAR(1.5f, m_FirstGauge->ChargeFraction(), 1e-6f) << "the fraction is not clamped";
    m_FirstGauge->SetCharge(-5.0f);
    EXPECT_EQ(0.0f, m_FirstGauge->Charge());

    // Full but not interactable, and active while paused, show the charging colour.
    m_FirstGauge->SetCharge(200.0f);
    // The charge stays at 200 here, so SetInteractable has to redraw the gauge itself for the
    // colour to change.
    m_FirstGauge->SetInteractable(false);
    EXPECT_EQ(charging.r, StateColour(m_First).r) << "not interactable";
    m_FirstGauge->SetInteractable(true);
    EXPECT_EQ(ready.r, StateColour(m_First).r);
    m_FirstGauge->Activate();
    // Half charge would normally show grey; a running accessory keeps the ready colour until it
    // ends or the battle is paused.
    m_FirstGauge->SetCharge(100.0f);
    EXPECT_EQ(ready.r, StateColour(m_First).r) << "active below full";
    m_Battle->Pause(true);
    EXPECT_EQ(charging.r, StateColour(m_First).r) << "active while paused";
    m_Battle->Resume();
    EXPECT_EQ(ready.r, StateColour(m_First).r) << "resumed";
}

TEST_F(AccessoryGaugeTest, TheIconFillsOverItsInnerPartAndAFlatIconOverAllOfIt)
{
    struct Case
    {
        const char* icon;
        float charge;
        float iconTop;
        float barTop;
    };
    // The 100-pixel icon against the 80-pixel placeholder leaves k = 0.1 at each end; an
    // icon of height 0 gives k = 0.
    const Case cases[] = {
        {"amulet", 0.0f, 0.1f, 0.0f},  {"amulet", 100.0f, 0.5f, 0.5f}, {"amulet", 200.0f, 0.9f, 1.0f},
        {"amulet", 300.0f, 0.9f, 1.0f}, {"amulet", 50.0f, 0.3f, 0.25f}, {"flat", 0.0f, 0.0f, 0.0f},
        {"flat", 100.0f, 0.5f, 0.5f},   {"flat", 300.0f, 1.0f, 1.0f},
    };
    // With k the unfilled share at each end, the icon's clip height is k + fraction * (1 - 2k),
    // the fraction limited to 1. Charge 50 is a fraction of 0.25 and gives 0.1 + 0.25 * 0.8 = 0.3,
    // while the bar, which has no margin, shows 0.25. Charge 300 is a fraction of 1.5, counts as 1
    // and gives 0.9.
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.icon) + " at " + std::to_string(c.charge);
        Build();
        // Must come before StartFight, as Setup reads the sprite name from the shared item record.
        m_Item->m_IconSpriteName = Text(c.icon);
        StartFight();
        m_FirstGauge->SetCharge(c.charge);
        EXPECT_NEAR(c.iconTop, m_First.iconFill->Sprite().ClipRect().height, 1e-5f) << what;
        EXPECT_NEAR(c.barTop, m_First.fillBar->Sprite().ClipRect().height, 1e-5f) << what;
        // The clip region starts at the icon's lower edge in each case; only its height follows
        // the charge.
        EXPECT_EQ(0.0f, m_First.iconFill->Sprite().ClipRect().y) << what;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, ReachingFullAnnouncesItOnceAndAGainWhileActiveLengthensTheAccessory)
{
    Build();
    StartFight();
    // 50 % of MaxCharge is 100 units: half full, so the gain shows its own flash and pulse but
    // nothing is announced.
    m_FirstGauge->AddChargePercent(true, true, 50.0f);
    EXPECT_EQ(0u, FullSounds());
    EXPECT_TRUE(m_First.flash->gameObject()->activeSelf()) << "the gain flash";
    EXPECT_EQ("Gain", m_First.flash->Player().CurrentClip()->name);
    EXPECT_EQ((std::vector<std::string>{"Pulse"}), PulsePlays(m_First));
    // Both display flags are off and the full sound still plays: the announcement depends on the
    // charge reaching MaxCharge and not on what the caller asked to see.
    m_FirstGauge->AddChargePercent(false, false, 50.0f);
    EXPECT_EQ(1u, FullSounds()) << "exactly full";
    EXPECT_TRUE(ReadyFlag(m_First));
    EXPECT_EQ("Full", m_First.flash->Player().CurrentClip()->name);
    m_FirstGauge->AddChargePercent(true, false, 10.0f);
    m_FirstGauge->SetCharge(250.0f);
    EXPECT_EQ(1u, FullSounds()) << "gains while full play nothing";
    EXPECT_EQ("Full", m_First.flash->Player().CurrentClip()->name) << "no gain flash while full";
    // Falling below full takes the ready display back, which also arms the announcement again: the
    // next climb to 200 plays the sound a second time.
    m_FirstGauge->SetCharge(150.0f);
    EXPECT_FALSE(ReadyFlag(m_First));
    EXPECT_FALSE(m_First.flash->gameObject()->activeSelf());

    m_FirstGauge->SetCharge(200.0f);
    EXPECT_EQ(2u, FullSounds());
    // The charge is still 200 after this, yet the ready display goes, because a running accessory
    // cannot be started again.
    m_FirstGauge->Activate();
    EXPECT_FALSE(ReadyFlag(m_First));
    EXPECT_FALSE(m_First.flash->gameObject()->activeSelf());
    m_FirstGauge->SetCharge(50.0f);
    // 50 + 100 % of 200 = 250. This passes 200 on the way, but reaching full is not announced
    // while the accessory runs.
    m_FirstGauge->AddChargePercent(false, false, 100.0f);
    EXPECT_EQ(2u, FullSounds()) << "none while active";
    EXPECT_NEAR(250.0f, m_FirstGauge->Charge(), 1e-4f);
    // 250 drains by 50 a second: five seconds instead of the one that 50 lasts.
    StepFor(4.5);
    EXPECT_TRUE(m_FirstGauge->IsActive()) << "the gain lengthened it";
    // Four ticks have left 50 by now; the fifth, five seconds after the activation, brings the
    // charge to 0 and ends the accessory.
    StepFor(1.0);
    EXPECT_FALSE(m_FirstGauge->IsActive());
}

TEST_F(AccessoryGaugeTest, TheTimersRunOnlyWhileTheFightRunsUnpaused)
{
    struct Case
    {
        const char* name;
        bool battlePaused, appPaused, notStarted, over, passiveOff;
        float charge;
    };
    const Case cases[] = {
        {"running", false, false, false, false, false, 20.0f},       {"battle paused", true, false, false, false, false, 0.0f},
        {"app paused", false, true, false, false, false, 0.0f},      {"not started", false, false, true, false, false, 0.0f},
        {"over", false, false, false, true, false, 0.0f},            {"passive charge off", false, false, false, false, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        Build();
        StartFight();
        // The battle flags are written after StartFight, which has just set the battle to started;
        // the other way round, the "not started" case would be overwritten.
        m_Battle->m_IsStarted = !c.notStarted;
        m_Battle->m_IsOver = c.over;
        if (c.battlePaused)
            m_Battle->Pause(true);
        Game::Core::PersistentAppManager::Instance()->m_IsPaused = c.appPaused;
        m_FirstGauge->set_PassiveChargeEnabled(!c.passiveOff);
        // Just over one passive interval, so an unhindered gauge gains exactly one tick of 20 and
        // a blocked one stays at 0.
        StepFor(2.1);
        EXPECT_NEAR(c.charge, m_FirstGauge->Charge(), 1e-4f) << c.name;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, ThePassiveIntervalTakesTheFiguresFactorAndTheDrainItsOwnInterval)
{
    Build();
    // Half of the item's 2 s gives a tick every second. The factor is set before the fight starts,
    // so the first interval is already the short one.
    m_Battle->FirstFigure()->Stats()->PassiveChargeFactor = 0.5f;
    StartFight();
    StepFor(0.9);
    EXPECT_EQ(0.0f, m_FirstGauge->Charge());
    StepFor(0.2);
    EXPECT_NEAR(20.0f, m_FirstGauge->Charge(), 1e-4f) << "a tick after one second";
    EXPECT_NEAR(0.0f, m_SecondGauge->Charge(), 1e-4f) << "the second side's figure keeps factor 1";
    // 2.1 s in total: the first side has had its ticks at 1 s and 2 s, the second side its first
    // at 2 s.
    StepFor(1.0);
    EXPECT_NEAR(40.0f, m_FirstGauge->Charge(), 1e-4f);
    EXPECT_NEAR(20.0f, m_SecondGauge->Charge(), 1e-4f);

    m_FirstGauge->SetCharge(200.0f);
    m_FirstGauge->Activate();
    // Activation starts the drain timer at the item's full interval. The figure's factor of 0.5 is
    // still set and does not shorten it.
    EXPECT_EQ(1.0f, m_FirstGauge->DrainTimer());
    StepFor(1.05);
    EXPECT_NEAR(150.0f, m_FirstGauge->Charge(), 1e-4f) << "a drain tick";
    // With the tick before, these make four ticks of 50 and so empty the 200. The accessory has
    // then been idle for about 0.05 s, far less than the one second the next passive tick needs.
    StepFor(3.0);
    EXPECT_FALSE(m_FirstGauge->IsActive());
    EXPECT_NEAR(0.0f, m_FirstGauge->Charge(), 1e-4f) << "drained, and the passive timer not yet due";
}

TEST_F(AccessoryGaugeTest, AHoldPastTheLongPressRaisesItOnceAndAShorterOneIsATap)
{
    Build();
    StartFight();
    Ref<Listener> listener = ScriptRuntime::New<Listener>();
    m_FirstGauge->add_LongPressed(Game::Battle::BattleEvent<>::Handler(listener, &Listener::OnLongPress));
    m_FirstGauge->SetCharge(200.0f);
    m_Tuning->m_LongPressDuration = 0.5f;

    m_FirstGauge->StartHold();
    // Twice the long-press time, to show that holding on does not raise the event again.
    StepFor(1.0);
    EXPECT_EQ(1, listener->longPresses);
    // The release after a long press must not count as a tap as well. The gauge is full and
    // interactable, so a tap would start the accessory.
    m_FirstGauge->StopHold();
    EXPECT_EQ(1, listener->longPresses);
    EXPECT_FALSE(m_FirstGauge->IsActive()) << "a long press does not activate";

    m_FirstGauge->StartHold();
    StepFor(0.3);
    m_FirstGauge->StopHold();
    EXPECT_EQ(1, listener->longPresses);
    EXPECT_TRUE(m_FirstGauge->IsActive()) << "a tap";

    // The long press counts scaled time.
    listener = nullptr;
    // The second half needs a new scene, and the old listener is released before the old one is
    // taken down.
    TearDown();
    SetUp();
    Build();
    StartFight();
    NuvroEngine::Time::set_timeScale(0.5f);
    Ref<Listener> slow = ScriptRuntime::New<Listener>();
    m_FirstGauge->add_LongPressed(Game::Battle::BattleEvent<>::Handler(slow, &Listener::OnLongPress));
    m_FirstGauge->StartHold();
    StepFor(0.8);
    EXPECT_EQ(0, slow->longPresses) << "0.4 scaled seconds";
    // 1.2 s of stepping at half speed make 0.6 scaled seconds. This half does not set the
    // long-press time itself; its two checks hold for a value between 0.4 and 0.6 s.
    StepFor(0.4);
    EXPECT_EQ(1, slow->longPresses);
    m_FirstGauge->StopHold();
}

TEST_F(AccessoryGaugeTest, ATapActivatesOnlyAFullIdleInteractableGaugeOfARunningBattle)
{
    struct Case
    {
        const char* name;
        float charge;
        bool paused, interactable;
        bool activates;
    };
    const Case cases[] = {
        {"full", 200.0f, false, true, true},        {"over full", 250.0f, false, true, true},
        {"below full", 199.0f, false, true, false}, {"paused", 200.0f, true, true, false},
        {"not interactable", 200.0f, false, false, false},
    };
    for (const Case& c : cases)
    {
        Build();
        StartFight();
        Ref<Listener> listener = ScriptRuntime::New<Listener>();
        m_FirstGauge->add_AccessoryEnded(Game::Battle::BattleEvent<>::Handler(listener, &Listener::OnEnded));
        m_FirstGauge->SetCharge(c.charge);
        m_FirstGauge->SetInteractable(c.interactable);
        if (c.paused)
            m_Battle->Pause(true);
        // Press and release without a frame between them: the shortest possible tap, taken through
        // the button's path instead of calling TryActivate directly.
        m_FirstGauge->StartHold();
        m_FirstGauge->StopHold();
        EXPECT_EQ(c.activates, m_FirstGauge->IsActive()) << c.name;
        EXPECT_EQ(c.activates, m_FirstGauge->Effect()->IsRunning()) << c.name;
        Ref<Game::Battle::AccessoryVisual> visual = m_FirstGauge->Visual();
        EXPECT_EQ(c.activates, visual->gameObject()->activeSelf()) << c.name;
        if (c.activates)
        {
            EXPECT_EQ(m_Battle->FirstFigure().Get(), visual->Figure().Get()) << c.name << ": bound to the side's figure";
            EXPECT_EQ(1.0f, m_FirstGauge->DrainTimer()) << c.name;
            // A second tap while active does nothing; draining to 0 ends the accessory.
            m_FirstGauge->TryActivate();
            // Offline, the end takes place within this call, so the checks below need no further
            // frame. Online it would first wait for the peer.
            m_FirstGauge->SetCharge(0.0f);
            EXPECT_FALSE(m_FirstGauge->IsActive()) << c.name;
            EXPECT_FALSE(m_FirstGauge->Effect()->IsRunning()) << c.name;
            EXPECT_EQ(1, listener->ended) << c.name << ": the effect's end is relayed";
        }
        // The listener and the visual are let go before TearDown destroys the visual's object.
        listener = nullptr;
        visual = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, OnlineTheTimersStepByTheSharedClock)
{
    Build();
    GoOnline();
    StartFight();
    // Both clock values are milliseconds, and their difference is the time the gauges advance by:
    // 3100 - 1000 = 2100, or 2.1 s, enough for one passive tick in a single frame.
    m_Connection->StepReference = 1000;
    m_Connection->serverTime = 1000 + 2100;
    Step(1.0 / 60.0);
    EXPECT_NEAR(20.0f, m_FirstGauge->Charge(), 1e-4f) << "2.1 s of the shared clock in one frame";
    // With the clock back at the reference the difference is 0. Three seconds of frames would
    // bring another tick if the engine's time were used.
    m_Connection->serverTime = 1000;
    StepFor(3.0);
    EXPECT_NEAR(20.0f, m_FirstGauge->Charge(), 1e-4f) << "the engine's clock does not count";
}

TEST_F(AccessoryGaugeTest, OnlineTheFirstSideActivatesOnlyWithThePeersConsent)
{
    struct Case
    {
        const char* name;
        bool accept;
        bool sharedWaiting;
        bool active;
        bool pausedAfter;
    };
    // Refusal lets the battle go on, unless the shared state is still waiting; then the pause must
    // outlast the answer. After consent the accessory runs and the battle is still paused at this
    // point.
    const Case cases[] = {
        {"accepted", true, false, true, true},
        {"refused", false, false, false, false},
        {"refused while the shared state waits", false, true, false, true},
    };
    for (const Case& c : cases)
    {
        Build();
        GoOnline();
        StartFight();
        // The answer arrives with the third Tick, so the two rounds in the loop below still find
        // the gauge waiting.
        m_Connection->answerAfterFrames = 3;
        m_Connection->accessoryAnswers = {c.accept};
        m_Connection->sharedWaiting = c.sharedWaiting;
        m_FirstGauge->SetCharge(200.0f);
        m_FirstGauge->TryActivate();
        EXPECT_TRUE(m_Battle->IsPaused()) << c.name << ": the battle waits for the peer";
        ASSERT_EQ(1u, m_Connection->accessoryDecisions.size()) << c.name;
        // A start is sent as kind 1, the end of an accessory as kind 2, as the next test checks.
        // The current charge travels with the request.
        EXPECT_EQ(1, m_Connection->accessoryDecisions[0].kind) << c.name;
        EXPECT_EQ(200.0f, m_Connection->accessoryDecisions[0].charge) << c.name;
        for (int frame = 0; frame < 2; ++frame)
        {
            m_Connection->Tick();
            Step(1.0 / 60.0);
        }
        EXPECT_FALSE(m_FirstGauge->IsActive()) << c.name << ": still waiting";
        // The connection ticks before the battle steps, so the waiting routine sees the answer
        // within this same frame.
        m_Connection->Tick();
        Step(1.0 / 60.0);
        EXPECT_EQ(c.active, m_FirstGauge->IsActive()) << c.name;
        EXPECT_EQ(c.pausedAfter, m_Battle->IsPaused()) << c.name;

        // The second side's tap never asks: its start comes from the peer.
        m_SecondGauge->SetCharge(200.0f);
        // Even a full, idle and interactable gauge does not start here, and the number of requests
        // stays at 1.
        m_SecondGauge->TryActivate();
        EXPECT_FALSE(m_SecondGauge->IsActive()) << c.name;
        EXPECT_EQ(1u, m_Connection->accessoryDecisions.size()) << c.name;
        TearDown();
        SetUp();
    }
}

TEST_F(AccessoryGaugeTest, OnlineTheEndWaitsForThePeerAndARefusalPutsTheChargeBack)
{
    for (bool accept : {true, false})
    {
        const std::string what = accept ? "accepted" : "refused";
        Build();
        GoOnline();
        StartFight();
        m_FirstGauge->SetCharge(200.0f);
        // Calling Activate directly skips the question to the peer, so the first request recorded
        // below is the one for the end.
        m_FirstGauge->Activate();
        // Exactly one drain tick's worth, so the next tick reaches 0.
        m_FirstGauge->SetCharge(50.0f);
        m_Connection->answerAfterFrames = 2;
        m_Connection->accessoryAnswers = {accept};
        m_Connection->StepReference = 0;
        // 1.05 s against a reference of 0: just past the drain timer of 1 s, so one frame takes
        // the last 50 units and asks the peer for the end.
        m_Connection->serverTime = 1050;
        Step(1.0 / 60.0);
        ASSERT_EQ(1u, m_Connection->accessoryDecisions.size()) << what;
        EXPECT_EQ(2, m_Connection->accessoryDecisions[0].kind) << what;
        EXPECT_TRUE(m_FirstGauge->IsActive()) << what << ": the end waits";
        EXPECT_EQ(0.0f, m_FirstGauge->Charge()) << what;
        // Stops the shared clock, so the timers stand still during the wait and no further drain
        // disturbs the restored values.
        m_Connection->serverTime = 0;
        m_Connection->Tick();
        Step(1.0 / 60.0);
        EXPECT_EQ(1u, m_Connection->accessoryDecisions.size()) << what << ": one confirmation at a time";

        // Gives the generator a known state just before the answer arrives. An accepted end may
        // draw random numbers from a seed of its own, and the comparison shows that the battle's
        // sequence continues as if it had not.
        NuvroEngine::Random::InitState(555);
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        m_Connection->Tick();
        Step(1.0 / 60.0);
        const NuvroEngine::Random::State after = NuvroEngine::Random::state();
        EXPECT_EQ(before.s0, after.s0) << what << ": the random state is put back";
        EXPECT_EQ(!accept, m_FirstGauge->IsActive()) << what;
        EXPECT_NEAR(accept ? 0.0f : 50.0f, m_FirstGauge->Charge(), 1e-4f) << what;
        if (!accept)
        {
            // A refusal restores the timer along with the charge: it reads 1 s again, as before
            // the 1.05 s step, so the drain that led to the request counts as not having happened.
            EXPECT_NEAR(1.0f, m_FirstGauge->DrainTimer(), 1e-4f) << what << ": the timer before the last step";
        }
        TearDown();
        SetUp();
    }
}
TEST_F(AccessoryGaugeTest, TheFirstSidesSortingOrderFollowsTheInfoPauseAndTheRoster)
{
    Build();
    StartFight();
    // Events that raise the order and events that lower it alternate, so each step has to change
    // the value. Lowering goes to 0 and not back to the 1 the second side keeps.
    const struct
    {
        const char* name;
        void (*raise)(Game::Battle::BattleManager&);
        int order;
    } steps[] = {
        {"info pause opened", [](Game::Battle::BattleManager& battle) { battle.m_InfoPauseOpened.Invoke(); }, 2},
        {"info pause closed", [](Game::Battle::BattleManager& battle) { battle.m_InfoPauseClosed.Invoke(); }, 0},
        {"roster expanded", [](Game::Battle::BattleManager& battle) { battle.m_FirstRoster->m_Expanded.Invoke(); }, 2},
        {"roster collapsed", [](Game::Battle::BattleManager& battle) { battle.m_FirstRoster->m_CollapseFinished.Invoke(); }, 0},
    };
    for (const auto& step : steps)
    {
        // Only the event is raised; the battle itself is not paused, so nothing but the gauge's
        // handler can change the order.
        step.raise(*m_Battle);
        EXPECT_EQ(step.order, m_First.iconBackground->Sprite().SortingOrder()) << step.name;
        EXPECT_EQ(step.order, m_First.fillBar->Sprite().SortingOrder()) << step.name;
        EXPECT_EQ(step.order, m_First.flash->Sprite().SortingOrder()) << step.name;
        EXPECT_EQ(1, m_Second.iconBackground->Sprite().SortingOrder()) << step.name << ": the second side keeps its order";
    }
}

TEST_F(AccessoryGaugeTest, ADestroyedGaugeLeavesTheBattlesEventsAndAnEntryOfAnotherKindIsRefused)
{
    Build();
    // The counts are taken before the gauges subscribe. Each Setup adds one handler to the start
    // event, hence + 2 below and + 1 once the first gauge is gone.
    const size_t started = m_Battle->m_BattleStarted.Count();
    const size_t paused = m_Battle->m_Paused.Count();
    const size_t opened = m_Battle->m_InfoPauseOpened.Count();
    StartFight();
    EXPECT_EQ(started + 2, m_Battle->m_BattleStarted.Count());
    NuvroEngine::Object::DestroyImmediate(m_FirstGauge->gameObject().Get());
    EXPECT_EQ(started + 1, m_Battle->m_BattleStarted.Count());
    EXPECT_EQ(paused + 1, m_Battle->m_Paused.Count());
    // Back at the starting count although the second gauge is still alive: only the first side
    // listens to the info pause.
    EXPECT_EQ(opened, m_Battle->m_InfoPauseOpened.Count()) << "the first side's own events too";
    // Raised after the destruction on purpose: a handler left behind would now be called on the
    // destroyed gauge.
    m_Battle->Pause(true);
    m_Battle->m_InfoPauseOpened.Invoke();

    // A catalogue entry that is no accessory fails the cast.
    m_Sources->items[8] = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_SecondGauge->Setup(8, false); }));
    // StartFight had set this gauge up with the valid item, so the check also shows that a failed
    // Setup does not leave the former set-up standing.
    EXPECT_FALSE(m_SecondGauge->IsSetUp());
}

// The gauge's visuals with a particle system among their children.
class MirroredParticlesTest : public AccessoryGaugeTest
{
protected:
    static constexpr const char* kParticleImage = "NuvroEngine.ParticleSystemModule.dll";
    // The particle system's class is added to those of the base fixture, so the base call has to
    // stay.
    void RegisterMoreTestClasses() override
    {
        AccessoryGaugeTest::RegisterMoreTestClasses();
        RegisterParticleSystemClass();
    }
    void SetUp() override
    {
        // The fixture object lives through the cases' set-ups; the image is named once.
        if (m_MoreImages.empty() || std::string(m_MoreImages.front()) != kParticleImage)
            m_MoreImages.insert(m_MoreImages.begin(), kParticleImage);
        // The base set-up runs after the image is listed, and the particle manager is started only
        // once that set-up is done.
        AccessoryGaugeTest::SetUp();
        RegisterParticleSystemInternalCalls();
        InitializeParticleSystemManager();
    }
    void TearDown() override
    {
        // The scene goes first, with the particle systems in it, and only then the manager they
        // belong to.
        AccessoryGaugeTest::TearDown();
        CleanupParticleSystemManager();
    }
    void DressVisual(const GameObjectRef& visual) override
    {
        // The particles sit two levels below the visual, so the gauge has to search the whole
        // hierarchy and not just the direct children.
        GameObjectRef sparks = Made("sparks", Made("body", visual));
        sparks->AddComponent<NuvroEngine::ParticleSystem>();
        sparks->transform()->set_rotation(NuvroEngine::Quaternion::Euler(10, 20, 30));
    }
    // The absolute dot product of two unit quaternions is 1 exactly when they stand for the same
    // rotation. The absolute value is needed because q and -q are the same rotation and would
    // otherwise give -1.
    static float Alignment(NuvroEngine::Quaternion a, NuvroEngine::Quaternion b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }
    // The particles of the gauge's visual: where a visual of that scale has them, turned
    // back by the negated Euler angles of that rotation or not.
    void ExpectParticles(const Ref<Game::Battle::RecordingAccessoryGauge>& gauge, Vector3 scale, bool turned, const char* name)
    {
        ASSERT_NE(nullptr, gauge->Visual().Get()) << name;
        // The argument includes inactive objects; the visual is still inactive after Setup and its
        // particles would not be found without it.
        Ref<NuvroEngine::ParticleSystem> particles = gauge->Visual()->gameObject()->GetComponentInChildren<NuvroEngine::ParticleSystem>(true);
        ASSERT_NE(nullptr, particles.Get()) << name;
        // Rebuilds the visual's hierarchy and scales it by hand, in the same order as the real
        // one: the rotation is set at scale 1 and the scale applied afterwards. Under a mirrored
        // parent a different order could give another world rotation.
        GameObjectRef reference = Made("reference");
        GameObjectRef referenceSparks = Made("sparks", Made("body", reference));
        referenceSparks->transform()->set_rotation(NuvroEngine::Quaternion::Euler(10, 20, 30));
        reference->transform()->set_localScale(scale);
        NuvroEngine::Quaternion expected = referenceSparks->transform()->rotation();
        if (turned)
        {
            const Vector3 euler = expected.eulerAngles();
            // Negating the three Euler angles is in general not the inverse rotation, so the
            // expected value is built from the angles exactly as stated. It is then read back from
            // the transform, because the mirrored parent takes part in the result.
            referenceSparks->transform()->set_rotation(NuvroEngine::Quaternion::Euler(-euler.x, -euler.y, -euler.z));
            expected = referenceSparks->transform()->rotation();
        }
        EXPECT_NEAR(1.0f, Alignment(expected, particles->transform()->rotation()), 1e-4f) << name;
    }
};

// A visual that takes a figure's scale with a negative z or y turns its particles back
// by their negated Euler angles; one with a negative x alone, or none, leaves them.
TEST_F(MirroredParticlesTest, AVisualMirroredInZOrYTurnsItsParticlesBack)
{
    // Each row pairs a side that must stay as it is with one that must turn, so a rule applied to
    // both sides or to neither fails in every row.
    const struct
    {
        const char* name;
        Vector3 firstScale;
        bool firstTurned;
        Vector3 secondScale;
        bool secondTurned;
    } cases[] = {
        {"not mirrored, mirrored in z", {1, 1, 1}, false, {1, 1, -1}, true},
        {"mirrored in x alone, mirrored in y", {-1, 1, 1}, false, {1, -1, 1}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // The first case uses the scene gtest has already set up, so only later ones rebuild it
        // and no SetUp is left over at the end.
        if (i > 0)
        {
            TearDown();
            SetUp();
        }
        Build();
        // The figures get their scale before Setup, since the visual takes it over when it is
        // spawned there.
        m_Battle->FirstFigure()->transform()->set_localScale(c.firstScale);
        m_Battle->SecondFigure()->transform()->set_localScale(c.secondScale);
        m_FirstGauge->Setup(kGaugeItemId, true);
        m_SecondGauge->Setup(kGaugeItemId, false);
        ExpectParticles(m_FirstGauge, c.firstScale, c.firstTurned, "first side");
        ExpectParticles(m_SecondGauge, c.secondScale, c.secondTurned, "second side");
    }
}
} // namespace

// Registers the listener with the script runtime under the names given here; the tests create it
// through ScriptRuntime::New. It stands outside the unnamed namespace, at file level.
NUVRO_SCRIPT_CLASS(GaugeEventListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "GaugeEventListener") {}
