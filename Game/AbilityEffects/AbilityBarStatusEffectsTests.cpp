// The swap status's condition: one object for every swap, accepting whatever it is given;
// the seal of a side's ability bar; the marks on a figure's bars.

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include <set>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/TestBarStatus.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::AbilitySwapConditions;

// The conditions object lives in a static and outlasts a single test, so the fixture drops it in
// its teardown, ahead of the base fixture's own.
class AbilitySwapConditionsTest : public ScriptLoopTest
{
protected:
    void TearDown() override
    {
        AbilitySwapConditions::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(AbilitySwapConditionsTest, OneConditionAcceptsAnything)
{
    ScriptRuntime::Ref<AbilitySwapConditions> conditions = AbilitySwapConditions::Instance();
    // Comparing the addresses shows that the second call hands back the same object and not an
    // equal one.
    EXPECT_EQ(conditions.Get(), AbilitySwapConditions::Instance().Get());
    // Null, the conditions object itself and a string have no type in common, so a condition that
    // looked at its argument would fail on one of them.
    EXPECT_TRUE(conditions->AcceptAny(nullptr));
    EXPECT_TRUE(conditions->AcceptAny(conditions));
    EXPECT_TRUE(conditions->AcceptAny(System::String::New("slot")));
}
} // namespace

// The seal of a side's ability bar: the bar it picks, the take-over of the seal with the
// least time left, the slide and the fall of its seal object, the interruption of the
// ability being charged, and the bar the figure's own bar status keeps shut.
namespace
{
using Game::AbilityEffects::AbilitySealEffect;
using SealBar = ScriptRuntime::Ref<Game::Abilities::RecordingAbilityBar>;

// Puts four usable bars, with ability ids 70 to 73, on the second side. Tests narrow the choice by
// switching bars' game objects off, because an inactive bar is not a candidate for a seal.
class AbilitySealEffectTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        // Named like the last part of kSealPath. A seal of style 0 takes its overlay from this
        // pool, while the other styles do without it.
        GameObjectRef seal = Made("AbilitySeal");
        seal->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(seal, 1);
        for (int i = 0; i < 4; ++i)
        {
            Ref<AbilityDefinition> ability = Ability(0);
            ability->SetId(70 + i);
            SealBar bar = Made(("bar" + std::to_string(i)).c_str())->AddComponent<Game::Abilities::RecordingAbilityBar>();
            bar->Setup(Second(), ability);
            bar->SetUsable(true);
            // The order in which the bars join the side's list counts: the draw is an index into
            // the free bars in this order, which is also the order of m_Bars.
            m_SecondActions->m_Markers->Add(bar);
            m_Bars.push_back(bar);
        }
    }
    void TearDown() override
    {
        // The static list of sealed bars holds references to both bars and seals, so it is emptied
        // before the bars and the battle go.
        AbilitySealEffect::ResetStatics();
        m_Bars.clear();
        LastingEffectsTest::TearDown();
    }
    // Style 2 is the default because it shows nothing, so tests about the choice of bar need
    // neither a touch item nor an icon. The constructor step has to come before OnSide, since
    // applying the seal already needs its side and duration.
    Ref<AbilitySealEffect> Seal(float duration, int32_t style = 2)
    {
        Ref<AbilitySealEffect> seal = ScriptRuntime::New<AbilitySealEffect>();
        seal->ctor(m_SecondActions, style, nullptr, duration);
        return OnSide(m_SecondActions, seal);
    }
    // Gives -1 for a seal whose bar is none of the four. Callers that go on to use the result as
    // an index rely on the seal having found a bar.
    int BarIndex(const Ref<AbilitySealEffect>& seal) const
    {
        for (size_t i = 0; i < m_Bars.size(); ++i)
            if (m_Bars[i].Get() == seal->Bar.Get())
                return static_cast<int>(i);
        return -1;
    }

    std::vector<SealBar> m_Bars;
};

