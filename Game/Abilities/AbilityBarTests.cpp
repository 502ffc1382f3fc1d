// The ability slot: ready once the meter reaches its position and idle again below it or
// when it may not be used, its charge pips round the slot (mirrored when flipped), the
// click and long press of a finger, and a repeated binding that changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/TestMadeObjects.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/Animator.h"

namespace
{
using Game::Abilities::AbilityBar;
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

// Counts the slot's events.
class SlotEvents : public ScriptRuntime::Object
{
public:
    void OnClicked(Ref<AbilityBar>) { log.push_back("clicked"); }
    void OnTapped(Ref<AbilityBar>) { log.push_back("tapped"); }
    void OnLongPressed(Ref<AbilityBar>) { log.push_back("long"); }
    void OnDefinitionChanged(Ref<AbilityDefinition>) { log.push_back("definition"); }

    // One list for all four events, so a test checks their order as well as their number.
    std::vector<std::string> log;
};
} // namespace

// Makes the listener known to the script runtime, since SetUp creates it through
// ScriptRuntime::New. The body stays empty because the delegates take its handlers as C++ member
// pointers, not by a registered name.
NUVRO_SCRIPT_CLASS(SlotEvents, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "SlotEvents") {}

namespace
{
// Gives each test a woken slot with a pip root and a glow, its four events wired to m_Events; the
// fixture sets no sprites and no manager, and leaves the ability and owner unbound. TearDown also
// undoes static state, since the installed services and the pool would otherwise reach the next
// test.
class AbilityBarTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterMathBindingsInternalCalls();
        Game::Core::ObjectPool::ResetStatics();
        // Pips come from the pool and go back to it, while the sound function stays null, so the
        // slot has to turn ready without one.
        AbilityBar::InstallServices({[] { return Game::Core::ObjectPool::Spawn(System::String::New(AbilityBar::kPipPath), NuvroEngine::Vector3{0, 0, 0}, true); },
                                     [](Ref<NuvroEngine::GameObject> pip) { Game::Core::ObjectPool::Release(pip); }, nullptr});
        // Built inactive, as a prefab is loaded: its parts are set before it wakes.
        Ref<NuvroEngine::GameObject> slot = Made("slot");
        slot->SetActive(false);
        m_Slot = slot->AddComponent<AbilityBar>();
        m_Slot->m_PipRoot = Made("pips", slot)->transform();
        m_Slot->m_Glow = Made("glow", slot);
        slot->SetActive(true);
        m_Events = ScriptRuntime::New<SlotEvents>();
        // The listener is wired after the slot wakes, so the log holds only what a test itself
        // causes.
        m_Slot->add_Clicked(AbilityBar::TappedHandler(m_Events, &SlotEvents::OnClicked));
        m_Slot->add_LongPressed(AbilityBar::TappedHandler(m_Events, &SlotEvents::OnLongPressed));
        m_Slot->add_Tapped(AbilityBar::TappedHandler(m_Events, &SlotEvents::OnTapped));
        m_Slot->add_DefinitionChanged(AbilityBar::DefinitionHandler(m_Events, &SlotEvents::OnDefinitionChanged));
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        m_Owner = ScriptRuntime::New<ScriptRuntime::Object>();
    }
    void TearDown() override
    {
        // The slot's tweens hold it: they go before the runtime that made it.
        Tweening::TweenHost::Reset();
        AbilityBar::InstallServices({});
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        m_Made.DestroyAll();
        // The pool's own object is not among m_Made and is destroyed separately; the statics are
        // reset afterwards so that the next test does not meet a destroyed pool.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        m_Slot = nullptr;
        m_Events = nullptr;
        m_Ability = nullptr;
        m_Owner = nullptr;
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name, const Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        return m_Made.Make(name, parent);
    }
    void StepFor(double seconds)
    {
        // Taking 0.05 away repeatedly can leave a tiny rounding remainder, which the 1e-9 bound
        // keeps from running an extra frame: 0.2 seconds gives 4 frames and 0.6 gives 12.
        for (double left = seconds; left > 1e-9; left -= 0.05)
            m_Loop.Frame(0.05);
    }

    Ref<AbilityBar> m_Slot;
    Ref<SlotEvents> m_Events;
    Ref<AbilityDefinition> m_Ability;
    Ref<ScriptRuntime::Object> m_Owner;
    Game::Abilities::TestMadeObjects m_Made;
};

TEST_F(AbilityBarTest, TheSlotIsReadyWhileTheMeterHasReachedItsPositionAndItMayBeUsed)
{
    // The position counts from 0 to 100 but the meter reports 0 to 1, so this slot is reached at a
    // fill of 0.40.
    m_Slot->set_Position(40.0f);
    struct Step
    {
        const char* what;
        // A negative value sends no report, so the meter's last fill still stands.
        float meter;
        int usable;  // -1 leaves it
        bool ready;
    };
    // The steps build on one another. At 0.6 the slot is ready, and losing its usability makes it
    // idle; made usable again, it is ready without a new report, because the kept fill of 0.6 is
    // still past 0.40. In the last step even 0.9 leaves the unusable slot idle.
    const Step steps[] = {
        {"short of the position", 0.39f, -1, false}, {"at the position", 0.40f, -1, true}, {"back below", 0.2f, -1, false},
        {"past again", 0.6f, -1, true},           {"made unusable", -1.0f, 0, false},  {"usable again", -1.0f, 1, true},
        {"unusable slots never turn ready", -1.0f, 0, false}, {"", 0.9f, -1, false},
    };
    for (const Step& step : steps)
    {
        if (step.usable >= 0)
            m_Slot->SetUsable(step.usable == 1);
        if (step.meter >= 0.0f)
            m_Slot->UpdateMeter(step.meter);
        EXPECT_EQ(step.ready, m_Slot->IsReady()) << step.what << " " << step.meter;
        // The glow is checked with no frame run in between, so it has to switch together with
        // readiness and not at the next update.
        EXPECT_EQ(step.ready, m_Slot->m_Glow->activeSelf()) << step.what;
    }
}

