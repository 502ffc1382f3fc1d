// The lock of one ability of a figure: the bar of that ability on the side's hub while the
// figure is shown (unusable, in the lock's look, with its marker), the bar given back when
// another figure is shown or another lock no longer holds it, and the lock's time offline
// and online.

#include "Game/AbilityEffects/AbilityLockEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::AbilityLockEffect;
using ScriptRuntime::Ref;
using LockBar = Ref<Game::Abilities::RecordingAbilityBar>;

// The y position of each bar's icon, and therefore the height at which the marker is expected.
constexpr float kIconHeight = 24.0f;

// Puts three open bars with the ability ids 40, 41 and 42 on the side's hub and makes a pool for
// the marker. A test is offline unless it calls GoOnline, and m_Connection stays null until then.
class AbilityLockEffectTest : public StatusFamilyTest
{
protected:
    void SetUp() override
    {
        StatusFamilyTest::SetUp();
        // The name is the last part of kMarkerPath, the path the effect spawns its marker from.
        Ref<NuvroEngine::GameObject> marker = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("AbilityLockMarker"));
        marker->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(marker, 2);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
            ability->m_Id = 40 + i;
            m_Abilities.push_back(ability);
            LockBar bar = AddSceneScript<Game::Abilities::RecordingAbilityBar>(("bar" + std::to_string(i)).c_str());
            Ref<NuvroEngine::GameObject> icon = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("icon"));
            icon->transform()->SetParent(bar->transform());
            // The x of 3 and z of -1 differ from the marker's 0 and -10, so a marker that copied
            // the icon's whole position instead of its height would be noticed.
            icon->transform()->set_localPosition(NuvroEngine::Vector3{3.0f, kIconHeight, -1.0f});
            bar->m_Icon = icon->AddComponent<Sprite2DToolkit::SpriteComponent>();
            bar->SetDefinition(ability);
            // Opened here, so that a shut bar in a test can only be the work of a lock or a seal.
            bar->SetUsable(true);
            // This is the list RefreshMarker searches for the locked ability.
            m_Side->m_Markers->Add(bar);
            m_Bars.push_back(bar);
        }
    }
    void TearDown() override
    {
        // The current battle setup is static and would carry an online battle into the next test,
        // so it is cleared along with the connection.
        m_Connection.reset();
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        m_Bars.clear();
        StatusFamilyTest::TearDown();
    }
    // A lock of the figure's ability; by default the first figure's, of the second bar's
    // ability.
    Ref<AbilityLockEffect> Lock(float duration, int32_t abilityIndex = 1, Ref<Game::Battle::BattleFigure> figure = nullptr)
    {
        Ref<Game::Figures::FigureStats> target = (figure != nullptr ? figure : m_FigureA)->Stats();
        Ref<AbilityLockEffect> lock = ScriptRuntime::New<AbilityLockEffect>(target, m_Side, m_Abilities[static_cast<size_t>(abilityIndex)], nullptr, duration);
        // Applying runs OnApply, so the bar and the marker can be checked as soon as this helper
        // returns.
        m_Statuses->ApplyToStats(target, lock);
        return lock;
    }
    // The hub shows the figure without its bars being laid out anew.
    void Show(const Ref<Game::Battle::BattleFigure>& figure)
    {
        // The figure is set before the event is raised, because RefreshMarker reads it from the
        // hub when it is called.
        m_Side->m_Figure = figure;
        m_Side->m_FigureChanged.Invoke();
    }
    // Asks for both signs, since a bar can also be shut without the locked look, for instance by a
    // plain SetUsable(false).
    bool Locked(size_t bar) const { return !m_Bars[bar]->Usable() && m_Bars[bar]->ShowsLockedLook(); }
    // Call this before Lock: the effect records in OnApply whether its side is the host, and does
    // not look again for StartedOnHost.
    void GoOnline(bool host, bool confirm)
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(3);
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
        m_Connection->isMaster = host;
        m_Connection->StepReference = 1000;
        m_Connection->serverTime = 1250;
        m_Connection->answerAfterFrames = 1;
        m_Connection->confirmAnswers = confirm;
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frames(1);
            // Ticked after the frame, so a request the lock sends during a frame is already there
            // when the connection works through its answers.
            if (m_Connection != nullptr)
                m_Connection->Tick();
        }
    }

    std::vector<LockBar> m_Bars;
    std::unique_ptr<Game::Online::TestOnlineConnectionManager> m_Connection;
};

