// The stat modifier on a side's figure: modifiers of one stat adding up and each undone
// alone, a timed one counting only unpaused play, the change moving with the side's figure
// without a change text, the stat-3 visual, a zero part handing over no change, and the
// hits, heals and ability uses that end an untimed one.

#include "Game/AbilityEffects/StatModifierStatus.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/AbilityEffects/HealInfo.h"
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Battle/OpeningStatus.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::AbilityEffects::StatModifierStatus;
using Game::Figures::FigureInstance;
using Game::Figures::StatChange;
using ScriptRuntime::Ref;

// Keeps the Flag of each StatChange it is handed, in order of arrival. The tests read the length
// of the list as the number of changes a figure was given, and each entry as whether that change
// was to show its text.
class StatChangeRecorder : public ScriptRuntime::Object
{
public:
    void OnChange(Ref<StatChange> change) { announced.push_back(change->Flag); }
    std::vector<bool> announced;
};
} // namespace

NUVRO_SCRIPT_CLASS(StatChangeRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "StatChangeRecorder") {}

namespace
{
constexpr int32_t kStrength = 1;
constexpr int32_t kCritical = 3;

class StatModifierStatusTest : public StatusFamilyTest
{
protected:
    // The defaults make an untimed modifier without a fractional part. The duration of -1 is only
    // a filler there, since an untimed modifier counts nothing down.
    Ref<StatModifierStatus> Modifier(int32_t stat, int32_t bonus, float fraction = 0.0f, bool timed = false, float duration = -1.0f)
    {
        return OnSide(ScriptRuntime::New<StatModifierStatus>(m_Side, stat, bonus, timed, nullptr, fraction, duration));
    }
    static int32_t Bonus(const Ref<FigureInstance>& figure, int32_t stat) { return figure->GetModifierBonus(stat); }
    static float Scale(const Ref<FigureInstance>& figure, int32_t stat) { return figure->GetModifierScale(stat); }
    // First() and Second() name fixed figures, not the one the side is using. After
    // SetFigure(m_FigureB), First() is still the figure that was left, so a test can look at both
    // ends of a move.
    Ref<FigureInstance> First() const { return m_FigureA->Stats(); }
    Ref<FigureInstance> Second() const { return m_FigureB->Stats(); }
    // A hit the figure deals to the other one; a tick of damage over time is no direct hit.
    static void DealHit(const Ref<FigureInstance>& from, const Ref<FigureInstance>& to, bool countsAsHit, bool direct)
    {
        Ref<Game::Battle::HitResult> hit = ScriptRuntime::New<Game::Battle::HitResult>(1, 1, countsAsHit);
        hit->directHit = direct;
        // The attacker has to be set before TakeDamage, because the modifier listens at the figure
        // that deals the hit. The tests read IsEnded right after the call, with no frame run in
        // between.
        hit->attacker = from;
        hit->target = to;
        to->TakeDamage(hit);
    }
    // The heal lands on the second figure, but it is the giver whose modifier may end.
    static void GiveHeal(const Ref<FigureInstance>& from, const Ref<FigureInstance>& to)
    {
        to->Heal(ScriptRuntime::New<Game::AbilityEffects::HealInfo>(from, to, 1));
    }
    // The side's use of an ability of the kind and status effect kind coming to its end.
    void UseAbility(int32_t kind, int32_t statusKind)
    {
        m_Abilities.push_back(NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>());
        m_Abilities.back()->m_Kind = kind;
        m_Abilities.back()->m_StatusKind = statusKind;
        // The use's diminishing step reads game settings this fixture has not.
        m_Abilities.back()->set_Diminishes(false);
        // Reports the use as already carried out, so no ability has to run for the modifier to
        // hear of it.
        m_Side->OnAbilityExecuted(m_Abilities.back());
    }
    // Call this before making the modifier, or the changes of its first application are missed.
    // The subscription is not taken back, so one recorder sees the application, the move to
    // another figure and the end.
    Ref<StatChangeRecorder> Record(const Ref<FigureInstance>& figure)
    {
        Ref<StatChangeRecorder> recorder = ScriptRuntime::New<StatChangeRecorder>();
        figure->add_ModifierApplying(FigureInstance::StatChangeHandler(recorder, &StatChangeRecorder::OnChange));
        return recorder;
    }
};

TEST_F(StatModifierStatusTest, ModifiersOfOneStatAddUpAndEachIsUndoneAlone)
{
    const int32_t base = Bonus(First(), kStrength);
    Ref<StatModifierStatus> raise = Modifier(kStrength, 2);
    Ref<StatModifierStatus> lower = Modifier(kStrength, -1);
    // 2 and -1 together give base + 1.
    EXPECT_EQ(base + 1, Bonus(First(), kStrength));
    EXPECT_EQ(1, raise->Polarity());
    EXPECT_EQ(2, lower->Polarity());
    // The raise goes first although it was applied first. Each ending must subtract its own share:
    // if it put back the value found at its start, the figure would return to base and lose the -1
    // still in force.
    raise->End();
    EXPECT_EQ(base - 1, Bonus(First(), kStrength));
    lower->End();
    EXPECT_EQ(base, Bonus(First(), kStrength));
}

TEST_F(StatModifierStatusTest, ATimedModifierCountsOnlyUnpausedPlay)
{
    Ref<StatModifierStatus> timed = Modifier(2, 1, 0.0f, true, 3.0f);
    // 4 frames before the pause and 7 after it leave the modifier running, and the 12th unpaused
    // frame ends its 3 seconds, so a frame here is worth about a quarter of a second. The 40
    // paused frames would have been more than enough to end it.
    Frames(4);
    m_Battle->Pause(true);
    Frames(40);
    EXPECT_FALSE(timed->IsEnded);
    m_Battle->Resume();
    Frames(7);
    EXPECT_FALSE(timed->IsEnded);
    Frames(1);
    EXPECT_TRUE(timed->IsEnded) << "3 s of unpaused play";
}

TEST_F(StatModifierStatusTest, TheChangeFollowsTheSidesFigureWithoutAChangeText)
{
    Ref<StatChangeRecorder> first = Record(First());
    Ref<StatChangeRecorder> second = Record(Second());
    const int32_t firstBase = Bonus(First(), kCritical);
    const int32_t secondBase = Bonus(Second(), kCritical);
    const float secondScale = Scale(Second(), kCritical);
    // Both parts are set, so every application or reversal hands over two changes, one for the
    // bonus of 3 and one for the fraction of 0.5. That is why the lists below grow in pairs.
    Ref<StatModifierStatus> modifier = Modifier(kCritical, 3, 0.5f);
    EXPECT_EQ((std::vector<bool>{true, true}), first->announced) << "the first application of stat 3 shows its text";

    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(firstBase, Bonus(First(), kCritical));
    EXPECT_EQ(secondBase + 3, Bonus(Second(), kCritical));
    EXPECT_FLOAT_EQ(secondScale + 0.5f, Scale(Second(), kCritical));
    // The old figure has now seen four changes, two announced at the start and two silent
    // reversals. The new figure has seen only the two silent applications.
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), first->announced);
    EXPECT_EQ((std::vector<bool>{false, false}), second->announced);

    // The end must act on the figure the side has now. Taking the change off the first figure
    // would leave the second one 3 too high.
    modifier->End();
    EXPECT_EQ(secondBase, Bonus(Second(), kCritical));
    EXPECT_FLOAT_EQ(secondScale, Scale(Second(), kCritical));
}