// With one bar taken, three stay free. The test makes the draw itself, then sets the same seed
// again and lets the seal draw. If bar 1 is taken, the free bars are 0, 2 and 3, and a draw of 2
// must give bar 3.
TEST_F(AbilitySealEffectTest, ANewSealPicksOneOfTheFreeBarsWithOneDraw)
{
    Ref<AbilitySealEffect> first = Seal(5.0f);
    const int taken = BarIndex(first);
    ASSERT_GE(taken, 0);
    for (int32_t seed : {3, 11, 29, 101})
    {
        NuvroEngine::Random::InitState(seed);
        // The upper bound is exclusive for integers, so the draw is 0, 1 or 2, one value for each
        // free bar.
        const int32_t draw = NuvroEngine::Random::Range(0, 3);
        const NuvroEngine::Random::State afterOneDraw = NuvroEngine::Random::state();
        std::vector<int> free;
        for (int i = 0; i < 4; ++i)
            if (i != taken)
                free.push_back(i);
        NuvroEngine::Random::InitState(seed);
        Ref<AbilitySealEffect> seal = Seal(5.0f);
        EXPECT_EQ(free[static_cast<size_t>(draw)], BarIndex(seal)) << seed;
        // The generator must stand where one draw leaves it. A further draw would move it on, and
        // two devices sharing a seed would then disagree on whatever is drawn next.
        EXPECT_EQ(afterOneDraw.s0, NuvroEngine::Random::state().s0) << seed;
        EXPECT_FALSE(m_Bars[static_cast<size_t>(BarIndex(seal))]->Usable()) << seed;
        // Ending the seal frees its bar again, so the next seed also starts with exactly three
        // free bars.
        seal->End();
        EXPECT_TRUE(m_Bars[static_cast<size_t>(free[static_cast<size_t>(draw)])]->Usable()) << seed;
    }
}

// Bar 3 is inactive, so three seals fill the side. Their times are 2, 5 and 1, and the shortest is
// made last, which shows that the time left decides and not the order. The newcomer's own 3
// seconds play no part in the choice.
TEST_F(AbilitySealEffectTest, WithEveryBarSealedTheSealWithTheLeastTimeGivesItsBarOver)
{
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilitySealEffect> two = Seal(2.0f);
    Ref<AbilitySealEffect> five = Seal(5.0f);
    Ref<AbilitySealEffect> one = Seal(1.0f);
    const int taken = BarIndex(one);
    Ref<AbilitySealEffect> newcomer = Seal(3.0f);
    EXPECT_TRUE(one->IsEnded);
    EXPECT_FALSE(two->IsEnded);
    EXPECT_FALSE(five->IsEnded);
    EXPECT_EQ(taken, BarIndex(newcomer));
    // The old seal's end would normally make the bar usable, so the newcomer has to disable it
    // after that end.
    EXPECT_FALSE(m_Bars[static_cast<size_t>(taken)]->Usable()) << "the bar stays disabled";
    EXPECT_TRUE(AbilitySealEffect::HoldsBar(m_Bars[static_cast<size_t>(taken)]));
    EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_Bars[3]));
}

// Times of 2, 2 and 4 leave two candidates for the take-over. The search must replace its best
// find only on a strictly smaller time, otherwise the second seal would end in place of the first.
TEST_F(AbilitySealEffectTest, OfSealsWithEqualTimeTheFirstSealedGivesItsBarOver)
{
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilitySealEffect> first = Seal(2.0f);
    Ref<AbilitySealEffect> second = Seal(2.0f);
    Ref<AbilitySealEffect> longer = Seal(4.0f);
    const int taken = BarIndex(first);
    Ref<AbilitySealEffect> newcomer = Seal(3.0f);
    EXPECT_TRUE(first->IsEnded);
    EXPECT_FALSE(second->IsEnded);
    EXPECT_EQ(taken, BarIndex(newcomer));
}