TEST_F(AbilityBarTest, ChargePipsSitRoundTheSlotAndMirrorWhenFlipped)
{
    Ref<NuvroEngine::GameObject> pip = Made("AbilityPip");
    // The template's name is the last part of kPipPath, the path that the installed spawn function
    // asks for.
    pip->SetActive(false);
    Game::Core::ObjectPool::Instance()->CreatePool(pip, 6);
    m_Ability->m_UseLimit = 3;
    for (bool flipped : {false, true})
    {
        // Without clearing first, the second round would bind the pair already shown, which
        // SetAbility ignores, and binding while flipped would go untested.
        m_Slot->SetAbility(nullptr, nullptr);
        m_Slot->set_Flipped(flipped);
        m_Slot->SetAbility(m_Owner, m_Ability);
        ASSERT_EQ(3, m_Slot->m_Pips->Count());
        // The pips are centred on 90 degrees, straight up, and kPipSpacing apart: 90 + 30, 90 and
        // 90 - 30. Flipping takes 180 from each angle, so the first pip goes from 120 to -60, or
        // from about (-15.5, 26.8) to (15.5, -26.8), on the opposite side of the slot.
        const float angles[2][3] = {{120.0f, 90.0f, 60.0f}, {-60.0f, -90.0f, -120.0f}};
        for (int32_t i = 0; i < 3; ++i)
        {
            const NuvroEngine::Vector3 at = (*m_Slot->m_Pips.Get())[i]->transform()->localPosition();
            const float radians = angles[flipped][i] * 3.14159265358979f / 180.0f;
            EXPECT_NEAR(31.0f * std::cos(radians), at.x, 1e-4f) << flipped << " " << i;
            EXPECT_NEAR(31.0f * std::sin(radians), at.y, 1e-4f) << flipped << " " << i;
            EXPECT_EQ(m_Slot->m_PipRoot.Get(), (*m_Slot->m_Pips.Get())[i]->transform()->parent().Get());
        }
    }
}

// A short press is the finger's tap too, which the side's action manager hears.
TEST_F(AbilityBarTest, ALongPressRaisesItsEventOnceAndNoClickWhileAShortOneClicksAndTapsUnlessIgnored)
{
    struct Case
    {
        double held;
        bool ignoreClicks;
        std::vector<std::string> heard;
    };
    // The limit is the default of 0.5 seconds. A hold of 0.6 is long and its release adds no
    // click; one of 0.2 clicks first and then taps. Ignoring clicks silences both of those but not
    // the long press, and 1.5 seconds, three times the limit, still raises it just once.
    const Case cases[] = {{0.6, false, {"long"}}, {0.2, false, {"clicked", "tapped"}}, {0.2, true, {}}, {1.5, true, {"long"}}};
    for (const Case& c : cases)
    {
        m_Events->log.clear();
        m_Slot->set_IgnoreClicks(c.ignoreClicks);
        m_Slot->OnPress();
        StepFor(c.held);
        m_Slot->OnRelease();
        EXPECT_EQ(c.heard, m_Events->log) << c.held << " " << c.ignoreClicks;
    }
}

// On waking, a slot without its raised arrow's part takes the raised arrow animator's object;
// one given its part keeps it.
TEST_F(AbilityBarTest, TheRaisedArrowsPartIsTheAnimatorsObjectUnlessGiven)
{
    for (bool given : {false, true})
    {
        // A slot of its own is needed because the fixture's has already woken, and the part is
        // chosen on waking.
        Ref<NuvroEngine::GameObject> slot = Made("otherSlot");
        slot->SetActive(false);
        Ref<AbilityBar> bar = slot->AddComponent<AbilityBar>();
        Ref<NuvroEngine::GameObject> arrow = Made("arrow", slot);
        bar->m_RaisedArrowAnimator = arrow->AddComponent<NuvroEngine::Animator>();
        Ref<NuvroEngine::GameObject> part = given ? Made("part", slot) : nullptr;
        bar->m_RaisedArrowPart = part;
        slot->SetActive(true);
        // The part and the animator sit on different objects, so the comparison tells a kept part
        // from a replaced one.
        EXPECT_EQ(given ? part.Get() : arrow.Get(), bar->m_RaisedArrowPart.Get()) << given;
    }
}

TEST_F(AbilityBarTest, BindingTheSameOwnerAndAbilityAgainChangesNothing)
{
    m_Slot->SetAbility(m_Owner, m_Ability);
    EXPECT_EQ(std::vector<std::string>{"definition"}, m_Events->log);
    m_Slot->SetAbility(m_Owner, m_Ability);
    EXPECT_EQ(std::vector<std::string>{"definition"}, m_Events->log) << "no second event";
    // Two nulls differ from the bound pair, so this counts as a change and the event is raised
    // with no ability.
    m_Slot->SetAbility(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"definition", "definition"}), m_Events->log) << "clearing the slot raises it too";
    EXPECT_EQ(nullptr, m_Slot->Definition().Get());
}
} // namespace