TEST_F(StatModifierStatusTest, OnlyAStatThreeModifierShowsItsVisualAtTheFiguresScaleUntilItEnds)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("StatBoostVisual"));
    // The pool has to exist before the modifier is made, since the visual is taken from it on
    // application. The prefab bears the last part of kVisualPath as its name.
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    // Mirrors the figure before the modifier is applied, so that the scale read from the visual
    // below can be told from an unscaled one.
    m_FigureA->transform()->set_localScale(NuvroEngine::Vector3{-1.0f, 1.0f, 1.0f});
    for (int32_t stat : {1, 2, 4})
        EXPECT_EQ(nullptr, Modifier(stat, 1)->Visual) << stat;
    Ref<StatModifierStatus> boost = Modifier(3, 1);
    ASSERT_NE(nullptr, boost->Visual);
    // A reference of the test's own, because End clears the modifier's Visual and the object could
    // not be examined afterwards.
    Ref<NuvroEngine::GameObject> visual = boost->Visual;
    EXPECT_TRUE(visual->activeSelf());
    EXPECT_EQ(-1.0f, visual->transform()->localScale().x) << "facing as the figure does";
    boost->End();
    EXPECT_EQ(nullptr, boost->Visual);
    // The return to the pool is checked only after a frame has run, while the modifier's own
    // reference is gone at once.
    Frames(1);
    EXPECT_FALSE(visual->activeSelf()) << "back in the pool";
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

TEST_F(StatModifierStatusTest, AZeroPartHandsOverNoChange)
{
    Ref<StatChangeRecorder> recorder = Record(First());
    Modifier(2, 4)->End();
    EXPECT_EQ(2u, recorder->announced.size()) << "the bonus and its reversal, no fraction";
    // With both parts zero, neither the application nor the end hands anything over, so the count
    // stays at the 2 left by the first modifier.
    Modifier(2, 0)->End();
    EXPECT_EQ(2u, recorder->announced.size());
}