TEST_F(AbilitySealEffectTest, TheSealObjectSlidesDownWithTheTimeThenFallsAndGoesBackToThePool)
{
    // Each slot's touch item sits 30 above it, as the slot's layout puts it.
    for (const SealBar& bar : m_Bars)
    {
        GameObjectRef touch = Made("touchItem", bar->gameObject());
        touch->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 30.0f, 0.0f});
        bar->m_TouchItem = touch->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    Ref<AbilitySealEffect> seal = Seal(4.0f, 0);
    ASSERT_NE(nullptr, seal->Overlay);
    // The test holds the overlay itself, because it follows the object through the fall and into
    // the pool after the seal has ended.
    const Ref<NuvroEngine::Transform> overlay = seal->Overlay;
    EXPECT_EQ(seal->Bar->m_TouchItem->transform().Get(), overlay->parent().Get()) << "the seal sits on the slot's touch item";
    EXPECT_FLOAT_EQ(-15.0f, overlay->localPosition().z);
    // A frame here is a quarter of a second, so 8 frames are 2 of the 4 seconds: half of
    // kSlideDistance, 16 * 2 / 4 = 8 units down.
    Run(8);
    EXPECT_FLOAT_EQ(-8.0f, overlay->localPosition().y);
    // The last frame of its time ends it at y -16 and starts the fall in that frame.
    const float start = seal->Bar->m_TouchItem->transform()->position().y - 16.0f;
    Run(8);
    ASSERT_TRUE(seal->IsEnded);
    // The seal object leaves the touch item before it falls, so from here on its world position is
    // compared and no longer the local one.
    EXPECT_EQ(nullptr, overlay->parent().Get());
    // 600 units at 700 a second: 6/7 s.
    StepFor(0.55, 0.05);
    EXPECT_GT(overlay->position().y, start - 600.0f);
    EXPECT_TRUE(overlay->gameObject()->activeSelf());
    // Now 0.90 s have passed, more than the 0.857 s the fall takes, and the position must stop at
    // exactly 600 units and not run past it.
    StepFor(0.1, 0.05);
    EXPECT_FLOAT_EQ(start - 600.0f, overlay->position().y);
    // One more step of 0.05 s outlasts kReleaseDelay, which is 0.01 s.
    StepFor(0.05, 0.05);
    EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "back in the pool";
}

// Online only the master asks for the end of a seal whose time ran out; the seal ends once
// the other side agrees, and a refusal puts the time back to what it was before the frame
// and asks again; the other side never ends a seal by itself.
TEST_F(AbilitySealEffectTest, OnlineTheMasterAsksForTheEndAndARefusalPutsTheTimeBack)
{
    // Each row gives the role, the other side's answer, whether the seal has ended after five
    // frames, and how many requests were sent after six.
    const struct
    {
        const char* what;
        bool master;
        bool confirm;
        bool ended;
        size_t requests;
    } cases[] = {
        {"the master, agreed", true, true, true, 1},
        {"the master, refused", true, false, false, 2},
        {"the other side", false, true, false, 0},
    };
    for (const auto& c : cases)
    {
        GoOnline(c.master, c.confirm);
        Ref<AbilitySealEffect> seal = Seal(1.0f);
        // Three frames of 0.25 s leave 0.25 of the one second, so the next frame is the one in
        // which the time runs out.
        Run(3);
        ASSERT_FLOAT_EQ(0.25f, seal->TimeLeft) << c.what;
        // The first of these frames uses up the time and sends the master's request; by the end of
        // the second the answer has taken effect.
        Run(2);
        EXPECT_EQ(c.ended, seal->IsEnded) << c.what;
        if (c.master && !c.confirm)
        {
            EXPECT_FLOAT_EQ(0.25f, seal->TimeLeft) << c.what << ": back to the time before the frame";
        }
        if (!c.master)
        {
            // On the other side the time may run out, yet the seal stays and keeps holding its bar
            // until it is told to end.
            EXPECT_FALSE(seal->TimeLeft > 0.0f) << c.what;
        }
        // After a refusal this sixth frame uses up the restored 0.25 again, which brings the
        // second request. After an agreement nothing is left to ask for.
        Run(1);
        EXPECT_EQ(c.requests, m_Connection->sent.size()) << c.what;
        EXPECT_EQ(!c.ended, AbilitySealEffect::HoldsBar(seal->Bar)) << c.what;
        // A seal that outlived its case is ended by hand, so it does not hold a bar during the
        // next one.
        if (!seal->IsEnded)
            seal->End();
    }
}