TEST_F(AbilityLockEffectTest, TheShownFiguresBarOfTheAbilityIsShutTintedAndMarked)
{
    // The tint is pinned channel by channel, so a change to the constant has to be made here as
    // well.
    EXPECT_EQ(0.0f, AbilityLockEffect::LockTint.r);
    EXPECT_EQ(178.0f / 255.0f, AbilityLockEffect::LockTint.g);
    EXPECT_EQ(1.0f, AbilityLockEffect::LockTint.b);
    EXPECT_EQ(1.0f, AbilityLockEffect::LockTint.a);
    Ref<AbilityLockEffect> lock = Lock(3.0f);
    EXPECT_EQ(2, lock->Polarity());
    EXPECT_TRUE(lock->CanStack());
    EXPECT_TRUE(lock->RefreshesExisting());
    EXPECT_FALSE(lock->NeedsAltFraming());
    // Lock takes index 1 by default, which is the ability with id 41 on the second bar; the bars
    // on either side of it must stay open.
    ASSERT_EQ(m_Bars[1].Get(), lock->LockedBar.Get());
    EXPECT_TRUE(Locked(1));
    const NuvroEngine::Color tint = m_Bars[1]->LockedTint();
    EXPECT_TRUE(tint.r == AbilityLockEffect::LockTint.r && tint.g == AbilityLockEffect::LockTint.g && tint.b == AbilityLockEffect::LockTint.b &&
                tint.a == AbilityLockEffect::LockTint.a);
    EXPECT_TRUE(m_Bars[0]->Usable());
    EXPECT_TRUE(m_Bars[2]->Usable());
    ASSERT_NE(nullptr, lock->Marker);
    // The transform is kept in a local because ending the lock clears lock->Marker, and the checks
    // on the detached marker still need it.
    const Ref<NuvroEngine::Transform> marker = lock->Marker->transform();
    EXPECT_EQ(m_Bars[1]->transform().Get(), marker->parent().Get());
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    const NuvroEngine::Vector3 scale = marker->localScale();
    const NuvroEngine::Vector3 place = marker->localPosition();
    EXPECT_TRUE(scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f);
    EXPECT_TRUE(place.x == 0.0f && place.y == kIconHeight && place.z == -10.0f) << place.x << " " << place.y << " " << place.z;

    lock->End();
    EXPECT_TRUE(m_Bars[1]->Usable());
    EXPECT_FALSE(m_Bars[1]->ShowsLockedLook());
    EXPECT_EQ(nullptr, marker->parent().Get());
    // The marker is detached as soon as the lock ends, but its being inactive is only checked
    // after one more frame.
    Run(1);
    EXPECT_FALSE(marker->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_EQ(nullptr, lock->LockedBar);
    EXPECT_EQ(nullptr, lock->Marker);
    EXPECT_EQ(nullptr, lock->Target);
    EXPECT_EQ(nullptr, lock->Hub);
    EXPECT_EQ(nullptr, lock->Ability);
    EXPECT_EQ(nullptr, lock->Battle);
}

TEST_F(AbilityLockEffectTest, ABarStaysShutWhileAnotherLockHoldsItAndALockOfAMissingAbilityHoldsNone)
{
    struct Case
    {
        const char* name;
        bool secondLock;
        bool seal;
    } cases[] = {
        {"a second lock of the ability", true, false},
        {"a seal of the side on the bar", false, true},
    };
    for (const Case& c : cases)
    {
        Ref<AbilityLockEffect> first = Lock(3.0f);
        // Both locks sit on the same figure and ability, so each has the second bar as its
        // LockedBar and finds the other in the manager's list.
        Ref<AbilityLockEffect> second = c.secondLock ? Lock(3.0f) : nullptr;
        // The seal is entered straight into the shared list, without an effect that would remove
        // it later.
        if (c.seal)
            Game::AbilityEffects::AbilitySealEffect::Sealed().emplace_back(m_Bars[1], nullptr);
        // ReleaseBar runs here and must leave the bar shut in both cases: for the second lock
        // through the manager's list, for the seal through HoldsBar. Only the lock case goes on to
        // check the look, because a seal does not keep it.
        first->End();
        EXPECT_FALSE(m_Bars[1]->Usable()) << c.name;
        if (second != nullptr)
        {
            EXPECT_TRUE(Locked(1)) << "the other lock keeps its look too";
            second->End();
            EXPECT_TRUE(m_Bars[1]->Usable()) << "the last lock gives it back";
        }
        // The seals are static and outlast the loop pass, and ending the first lock left the
        // sealed bar shut. Both are put right so that the next part starts with open bars.
        Game::AbilityEffects::AbilitySealEffect::ResetStatics();
        m_Bars[1]->SetUsable(true);
    }

    // An ability none of the bars shows: no bar is shut, no marker placed.
    Ref<Game::Abilities::AbilityDefinition> missing = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
    // No bar has the id 99, so the search in RefreshMarker finds nothing.
    missing->m_Id = 99;
    m_Abilities.push_back(missing);
    Ref<AbilityLockEffect> lock = ScriptRuntime::New<AbilityLockEffect>(m_FigureA->Stats(), m_Side, missing, nullptr, 3.0f);
    m_Statuses->ApplyToStats(m_FigureA->Stats(), lock);
    EXPECT_EQ(nullptr, lock->LockedBar);
    EXPECT_EQ(nullptr, lock->Marker);
    for (const LockBar& bar : m_Bars)
        EXPECT_TRUE(bar->Usable() && !bar->ShowsLockedLook());
    // Ending a lock that holds neither bar nor marker takes the early returns of both release
    // methods.
    lock->End();
}

TEST_F(AbilityLockEffectTest, TheLockFollowsTheHubsFigureAndShutsABarSomethingOpenedAgain)
{
    Ref<AbilityLockEffect> lock = Lock(10.0f);
    // The second figure has other stats than the target, so the bar and the marker are given back
    // at once, without waiting for a frame.
    Show(m_FigureB);
    EXPECT_EQ(nullptr, lock->Marker) << "another figure: no marker";
    EXPECT_EQ(nullptr, lock->LockedBar);
    EXPECT_TRUE(m_Bars[1]->Usable());
    EXPECT_FALSE(m_Bars[1]->ShowsLockedLook());
    // OnTick shuts a bar only through LockedBar, which is null while the figure is away, so a
    // frame must leave the bar open.
    Run(1);
    EXPECT_TRUE(m_Bars[1]->Usable()) << "nothing is shut while the figure is away";
    Show(m_FigureA);
    EXPECT_TRUE(Locked(1));
    ASSERT_NE(nullptr, lock->Marker);
    EXPECT_EQ(m_Bars[1]->transform().Get(), lock->Marker->transform()->parent().Get());
    // Stands for other code opening the bar while the lock is still running.
    m_Bars[1]->SetUsable(true);
    Run(1);
    EXPECT_FALSE(m_Bars[1]->Usable()) << "the next frame shuts it again";
    lock->End();
    // Going away and back raises the event twice. Had the ended lock still been following the hub,
    // the return of its figure is where it would shut the bar again.
    Show(m_FigureB);
    Show(m_FigureA);
    EXPECT_TRUE(m_Bars[1]->Usable()) << "an ended lock no longer follows the hub";
}

TEST_F(AbilityLockEffectTest, OfflineTheLockEndsAfterItsTimeOfUnpausedBattle)
{
    // Frames of 0.25 s: 3 s are twelve frames, the paused ones not counted.
    Ref<AbilityLockEffect> lock = Lock(3.0f);
    // Six frames use up 1.5 s and leave 1.5 s. The eight paused frames would last 2 s, enough to
    // end the lock if they counted.
    Run(6);
    m_Battle->Pause(true);
    Run(8);
    m_Battle->Resume();
    EXPECT_FALSE(lock->IsEnded);
    // Eleven counted frames make 2.75 s, so the lock must still hold here, and the twelfth brings
    // it to exactly 3 s. Steps of 0.25 have no rounding error in a float, so the end cannot slip
    // by a frame.
    Run(5);
    EXPECT_FALSE(lock->IsEnded);
    EXPECT_TRUE(Locked(1));
    Run(1);
    EXPECT_TRUE(lock->IsEnded);
    EXPECT_TRUE(m_Bars[1]->Usable());
}

TEST_F(AbilityLockEffectTest, OnlineTheHostEndsTheLockOnceAgreedWithTheSeedAndPutsTheGeneratorBack)
{
    GoOnline(true, false);
    Ref<AbilityLockEffect> lock = Lock(0.5f);
    // Server frames of 0.25 s: the time runs out in the second frame and the refused
    // agreement puts back what was left before it.
    Run(2);
    ASSERT_EQ(1u, m_Connection->sent.size());
    // The refusal arrives in this frame. The lock must go on with some time left, but no more than
    // one frame's worth, so that it soon runs out and asks again.
    Run(1);
    EXPECT_FALSE(lock->IsEnded);
    EXPECT_GT(lock->Remaining, 0.0f);
    EXPECT_LE(lock->Remaining, 0.25f);
    m_Connection->confirmAnswers = true;
    // The state is taken just before the frames in which the lock ends. The end runs with the
    // agreed seed, so without a restore the four state words would differ afterwards and later
    // draws would change.
    NuvroEngine::Random::InitState(5);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // Several frames are allowed because the remaining time has to run out again and the new
    // request has to be answered.
    for (int frame = 0; frame < 4 && !lock->IsEnded; ++frame)
        Run(1);
    EXPECT_TRUE(lock->IsEnded);
    EXPECT_TRUE(m_Bars[1]->Usable());
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << "the generator is put back";

    // The other side never ends the lock by its own timer.
    m_Connection->isMaster = false;
    Ref<AbilityLockEffect> waiting = Lock(0.5f);
    // Eight frames are 2 s, four times the length of the lock, and it must still be waiting for
    // the host.
    Run(8);
    EXPECT_FALSE(waiting->IsEnded);
    // Ended by hand, since nothing else in this test would end it.
    waiting->End();
}
} // namespace