TEST_F(StatModifierStatusTest, AnUntimedModifierEndsWhenTheFigureUsesItUp)
{
    enum class Act
    {
        DirectHit,
        DamageOverTimeTick,
        UncountedHit,
        HealGiven,
        StatusAbility3,
        StatusAbility5,
        StatusAbility4,
        DamageAbilityOfStatusKind3,
    };
    // The timed rows repeat acts that end an untimed modifier, so Timed alone makes the
    // difference. In the damage ability row the status kind is 3, which would match, so only the
    // ability's own kind keeps the modifier going.
    struct Case
    {
        const char* name;
        int32_t stat;
        bool timed;
        Act act;
        bool ends;
    } cases[] = {
        {"a direct hit dealt", 2, false, Act::DirectHit, true},
        {"a tick of damage over time dealt", 2, false, Act::DamageOverTimeTick, false},
        {"a direct hit that does not count as a hit", 2, false, Act::UncountedHit, false},
        {"a heal given, strength", kStrength, false, Act::HealGiven, true},
        {"a heal given, another stat", kCritical, false, Act::HealGiven, false},
        {"a status ability of effect kind 3", 2, false, Act::StatusAbility3, true},
        {"a status ability of effect kind 5", 2, false, Act::StatusAbility5, true},
        {"a status ability of another effect kind", 2, false, Act::StatusAbility4, false},
        {"a damage ability", 2, false, Act::DamageAbilityOfStatusKind3, false},
        {"timed, a direct hit dealt", 2, true, Act::DirectHit, false},
        {"timed, a heal given", kStrength, true, Act::HealGiven, false},
        {"timed, a status ability of effect kind 5", 2, true, Act::StatusAbility5, false},
    };
    for (const Case& c : cases)
    {
        // The 60 seconds cannot run out, as no frame passes in this loop; whatever ends a modifier
        // here is the act.
        Ref<StatModifierStatus> modifier = Modifier(c.stat, 1, 0.0f, c.timed, 60.0f);
        switch (c.act)
        {
        case Act::DirectHit: DealHit(First(), Second(), true, true); break;
        case Act::DamageOverTimeTick: DealHit(First(), Second(), true, false); break;
        case Act::UncountedHit: DealHit(First(), Second(), false, true); break;
        case Act::HealGiven: GiveHeal(First(), Second()); break;
        case Act::StatusAbility3: UseAbility(Game::Abilities::AbilityDefinition::kStatusKind, 3); break;
        case Act::StatusAbility5: UseAbility(Game::Abilities::AbilityDefinition::kStatusKind, 5); break;
        case Act::StatusAbility4: UseAbility(Game::Abilities::AbilityDefinition::kStatusKind, 4); break;
        case Act::DamageAbilityOfStatusKind3: UseAbility(Game::Abilities::AbilityDefinition::kDamageKind, 3); break;
        }
        EXPECT_EQ(c.ends, bool(modifier->IsEnded)) << c.name;
        // Clears away the modifiers that outlast their act, so the next case starts with its own
        // modifier alone. For the others this is a second End.
        modifier->End();
    }
}

TEST_F(StatModifierStatusTest, TheUntimedEndingsFollowTheSidesFigure)
{
    Ref<StatModifierStatus> modifier = Modifier(kStrength, 2);
    m_Side->SetFigure(m_FigureB);
    // Either act would end the modifier if it still listened to the first figure. Both also land
    // on the side's new figure, so being healed or hit is shown not to use the modifier up.
    GiveHeal(First(), Second());
    DealHit(First(), Second(), true, true);
    EXPECT_FALSE(modifier->IsEnded) << "the figure the side left no longer ends it";
    GiveHeal(Second(), First());
    EXPECT_TRUE(modifier->IsEnded);
}
} // namespace

namespace
{
TEST_F(StatModifierStatusTest, TheOpeningStatusIsAnUntimedStrengthBonusOfTheSetUpsAmount)
{
    const int32_t base = Bonus(First(), kStrength);
    Ref<Game::Abilities::StatusEffect> made = Game::Battle::OpeningStatus::Make(m_Side, 4);
    auto* opening = dynamic_cast<StatModifierStatus*>(made.Get());
    // Stops the test here if the opening status is of another class, since the pointer is used
    // from the next line on.
    ASSERT_NE(nullptr, opening);
    OnSide(Ref<StatModifierStatus>(opening));
    EXPECT_EQ(base + 4, Bonus(First(), kStrength));
    // About 150 seconds at this fixture's frame length, with no act by the figure.
    Frames(600);
    EXPECT_FALSE(opening->IsEnded) << "no clock ends it";
    DealHit(First(), Second(), true, true);
    EXPECT_TRUE(opening->IsEnded) << "the figure's first hit uses it up";
    EXPECT_EQ(base, Bonus(First(), kStrength));
}
} // namespace
