// The ability slot's looks and what it hears: its colours against its side's (and the
// ready and idle tweens toward them), the frame and badge families, the red flash, the
// penalty pulse, the swap flip, the side's manager found on wake and the touch item's
// presses while enabled.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/TestAbilitySlotSide.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityBar;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilitySlotSide;
using Game::Abilities::AbilityPreviewSource;
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// Records what the slot raises: clicks as a count and shown definitions in order, nulls included.
// Decide answers a swap with the value the test has set.
class SlotLookEvents : public ScriptRuntime::Object
{
public:
    void OnClicked(Ref<AbilityBar>) { ++clicks; }
    void OnDefinitionChanged(Ref<AbilityDefinition> definition) { shown.push_back(definition.Get()); }
    bool Decide() { return decision; }

    int clicks = 0;
    std::vector<AbilityDefinition*> shown;
    bool decision = true;
};
} // namespace

NUVRO_SCRIPT_CLASS(SlotLookEvents, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "SlotLookEvents") {}

namespace
{
// The look names plus the one the fixture's sprites start with, which the family test also uses as
// the ability's icon.
std::vector<std::string> LookSpriteNames()
{
    std::vector<std::string> names = AbilityBar::LookSpriteNames();
    names.push_back("Icon");
    return names;
}

// Runs a slot with real sprites and tweens against a test side and preview source, whose fields
// the tests set to steer it. Time moves only through StepFor and the single frame in MakeSlot, so
// colours can be checked at fixed moments.
class AbilitySlotLookTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterMathBindingsInternalCalls();
        // The tween host is shared by all tests, so it is reset here and in TearDown to keep the
        // tweens of one test out of the next.
        Tweening::TweenHost::Reset();
        // Each look name needs a definition in the collection, as the slot switches sprites by
        // name and NameOf reads the name back.
        for (const std::string& name : LookSpriteNames())
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
        m_SideObject = ScriptRuntime::New<ScriptRuntime::Object>();
        m_Side.found = m_SideObject;
        m_Side.sideColour = kSideColour;
        AbilitySlotSide::Install(&m_Side);
        AbilityPreviewSource::Install(&m_Source);
        m_Events = ScriptRuntime::New<SlotLookEvents>();
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        m_Next = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        m_Owner = ScriptRuntime::New<ScriptRuntime::Object>();
    }
    void TearDown() override
    {
        // Taken out before the slots are destroyed, so their OnDisable and OnDestroy find no side
        // and don't call into the fixture's.
        AbilitySlotSide::Install(nullptr);
        AbilityPreviewSource::Install(nullptr);
        for (const auto& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        NuvroEngine::Object::DestroyImmediate(m_Next.Get(), true);
        Tweening::TweenHost::Reset();
        m_Made.clear();
        m_Slot = nullptr;
        m_Events = nullptr;
        m_Ability = m_Next = nullptr;
        m_Owner = m_SideObject = nullptr;
        ScriptLoopTest::TearDown();
    }

    // A slot built inactive with its sprites and touch item, as a prefab loads, then woken.
    void MakeSlot()
    {
        Ref<NuvroEngine::GameObject> slot = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("slot"));
        m_Made.push_back(slot);
        // Inactive until the parts and colour settings are in place, since the slot reads them as
        // it starts up: enabled earlier, it would miss its touch item and have no sprites to
        // paint.
        slot->SetActive(false);
        m_Slot = slot->AddComponent<AbilityBar>();
        m_Slot->m_ReadyColourSetting = kReady;
        m_Slot->m_IdleColourSetting = kIdle;
        m_Slot->m_Frame = Sprite("frame", slot);
        m_Slot->m_Badge = Sprite("badge", slot);
        m_Slot->m_Icon = Sprite("icon", slot);
        m_Slot->m_Glow = Child("glow", slot);
        m_Slot->m_TouchItem = Child("touch", slot)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        slot->SetActive(true);
        // Added after the wake, so the events record only what the test itself causes.
        m_Slot->add_Clicked(AbilityBar::TappedHandler(m_Events, &SlotLookEvents::OnClicked));
        m_Slot->add_DefinitionChanged(AbilityBar::DefinitionHandler(m_Events, &SlotLookEvents::OnDefinitionChanged));
        // The engine's first frame is a short one; the tests' timings start after it.
        m_Loop.Frame(0.05);
    }
    Ref<NuvroEngine::GameObject> Child(const char* name, const Ref<NuvroEngine::GameObject>& parent)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(parent->transform(), false);
        return made;
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name, const Ref<NuvroEngine::GameObject>& parent)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Child(name, parent)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        sprite->Sprite().SetSprite(&m_Collection, "Icon");
        sprite->Sprite().SetColor(Sprite2D::Color{0, 0, 0, 1});
        return sprite;
    }
    void StepFor(double seconds)
    {
        // Each pass runs a script frame and then a tween step, so a coroutine sees the tween
        // values of the pass before. StepFor(0.3) makes six passes; the small bound keeps a
        // rounding rest of the subtraction from adding a seventh.
        for (double left = seconds; left > 1e-9; left -= 0.05)
        {
            m_Loop.Frame(0.05);
            Tweening::TweenHost::Step();
        }
    }
    static std::string NameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    static void ExpectColour(Color expected, const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& what)
    {
        const Sprite2D::Color got = sprite->Sprite().GetColor();
        EXPECT_NEAR(expected.r, got.r, 1e-3f) << what;
        EXPECT_NEAR(expected.g, got.g, 1e-3f) << what;
        EXPECT_NEAR(expected.b, got.b, 1e-3f) << what;
    }

    // The three colours differ from each other in red, green and blue alike, so a check can't pass
    // with the wrong one.
    static constexpr Color kReady{0.9f, 0.8f, 0.7f, 1.0f};
    static constexpr Color kIdle{0.3f, 0.3f, 0.3f, 1.0f};
    static constexpr Color kSideColour{0.1f, 0.4f, 0.9f, 1.0f};

    Game::Abilities::TestAbilitySlotSide m_Side;
    Game::Abilities::TestSlotPreviewSource m_Source;
    Sprite2D::SpriteCollection m_Collection{"SlotLooks", {"slots"}};
    Ref<ScriptRuntime::Object> m_SideObject;
    Ref<AbilityBar> m_Slot;
    Ref<SlotLookEvents> m_Events;
    Ref<AbilityDefinition> m_Ability;
    Ref<AbilityDefinition> m_Next;
    Ref<ScriptRuntime::Object> m_Owner;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(AbilitySlotLookTest, OnWakeTheSlotFindsItsSideAndTakesItsColoursIdle)
{
    MakeSlot();
    EXPECT_EQ(m_SideObject.Get(), m_Slot->Manager().Get());
    EXPECT_EQ(std::vector<AbilityBar*>{m_Slot.Get()}, m_Side.bound) << "enabled: bound to the side's events";
    const Game::Abilities::AbilitySlotColours& colours = m_Slot->Colours();
    EXPECT_FLOAT_EQ(kReady.r, colours.ReadyColour.r);
    EXPECT_FLOAT_EQ(kIdle.r, colours.IdleColour.r);
    EXPECT_FLOAT_EQ(kSideColour.b, colours.OpponentColour.b);
    EXPECT_FLOAT_EQ(1.0f, colours.ExtraColour.g);
    // An idle slot of the own side still has its frame in the ready colour; only the badge and
    // icon show that it is idle.
    ExpectColour(kReady, m_Slot->m_Frame, "frame");
    ExpectColour(kIdle, m_Slot->m_Badge, "badge");
    ExpectColour(kIdle, m_Slot->m_Icon, "icon");
    m_Slot->gameObject()->SetActive(false);
    EXPECT_TRUE(m_Side.bound.empty()) << "disabled: unbound";

    // A manager set beforehand is kept.
    Ref<ScriptRuntime::Object> own = ScriptRuntime::New<ScriptRuntime::Object>();
    Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    m_Made.push_back(second);
    second->SetActive(false);
    Ref<AbilityBar> kept = second->AddComponent<AbilityBar>();
    kept->set_Manager(own);
    second->SetActive(true);
    EXPECT_EQ(own.Get(), kept->Manager().Get());
}