// Switching bars off forces the choice without a seed: in the first pass bar 0 is the only active
// one, in the second it is the only inactive one. The ability being charged is bar 0's both times.
TEST_F(AbilitySealEffectTest, SealingTheBarOfTheAbilityBeingChargedInterruptsItAndAnotherBarDoesNot)
{
    for (bool sameBar : {true, false})
    {
        m_Bars[1]->gameObject()->SetActive(!sameBar);
        m_Bars[2]->gameObject()->SetActive(!sameBar);
        m_Bars[3]->gameObject()->SetActive(!sameBar);
        m_Bars[0]->gameObject()->SetActive(sameBar);
        m_SecondActions->m_ActingAbility = m_Bars[0]->Definition();
        m_SecondActions->set_IsActing(true);
        // The old record is cleared before watching starts, so the interruption of the first pass
        // cannot be taken for one in the second.
        m_SecondActions->m_Interrupt = nullptr;
        m_SecondActions->WatchInterrupts(Second(), false);
        Ref<AbilitySealEffect> seal = Seal(3.0f);
        EXPECT_EQ(sameBar, m_SecondActions->m_Interrupt != nullptr && m_SecondActions->m_Interrupt->interrupted) << sameBar;
        m_SecondActions->StopWatchingInterrupts();
        m_SecondActions->set_IsActing(false);
        seal->End();
    }
}

// Two holders can keep a bar shut: a seal and the figure's own bar status. When a seal ends it
// must look for the other before it makes the bar usable. Bar 0 is the only active bar, so both
// seals land on it.
TEST_F(AbilitySealEffectTest, ABarTheFigureHoldsAStatusOnStaysUnusableAfterTheSeal)
{
    for (int i = 1; i < 4; ++i)
        m_Bars[static_cast<size_t>(i)]->gameObject()->SetActive(false);
    Ref<Game::AbilityEffects::TestBarStatus> own = ScriptRuntime::New<Game::AbilityEffects::TestBarStatus>(ScriptRuntime::Ref<Game::Abilities::AbilityBar>(m_Bars[0]));
    OnFigure(Second(), own);
    Ref<AbilitySealEffect> seal = Seal(1.0f);
    Run(4);
    EXPECT_TRUE(seal->IsEnded);
    EXPECT_FALSE(m_Bars[0]->Usable());
    // The seal has let go of the bar although it stays unusable, so HoldsBar and Usable answer
    // different questions.
    EXPECT_FALSE(AbilitySealEffect::HoldsBar(m_Bars[0]));
    own->End();
    // With the figure's status gone, a second seal running its full second gives the bar back as
    // usual.
    Ref<AbilitySealEffect> again = Seal(1.0f);
    Run(4);
    EXPECT_TRUE(m_Bars[0]->Usable());
}
} // namespace

// The lock of a side's slot shares the seals' choice of bar: the locks and seals of a battle
// hold one bar each, and with every bar held the shortest of either gives its bar over; the
// status effect manager tells which side's slot a lock or seal holds.
namespace
{
using Game::AbilityEffects::AbilityLockStatus;

// Builds on the seal fixture because a lock is handled as a seal: it converts to a seal reference
// and competes for the same four bars.
class AbilityLockSlotTest : public AbilitySealEffectTest
{
protected:
    Ref<AbilityLockStatus> Lock(float duration, int32_t style = 1)
    {
        Ref<AbilityLockStatus> lock = ScriptRuntime::New<AbilityLockStatus>(m_SecondActions, style, nullptr, duration);
        return OnSide(m_SecondActions, lock);
    }
    int LockIndex(const Ref<AbilityLockStatus>& lock) const { return BarIndex(lock); }
};

TEST_F(AbilityLockSlotTest, LocksAndSealsHoldOneBarEachAndTheShortestGivesItsBarOver)
{
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilityLockStatus> lockTwo = Lock(2.0f);
    Ref<AbilitySealEffect> sealFive = Seal(5.0f);
    Ref<AbilityLockStatus> lockOne = Lock(1.0f);
    // A set drops duplicates, so equality with {0, 1, 2} shows both that no bar is held twice and
    // that the inactive bar 3 was passed over.
    std::set<int> held{LockIndex(lockTwo), BarIndex(sealFive), LockIndex(lockOne)};
    EXPECT_EQ((std::set<int>{0, 1, 2}), held) << "three bars, three holders";
    for (const Ref<AbilitySealEffect>& holder : {Ref<AbilitySealEffect>(lockTwo), sealFive, Ref<AbilitySealEffect>(lockOne)})
    {
        EXPECT_FALSE(holder->Bar->Usable());
        EXPECT_TRUE(m_Statuses->HasBattlerEffectFrom(m_SecondActions, holder->Bar.Get()));
    }
    EXPECT_FALSE(m_Statuses->HasBattlerEffectFrom(m_SecondActions, m_Bars[3].Get()));
    EXPECT_FALSE(m_Statuses->HasBattlerEffectFrom(m_FirstActions, lockOne->Bar.Get())) << "the other side holds no lock";
    const int taken = LockIndex(lockOne);
    // The locks have 2 and 1 seconds left and the seal 5, so a new seal ends a lock: the search
    // for the shortest time covers both kinds.
    Ref<AbilitySealEffect> newcomer = Seal(3.0f);
    EXPECT_TRUE(lockOne->IsEnded);
    EXPECT_FALSE(lockTwo->IsEnded);
    EXPECT_EQ(taken, BarIndex(newcomer));
    EXPECT_FALSE(m_Bars[static_cast<size_t>(taken)]->Usable()) << "the bar goes from the lock to the seal";
    // The index is read while the lock still holds its bar, as the check after its end needs to
    // know which bar that was.
    const int freed = LockIndex(lockTwo);
    lockTwo->End();
    EXPECT_TRUE(m_Bars[static_cast<size_t>(freed)]->Usable());
    EXPECT_FALSE(m_Statuses->HasBattlerEffectFrom(m_SecondActions, lockTwo->Bar.Get())) << "an ended lock holds nothing";
}

// One second is four frames: after three the lock still holds its bar, and the fourth frees it.
// The second half covers a side with no bars, where a plain seal would end at once through OnNoBar
// but a lock stays and counts down its time.
TEST_F(AbilityLockSlotTest, ALockRunsOutAndFreesItsBarAndALockWithoutBarsStillRunsItsTime)
{
    Ref<AbilityLockStatus> lock = Lock(1.0f);
    const int taken = LockIndex(lock);
    ASSERT_GE(taken, 0);
    Run(3);
    EXPECT_FALSE(lock->IsEnded);
    EXPECT_FALSE(m_Bars[static_cast<size_t>(taken)]->Usable());
    Run(1);
    EXPECT_TRUE(lock->IsEnded);
    EXPECT_TRUE(m_Bars[static_cast<size_t>(taken)]->Usable());

    Ref<AbilityLockStatus> bare = ScriptRuntime::New<AbilityLockStatus>(m_FirstActions, 1, nullptr, 1.0f);
    OnSide(m_FirstActions, bare);
    EXPECT_EQ(nullptr, bare->Bar);
    EXPECT_FALSE(bare->IsEnded) << "a side without bars: the lock holds none but lasts";
    Run(4);
    EXPECT_TRUE(bare->IsEnded);
}

// A holder of style 1 (the jam's locks are) shows the seal sprite in place of its bar's
// icon and gives the bar its ability's icon back when it ends, also when a newcomer takes
// the bar over; other styles leave the icon alone.
TEST_F(AbilityLockSlotTest, StyleOneSwapsTheBarsIconForTheSealSpriteUntilTheHolderEnds)
{
    Sprite2D::SpriteCollection collection{"Icons", {"icons"}};
    // The collection needs the seal sprite as well as each bar's own icon, since the swap and the
    // way back both pick sprites by name.
    collection.Add(Sprite2D::SpriteDefinition{AbilitySealEffect::kSealSprite, 0, {}, {8, 8}});
    for (size_t i = 0; i < m_Bars.size(); ++i)
    {
        const std::string icon = "icon" + std::to_string(i);
        collection.Add(Sprite2D::SpriteDefinition{icon, 0, {}, {8, 8}});
        // The definition's icon name is what the end of a holder restores, so it has to match the
        // sprite the bar shows at the start.
        m_Bars[i]->Definition()->m_IconName = Text(icon.c_str());
        m_Bars[i]->m_Icon = Made(("iconOf" + std::to_string(i)).c_str(), m_Bars[i]->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Bars[i]->m_Icon->Sprite().SetSprite(&collection, icon);
    }
    const auto shown = [&](const Ref<AbilitySealEffect>& holder) {
        const Sprite2D::SpriteDefinition* definition = holder->Bar->m_Icon->Sprite().CurrentDefinition();
        return definition != nullptr ? definition->name : std::string();
    };
    const auto iconOf = [&](const Ref<AbilitySealEffect>& holder) { return holder->Bar->Definition()->IconName()->ToUtf8(); };
    const struct
    {
        const char* what;
        bool lock;
        int32_t style;
        bool swapped;
    } cases[] = {
        {"a seal of style 1", false, 1, true},
        {"a lock of style 1", true, 1, true},
        {"a seal of style 0", false, 0, false},
        {"a lock of style 2", true, 2, false},
    };
    for (const auto& c : cases)
    {
        Ref<AbilitySealEffect> holder = c.lock ? Ref<AbilitySealEffect>(Lock(3.0f, c.style)) : Seal(3.0f, c.style);
        ASSERT_NE(nullptr, holder->Bar) << c.what;
        // The bar is kept apart from its holder, so the icon can be checked after the end whatever
        // the holder still refers to.
        const Ref<Game::Abilities::AbilityBar> bar = holder->Bar;
        EXPECT_EQ(c.swapped ? std::string(AbilitySealEffect::kSealSprite) : iconOf(holder), shown(holder)) << c.what;
        holder->End();
        EXPECT_EQ(bar->Definition()->IconName()->ToUtf8(), bar->m_Icon->Sprite().CurrentDefinition()->name) << c.what << ": back at the end";
    }

    // Every bar held by a lock of style 1: the newcomer of style 2 takes the shortest's bar,
    // whose icon comes back.
    m_Bars[3]->gameObject()->SetActive(false);
    Ref<AbilityLockStatus> two = Lock(2.0f);
    Ref<AbilityLockStatus> one = Lock(1.0f);
    Ref<AbilityLockStatus> five = Lock(5.0f);
    const Ref<Game::Abilities::AbilityBar> taken = one->Bar;
    // Style 2 leaves the icon alone, so the icon restored by the ended lock stays visible. A
    // newcomer of style 1 would cover it with the seal sprite again and hide whether it came back.
    Ref<AbilitySealEffect> newcomer = Seal(3.0f, 2);
    ASSERT_TRUE(one->IsEnded);
    ASSERT_EQ(taken.Get(), newcomer->Bar.Get());
    EXPECT_EQ(iconOf(newcomer), shown(newcomer));
    EXPECT_EQ(std::string(AbilitySealEffect::kSealSprite), shown(two)) << "the others keep the seal sprite";
    EXPECT_EQ(std::string(AbilitySealEffect::kSealSprite), shown(five));
    for (const Ref<AbilitySealEffect>& holder : {Ref<AbilitySealEffect>(two), Ref<AbilitySealEffect>(five), newcomer})
        holder->End();
    // The icons were given the address of the local collection. The bars drop them after the last
    // holder has restored its icon and before the collection goes out of scope.
    for (size_t i = 0; i < m_Bars.size(); ++i)
        m_Bars[i]->m_Icon = nullptr;
}

// Figure statuses and side statuses are looked up separately: a bar status answers for its own
// figure and bar, but not for another figure of the side or for the side itself. A mark is found
// by the marked ability's definition and not by its bar.
TEST_F(AbilityLockSlotTest, TheManagerFindsTheFiguresBarStatusAndTheSidesMarkByWhatTheyAreBoundTo)
{
    Ref<Game::AbilityEffects::TestBarStatus> own =
        ScriptRuntime::New<Game::AbilityEffects::TestBarStatus>(ScriptRuntime::Ref<Game::Abilities::AbilityBar>(m_Bars[1]));
    OnFigure(Second(), own);
    EXPECT_TRUE(m_Statuses->HasStatsEffectFrom(Second(), m_Bars[1].Get()));
    EXPECT_FALSE(m_Statuses->HasStatsEffectFrom(Second(), m_Bars[0].Get()));
    EXPECT_FALSE(m_Statuses->HasStatsEffectFrom(Second(1), m_Bars[1].Get()));
    EXPECT_FALSE(m_Statuses->HasBattlerEffectFrom(m_SecondActions, m_Bars[1].Get())) << "a bar status is no lock";
    own->End();
    EXPECT_FALSE(m_Statuses->HasStatsEffectFrom(Second(), m_Bars[1].Get()));

    // The registry is static and keeps its extras along with its marks, so it is reset before use
    // and again at the end, to keep this extra out of later tests.
    Game::AbilityEffects::AbilityMarkRegistry::ResetStatics();
    Ref<Game::Abilities::AbilityExtra> extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    Game::AbilityEffects::AbilityMarkRegistry::Current().KindExtras.emplace_back(0, extra);
    Game::AbilityEffects::AbilityMarkRegistry::Current().Mark(m_SecondActions, m_Bars[2]);
    const ScriptRuntime::Object* marked = m_Bars[2]->Definition().Get();
    EXPECT_EQ(Game::AbilityEffects::AbilityMarkEffect::FindMark(m_SecondActions, m_Bars[2]->Definition()).Get(),
              m_Statuses->FindBattlerEffectFor(m_SecondActions, marked).Get());
    EXPECT_EQ(extra.Get(), Game::Abilities::StatusEffectManager::GetBattlerEffectValue(m_SecondActions, marked).Get());
    EXPECT_EQ(nullptr, m_Statuses->FindBattlerEffectFor(m_SecondActions, m_Bars[0]->Definition().Get()));
    EXPECT_EQ(nullptr, Game::Abilities::StatusEffectManager::GetBattlerEffectValue(m_FirstActions, marked));
    Game::AbilityEffects::AbilityMarkRegistry::ResetStatics();
}
} // namespace

// The marks on a figure's bars: shown only while the figure is the side's current one, ended
// (and forgotten by the registry) once the side starts the marked ability.
namespace
{
using Game::AbilityEffects::AbilityMarkEffect;
using Game::AbilityEffects::AbilityMarkRegistry;

// One bar with a marker object that starts hidden, so a visible marker can only come from a mark.
// The registry is reset on both sides of each test because it is static.
class AbilityMarkEffectTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        AbilityMarkRegistry::ResetStatics();
        m_Marked = Ability(0);
        m_Marked->SetId(81);
        m_Bar = Made("markedBar")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Bar->Setup(Second(), m_Marked);
        m_Bar->m_EqualMarker = Made("equalMarker", m_Bar->gameObject());
        m_Bar->m_EqualMarker->SetActive(false);
        m_Bar->m_LoweredArrow = Made("loweredArrow", m_Bar->gameObject());
        m_SecondActions->m_Markers->Add(m_Bar);
    }
    void TearDown() override
    {
        AbilityMarkRegistry::ResetStatics();
        m_Bar = nullptr;
        m_Marked = nullptr;
        LastingEffectsTest::TearDown();
        // The marks listened to the player data, made on their first use.
        Game::Figures::PlayerData::ResetStatics();
    }
    // The stats go in before SetFigure, because the mark reacts during that call and compares the
    // new figure's stats with its own.
    Ref<Game::Battle::BattleFigure> SwapTo(const Ref<Stats>& stats)
    {
        Ref<Game::Battle::BattleFigure> figure = Made("swappedIn")->AddComponent<Game::Battle::BattleFigure>();
        figure->m_Stats = stats;
        m_SecondActions->SetFigure(figure);
        return figure;
    }