TEST_F(AbilitySlotLookTest, ReadyAndIdleTweensEndInTheOwnOrTheOpponentSidesColour)
{
    struct Case
    {
        bool opponent;
        Color ready;
        Color idle;
    };
    const Case cases[] = {{false, kReady, kIdle}, {true, kSideColour, kSideColour}};
    for (const Case& c : cases)
    {
        // Set before the slot is made, as enabling it already picks between its own and the
        // opponent's colours.
        m_Side.opponent = c.opponent;
        MakeSlot();
        ExpectColour(c.idle, m_Slot->m_Badge, c.opponent ? "opponent on enable" : "own on enable");
        m_Slot->set_Position(50.0f);
        // A meter of 0.6 is past a slot at position 50 and makes it ready; the 0.1 below falls
        // short of it and makes it idle again.
        m_Slot->UpdateMeter(0.6f);
        StepFor(0.3);
        for (const auto* sprite : {&m_Slot->m_Badge, &m_Slot->m_Icon, &m_Slot->m_Frame})
            ExpectColour(c.ready, *sprite, c.opponent ? "opponent ready" : "own ready");
        EXPECT_EQ(nullptr, m_Slot->m_ReadyTween) << "forgotten once complete";
        m_Slot->UpdateMeter(0.1f);
        StepFor(0.3);
        for (const auto* sprite : {&m_Slot->m_Badge, &m_Slot->m_Icon})
            ExpectColour(c.idle, *sprite, c.opponent ? "opponent idle" : "own idle");
    }
}