    Ref<AbilityDefinition> m_Marked;
    Ref<Game::Abilities::RecordingAbilityBar> m_Bar;
};

// Leaving and coming back changes what is shown, not the mark itself: it survives the swap and the
// registry still knows it. A second Mark goes to the same effect, and IsMarked stays 1 because it
// answers whether there is a mark, not how many.
TEST_F(AbilityMarkEffectTest, AMarkShowsOnlyWhileItsFigureIsTheCurrentOne)
{
    AbilityMarkRegistry::Current().Mark(m_SecondActions, m_Bar);
    Ref<AbilityMarkEffect> mark = AbilityMarkEffect::FindMark(m_SecondActions, m_Marked);
    ASSERT_NE(nullptr, mark);
    EXPECT_TRUE(m_Bar->m_EqualMarker->activeSelf());
    SwapTo(Second(1));
    EXPECT_FALSE(mark->IsCurrent);
    EXPECT_FALSE(m_Bar->m_EqualMarker->activeSelf()) << "another figure shows nothing";
    SwapTo(Second());
    EXPECT_TRUE(mark->IsCurrent);
    EXPECT_TRUE(m_Bar->m_EqualMarker->activeSelf());
    EXPECT_EQ(1, AbilityMarkRegistry::Current().IsMarked(Second(), m_Marked));
    AbilityMarkRegistry::Current().Mark(m_SecondActions, m_Bar);
    EXPECT_EQ(mark.Get(), AbilityMarkEffect::FindMark(m_SecondActions, m_Marked).Get()) << "a second mark counts on the first";
    EXPECT_EQ(1, AbilityMarkRegistry::Current().IsMarked(Second(), m_Marked));
}