TEST_F(AbilitySlotLookTest, ARefusalFlashesBadgeAndIconRedTwiceAndEndsInTheirColour)
{
    MakeSlot();
    m_Slot->PlayRefusal();
    // Each swing lasts 0.15 seconds: red at 0.15, back at 0.3, red again at 0.45 and back by 0.6.
    // The last step runs to 0.65, past the end, so the handle is forgotten too.
    StepFor(0.15);
    ExpectColour(Color::red(), m_Slot->m_Badge, "first red");
    ExpectColour(Color::red(), m_Slot->m_Icon, "first red");
    ExpectColour(kReady, m_Slot->m_Frame, "the frame stays");
    StepFor(0.15);
    ExpectColour(kIdle, m_Slot->m_Badge, "back");
    StepFor(0.15);
    ExpectColour(Color::red(), m_Slot->m_Badge, "second red");
    StepFor(0.2);
    ExpectColour(kIdle, m_Slot->m_Badge, "ends in its colour");
    EXPECT_EQ(nullptr, m_Slot->m_FlashTween);

    // A flash cut short by the slot turning ready completes first: no red is left behind.
    m_Slot->FlashRed();
    StepFor(0.1);
    m_Slot->set_Position(10.0f);
    m_Slot->UpdateMeter(0.5f);
    StepFor(0.3);
    ExpectColour(kReady, m_Slot->m_Badge, "ready after a cut flash");
}

TEST_F(AbilitySlotLookTest, ThePenaltyPulseSwingsTowardItsColourWhileTheReductionLasts)
{
    MakeSlot();
    m_Slot->m_PulseColour = Color{1.0f, 0.0f, 0.0f, 1.0f};
    m_Slot->SetAbility(m_Owner, m_Ability);
    EXPECT_FALSE(m_Slot->PulseRunning()) << "no reduction, no pulse";
    m_Source.reduction = 0.25f;
    m_Slot->Refresh();
    ASSERT_TRUE(m_Slot->PulseRunning());
    m_Slot->Refresh();
    StepFor(0.5);
    // Half way: between the idle colour and the pulse colour.
    const Sprite2D::Color half = m_Slot->m_Badge->Sprite().GetColor();
    // At a value of 0.5 the red has gone from 0.3 to 0.65 and the green from 0.3 to 0.15. The
    // checks ask for more than 0.5 and less than 0.25, which leaves room for the one-frame lag.
    EXPECT_GT(half.r, kIdle.r + 0.2f);
    EXPECT_LT(half.g, kIdle.g - 0.05f);
    StepFor(0.5);
    // Near the pulse colour after one half-cycle (the pulse paints the value of the frame before).
    const Sprite2D::Color full = m_Slot->m_Icon->Sprite().GetColor();
    // A value lagging by 0.05 gives a red of 0.3 + 0.7 * 0.95 = 0.965 and a green of 0.3 * 0.05 =
    // 0.015, both within the tolerance.
    EXPECT_NEAR(1.0f, full.r, 0.05f);
    EXPECT_NEAR(0.0f, full.g, 0.05f);

    // Disabled, the slot's coroutines stop; enabled again, the next refresh pulses anew.
    m_Slot->gameObject()->SetActive(false);
    EXPECT_FALSE(m_Slot->PulseRunning());
    m_Slot->gameObject()->SetActive(true);
    m_Slot->Refresh();
    EXPECT_TRUE(m_Slot->PulseRunning());
    const float restarted = m_Slot->m_Badge->Sprite().GetColor().r;
    StepFor(0.3);
    EXPECT_NE(restarted, m_Slot->m_Badge->Sprite().GetColor().r) << "the badge swings again";

    m_Source.reduction = 0.0f;
    m_Slot->Refresh();
    EXPECT_FALSE(m_Slot->PulseRunning());
    // The base colour is back at once, with no frame in between; the steps after it show that
    // neither the tween nor the coroutine paints any more.
    ExpectColour(kIdle, m_Slot->m_Badge, "back to the base colour");
    StepFor(0.3);
    ExpectColour(kIdle, m_Slot->m_Icon, "and no longer pulsing");
}

TEST_F(AbilitySlotLookTest, TheFrameAndBadgeComeFromTheAbilitysFamily)
{
    struct Case
    {
        float castTime;
        int32_t useLimit;
        float stageTime;
        bool unlocked;
        bool special;
        std::string frame;
        std::string badge;
    };
    // The rows fix the order of the families: the first has a cast time, a use limit and a stage
    // time and is timed, the third has a limit and a stage time and is charged. The unlocked
    // suffix can differ between frame and badge, as in _Lit and _LitTimed. The special frame
    // ignores both the cast time and the unlock, and only the use limit changes its badge.
    const Case cases[] = {
        {1.0f, 2, 1.0f, false, false, "SlotFrameTimed", "SlotBadgeTimed"},
        {1.0f, 0, 0.0f, true, false, "SlotFrameTimed_Lit", "SlotBadgeTimed_LitTimed"},
        {0.0f, 2, 1.0f, false, false, "SlotFrameCharged", "SlotBadgeCharged"},
        {0.0f, 2, 0.0f, true, false, "SlotFrameCharged_Gold", "SlotBadgeCharged_Gold"},
        {0.0f, 0, 1.0f, true, false, "SlotFrameStaged_Lit", "SlotBadgeStaged_LitStaged"},
        {0.0f, 0, 0.0f, false, false, "SlotFramePlain", "SlotBadgePlain"},
        {0.0f, 0, 0.0f, true, false, "SlotFramePlain_Gold", "SlotBadgePlain_Gold"},
        {1.0f, 0, 0.0f, true, true, "SlotFrameSpecial", "SlotBadgeSpecial"},
        {0.0f, 3, 0.0f, false, true, "SlotFrameSpecial", "SlotBadgeSpecialCharged"},
    };
    MakeSlot();
    m_Ability->m_IconName = System::String::New("Icon");
    for (const Case& c : cases)
    {
        m_Ability->m_CastTime = c.castTime;
        m_Ability->m_UseLimit = c.useLimit;
        m_Ability->m_Stages = ScriptRuntime::New<Game::Abilities::AbilityStages>();
        m_Ability->m_Stages->StageTime = c.stageTime;
        m_Source.unlocked = c.unlocked;
        m_Side.specialFrame = c.special;
        // Emptied first, so that giving the same definition again is a change and the look is
        // chosen anew from its altered fields.
        m_Slot->SetAbility(nullptr, nullptr);
        m_Slot->SetAbility(m_Owner, m_Ability);
        EXPECT_EQ(c.frame, NameOf(m_Slot->m_Frame)) << c.castTime << " " << c.useLimit << " " << c.stageTime << " " << c.unlocked;
        EXPECT_EQ(c.badge, NameOf(m_Slot->m_Badge)) << c.castTime << " " << c.useLimit << " " << c.stageTime << " " << c.unlocked;
        if (!c.special)
        {
            // Drops the family just checked: the first row, timed with a limit of 2, now shows the
            // plain frame and the charged badge.
            m_Slot->ApplyPlainLook();
            EXPECT_EQ("SlotFramePlain", NameOf(m_Slot->m_Frame));
            EXPECT_EQ(c.useLimit >= 1 ? "SlotBadgeCharged" : "SlotBadgePlain", NameOf(m_Slot->m_Badge));
        }
    }
}