TEST_F(AbilityMarkEffectTest, UsingTheMarkedAbilityEndsTheMarkAndTheRegistryForgetsItAnotherAbilityLeavesIt)
{
    AbilityMarkRegistry::Current().Mark(m_SecondActions, m_Bar);
    Ref<AbilityMarkEffect> mark = AbilityMarkEffect::FindMark(m_SecondActions, m_Marked);
    ASSERT_NE(nullptr, mark);
    // The key is taken while the mark exists and used again after its end, to ask the registry
    // about the same entry both times.
    const std::string key = AbilityMarkRegistry::KeyOf(*Second().Get(), *m_Marked.Get());
    Ref<AbilityDefinition> other = Ability(0);
    other->SetId(82);
    // The side's event is raised directly, so no ability has to run. The other ability has the
    // same user and differs by its id, 82 against 81, which must be enough to leave the mark
    // alone.
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, Second(), other);
    EXPECT_FALSE(mark->IsEnded);
    EXPECT_TRUE(AbilityMarkRegistry::Current().Knows(key));
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, Second(), m_Marked);
    EXPECT_TRUE(mark->IsEnded);
    // Knows looks for the key itself, so a count that merely dropped to 0 and stayed in the map
    // would fail here.
    EXPECT_FALSE(AbilityMarkRegistry::Current().Knows(key));
    EXPECT_FALSE(m_Bar->m_EqualMarker->activeSelf());
    EXPECT_EQ(nullptr, AbilityMarkEffect::FindMark(m_SecondActions, m_Marked));
}

TEST_F(AbilityMarkEffectTest, TheMarkGivesTheExtraOfItsAbilitysKind)
{
    Ref<Game::Abilities::AbilityExtra> extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    Ref<Game::Abilities::AbilityExtra> otherKind = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    // The pair of the wrong kind comes first, so a lookup that took the first entry without
    // comparing kinds would return the wrong extra.
    AbilityMarkRegistry::Current().KindExtras = {{m_Marked->Kind() + 1, otherKind}, {m_Marked->Kind(), extra}};
    // Registered extras alone give nothing: without a mark on the side there is no extra, even for
    // an ability of a listed kind.
    EXPECT_EQ(nullptr, AbilityMarkEffect::FindMarkExtra(m_SecondActions, m_Marked));
    AbilityMarkRegistry::Current().Mark(m_SecondActions, m_Bar);
    EXPECT_EQ(extra.Get(), AbilityMarkEffect::FindMarkExtra(m_SecondActions, m_Marked).Get());
}
} // namespace