TEST_F(AbilitySlotLookTest, TheSlotWatchesItsOwnerWhileItShowsTheOwnersAbility)
{
    MakeSlot();
    Ref<ScriptRuntime::Object> other = ScriptRuntime::New<ScriptRuntime::Object>();
    m_Slot->SetAbility(m_Owner, m_Ability);
    m_Slot->SetAbility(m_Owner, m_Ability);
    m_Slot->SetDefinition(m_Next);
    m_Slot->SetAbility(other, m_Next);
    m_Slot->SetAbility(nullptr, nullptr);
    // The first call starts the watch and its repeat adds nothing. The new definition and then the
    // new owner each end a watch before starting one, giving null and the owner, then null and the
    // other; emptying the slot adds the last null.
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{m_Owner.Get(), nullptr, m_Owner.Get(), nullptr, other.Get(), nullptr}), m_Side.watched);
    m_Slot->SetAbility(m_Owner, m_Ability);
    // Cleared so that only the end of the watch made by OnDestroy is left to compare.
    m_Side.watched.clear();
    NuvroEngine::Object::DestroyImmediate(m_Slot->gameObject().Get());
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{nullptr}, m_Side.watched) << "a destroyed slot drops its watch";
}

TEST_F(AbilitySlotLookTest, PipsShowTheSidesUseCount)
{
    MakeSlot();
    // The slot makes its pips through this service, so it is installed before the ability with its
    // limit is set. It is shared state and is emptied again at the end.
    AbilityBar::InstallServices({[] { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("pip")); }, nullptr, nullptr});
    m_Ability->m_UseLimit = 3;
    m_Side.useCount = 2;
    m_Slot->SetAbility(m_Owner, m_Ability);
    ASSERT_EQ(3, m_Slot->m_Pips->Count());
    std::vector<bool> shown;
    for (int32_t i = 0; i < 3; ++i)
        shown.push_back((*m_Slot->m_Pips.Get())[i]->activeSelf());
    // A limit of 3 with a count of 2 makes three pips and shows the first two.
    EXPECT_EQ((std::vector<bool>{true, true, false}), shown);
    for (int32_t i = 0; i < 3; ++i)
        NuvroEngine::Object::DestroyImmediate((*m_Slot->m_Pips.Get())[i].Get());
    m_Slot->m_Pips->Clear();
    AbilityBar::InstallServices({});
}

TEST_F(AbilitySlotLookTest, ASwapTurnsAwayAndShowsTheAbilityTheDecisionPicks)
{
    for (bool takeNext : {true, false})
    {
        MakeSlot();
        m_Slot->set_Position(10.0f);
        m_Slot->SetAbility(m_Owner, m_Ability);
        m_Slot->UpdateMeter(0.5f);
        ASSERT_TRUE(m_Slot->IsReady());
        // Forgets the change raised by SetAbility above, so the list holds the swap's alone.
        m_Events->shown.clear();
        m_Events->decision = takeNext;
        m_Slot->StartSwap(m_Next, AbilityBar::SwapDecision(m_Events, &SlotLookEvents::Decide));
        // These hold without a frame run, as the coroutine empties the slot before its first wait.
        EXPECT_FALSE(m_Slot->Usable()) << "not usable while it turns";
        EXPECT_FALSE(m_Slot->IsReady());
        EXPECT_EQ(nullptr, m_Slot->Definition().Get()) << "cleared while turned away";
        StepFor(0.3);
        AbilityDefinition* expected = takeNext ? m_Next.Get() : m_Ability.Get();
        EXPECT_EQ(expected, m_Slot->Definition().Get()) << takeNext;
        // Even a declined swap raises two changes, to null and back to the ability shown before.
        EXPECT_EQ((std::vector<AbilityDefinition*>{nullptr, expected}), m_Events->shown) << takeNext;
        EXPECT_TRUE(m_Slot->Usable());
        EXPECT_TRUE(m_Slot->IsReady()) << "the meter is still past the slot";
        EXPECT_NEAR(0.0f, m_Slot->m_Badge->transform()->localEulerAngles().y, 1e-3f) << "turned back";
    }

    // A swap to the ability shown does nothing; a lock on the slot keeps it unusable.
    m_Events->shown.clear();
    m_Slot->StartSwap(m_Slot->Definition(), AbilityBar::SwapDecision(m_Events, &SlotLookEvents::Decide));
    EXPECT_TRUE(m_Events->shown.empty());
    EXPECT_TRUE(m_Slot->Usable());
    // The loop ended with a declined swap, so m_Ability shows and m_Next is a real change. The
    // lock doesn't stop the swap itself, only the use afterwards.
    m_Side.locked = true;
    m_Events->decision = true;
    m_Slot->StartSwap(m_Next, AbilityBar::SwapDecision(m_Events, &SlotLookEvents::Decide));
    StepFor(0.3);
    EXPECT_EQ(m_Next.Get(), m_Slot->Definition().Get());
    EXPECT_FALSE(m_Slot->Usable());
}

TEST_F(AbilitySlotLookTest, TheTouchItemsTapClicksTheSlotOnlyWhileItIsEnabled)
{
    MakeSlot();
    m_Slot->m_TouchItem->Item().SimulateClick();
    EXPECT_EQ(1, m_Events->clicks);
    m_Slot->set_enabled(false);
    m_Slot->m_TouchItem->Item().SimulateClick();
    EXPECT_EQ(1, m_Events->clicks) << "a disabled slot hears no presses";
    m_Slot->set_enabled(true);
    m_Slot->m_TouchItem->Item().SimulateClick();
    // Two and not three: enabling added one handler, and the one from before was removed on
    // disabling.
    EXPECT_EQ(2, m_Events->clicks);
}

TEST_F(AbilitySlotLookTest, AFlippedSlotMirrorsItsPartsAndMovesItsTouchItem)
{
    MakeSlot();
    m_Slot->m_ScaleRoot = m_Slot->m_Frame->transform();
    for (bool flipped : {true, false})
    {
        // The second pass turns the slot back, so flipping has to undo each change: the offsets 30
        // and 11 change sign, the icon mirrors left to right and the badge top to bottom.
        m_Slot->set_Flipped(flipped);
        EXPECT_FLOAT_EQ(flipped ? -30.0f : 30.0f, m_Slot->m_TouchItem->transform()->localPosition().y);
        EXPECT_FLOAT_EQ(flipped ? -11.0f : 11.0f, m_Slot->m_ScaleRoot->localPosition().y);
        EXPECT_EQ(flipped, m_Slot->m_Icon->Sprite().FlipX());
        EXPECT_FALSE(m_Slot->m_Icon->Sprite().FlipY());
        EXPECT_EQ(flipped, m_Slot->m_Badge->Sprite().FlipY());
    }
}
} // namespace
