// The control statuses on a side: the periodic stun's cycle of stuns and free time with
// its sound at every stun, its refresh that restarts only the time left, the flash count
// of a stun, the freeze's shut roster, cut action and ice, a freeze on a defeated figure,
// the hits a frozen figure cannot dodge, a resume that reaches a frozen or stunned side,
// and the jam's locks.

#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/Battle/ActionSustain.h"
#include "Game/Toolkits/Tween/TweenHost.h"

#include <gtest/gtest.h>

#include <limits>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::AbilityEffects::AbilityJamStatus;
using Game::AbilityEffects::FreezeStatus;
using Game::AbilityEffects::PeriodicStunStatus;
using ScriptRuntime::Ref;

// Adds one shorthand to the shared fixture. The tests measure time in frames of 0.25 s, so the
// durations below are mostly multiples of that, and a count of frames divided by four gives the
// seconds that have passed.
class ControlStatusesTest : public StatusFamilyTest
{
protected:
    // Takes the times in the constructor's order: whole duration, free time between stuns, length
    // of one stun. Stats and owner stay null, as the stun keeps no stats.
    Ref<PeriodicStunStatus> Stun(float duration, float period, float length)
    {
        return OnSide(ScriptRuntime::New<PeriodicStunStatus>(m_Side, nullptr, nullptr, duration, period, length));
    }
};

// With a 1 s stun and a 3 s period the cycle is 4 s, because the period counts only between stuns.
// In 7 s that gives 4 stunned frames, 12 free, 4 stunned and 8 free, 28 in all, so the effect runs
// out in a free stretch.
TEST_F(ControlStatusesTest, APeriodicStunStopsTheSideAtTheStartOfEachPeriodAndEndsWhileFree)
{
    Game::Core::RecordingSoundPlayer sounds;
    Ref<PeriodicStunStatus> stun = Stun(7.0f, 3.0f, 1.0f);
    // Frame k covers (0.25 k, 0.25 (k + 1)]: stunned over 0-1 s and 4-5 s, the stun's
    // sound ('!') once at the start of each.
    std::string stopped;
    // The bound of 30 lies just above the 28 frames expected, so a stun that never ended would
    // fail the comparison instead of looping forever.
    for (int frame = 0; frame < 30 && !stun->IsEnded; ++frame)
    {
        const size_t played = sounds.m_Requests.size();
        Frames(1);
        // A sound takes precedence over the side's state, so the first frame of a stun shows as
        // '!' and only the following ones as 'S'.
        stopped += sounds.m_Requests.size() > played ? '!' : m_Side->IsDisabled() ? 'S' : '.';
    }
    EXPECT_EQ("!SSS............!SSS........", stopped);
    EXPECT_TRUE(stun->IsEnded);
    EXPECT_FALSE(m_Side->IsDisabled());
    ASSERT_EQ(2u, sounds.m_Requests.size());
    for (const Game::Core::SoundPlayRequest& request : sounds.m_Requests)
    {
        EXPECT_EQ(PeriodicStunStatus::kStunSound, request.name);
        EXPECT_EQ(1.0f, request.volume);
    }
}

TEST_F(ControlStatusesTest, AStunShowsAFlashingCopyOfTheMeterThatEndsTransparentAndGoesWithTheStun)
{
    // The sprite must be on the meter before the stun is applied: the copy is made on application,
    // ahead of any frame, and a component added later would be missing from it.
    m_MeterObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<PeriodicStunStatus> stun = Stun(7.0f, 3.0f, 1.0f);
    ASSERT_NE(nullptr, stun->MeterCopy);
    // A reference of the test's own, so that the copy can still be asked about once the effect has
    // ended.
    Ref<NuvroEngine::GameObject> copy = stun->MeterCopy;
    EXPECT_FALSE(copy->activeSelf()) << "hidden until the first stun";
    EXPECT_EQ(m_MeterObject->transform()->parent().Get(), copy->transform()->parent().Get());
    EXPECT_EQ(-13.0f, copy->transform()->localPosition().z);
    Frames(1);
    ASSERT_TRUE(stun->Stunned);
    EXPECT_TRUE(copy->activeSelf());
    ASSERT_NE(nullptr, stun->FlashTween);
    EXPECT_EQ(10, stun->FlashCount);
    // Changed after the stun has begun, so the later check shows that the copy tracks the meter
    // during the stun and does not merely keep the value it had at the start.
    m_Side->m_MeterBar->SetValue(40.0f);
    // Together with the first frame this makes 1 s, the full ten half-cycles. The even count
    // brings the colour back to its transparent start; an odd one would leave it at the flash
    // colour's alpha of 0.75.
    Frames(3);
    // Ten flashes of 0.1 s: over after the stun's first second, the copy transparent.
    EXPECT_EQ(0.0f, stun->CopySprite->Sprite().GetColor().a);
    EXPECT_EQ(40.0f, copy->GetComponent<Sprite2DToolkit::ProgressBarComponent>()->Value()) << "the copy's fill follows the meter";
    Frames(1);
    EXPECT_FALSE(stun->Stunned);
    EXPECT_FALSE(copy->activeSelf()) << "hidden between stuns";
    stun->End();
    // A frame passes before the check, so it also holds when the destruction is carried out only
    // at the end of a frame.
    Frames(1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(copy.Get())) << "destroyed with the effect";
}

TEST_F(ControlStatusesTest, AStunsVisualPlaysItsStartClipAtEveryStunThenItsLoopAndGoesWithTheStun)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("StunVisual"));
    // The animator sits on a child, not on the root, because the effect looks for it among the
    // visual's children.
    Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("animator"));
    child->transform()->SetParent(prefab->transform());
    child->AddComponent<Sprite2DToolkit::SpriteAnimatorComponent>();
    // A pool of one object guarantees that the instance prepared below is the very one the stun
    // receives.
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    // The clips belong to the pooled object itself: take it out once to give them.
    const Ref<NuvroEngine::GameObject> pooled = Game::Core::ObjectPool::Spawn(System::String::New("StunVisual"), NuvroEngine::Vector3{}, false);
    ASSERT_NE(nullptr, pooled);
    const Ref<Sprite2DToolkit::SpriteAnimatorComponent> animator = pooled->GetComponentInChildren<Sprite2DToolkit::SpriteAnimatorComponent>(true);
    ASSERT_NE(nullptr, animator);
    // The start clip ends half a second (two frames) after it starts.
    animator->Player().AddClip(Sprite2D::AnimationClip{"StunStart", {0, 0, 0}, 4.0f, Sprite2D::WrapMode::kOnce});
    animator->Player().AddClip(Sprite2D::AnimationClip{"StunLoop", {0, 0}, 4.0f, Sprite2D::WrapMode::kLoop});
    // A colour other than white, so that the last colour check can tell a real reset from a sprite
    // that was never touched.
    animator->Sprite().SetColor(Sprite2D::Color{0.5f, 0.5f, 0.5f, 1.0f});
    // Must go back before the stun is applied, as the pool's single object would otherwise still
    // be in use.
    Game::Core::ObjectPool::Release(pooled, true);

    // Gives an empty name when no clip is current, so the comparisons below need no null check.
    auto clip = [&] {
        const Sprite2D::AnimationClip* current = animator->Player().CurrentClip();
        return current != nullptr ? current->name : std::string();
    };
    // Stuns at 0-1 s and 4-5 s; the end at 5.5 s.
    Ref<PeriodicStunStatus> stun = Stun(5.5f, 3.0f, 1.0f);
    ASSERT_EQ(pooled.Get(), stun->Visual.Get());
    EXPECT_EQ(m_Side->transform().Get(), pooled->transform()->parent().Get());
    EXPECT_EQ(0.0f, pooled->transform()->localPosition().x);
    // Already playing on application, before the first frame has brought the first stun.
    EXPECT_EQ("StunStart", clip());
    std::vector<std::string> clips;
    // 24 frames are 6 s, past the end at 5.5 s. Only changes of clip are recorded, so the list
    // shows the order of the clips and not how long each one ran.
    for (int frame = 0; frame < 24; ++frame)
    {
        Frames(1);
        if (clips.empty() || clips.back() != clip())
            clips.push_back(clip());
    }
    EXPECT_EQ((std::vector<std::string>{"StunStart", "StunLoop", "StunStart", "StunLoop"}), clips);
    EXPECT_EQ(0, stun->m_StartClipHandler) << "the start clip's handler went with its end";
    EXPECT_TRUE(stun->IsEnded);
    EXPECT_FALSE(pooled->activeSelf()) << "back in the pool";
    const Sprite2D::Color colour = animator->Sprite().GetColor();
    EXPECT_TRUE(colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f && colour.a == 1.0f) << "white again";
    EXPECT_EQ(nullptr, stun->Visual);
    // The prefab is the test's own object and is removed by hand, so it does not linger into later
    // tests.
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

// The second effect never becomes active. The first one's OnReapply sets Remaining back to its own
// Duration and touches neither the stun timer nor the period timer.
TEST_F(ControlStatusesTest, ASecondStunRestartsTheTimeLeftButNotTheCycle)
{
    Ref<PeriodicStunStatus> stun = Stun(2.0f, 3.0f, 1.0f);
    Frames(2);
    // Read half a second in, in the middle of the 1 s stun, where a restarted cycle would show a
    // different value.
    const float stunTimer = stun->StunTimer;
    Ref<PeriodicStunStatus> again = Stun(2.0f, 3.0f, 1.0f);
    EXPECT_FALSE(again->IsActive);
    EXPECT_EQ(2.0f, stun->Remaining);
    EXPECT_EQ(stunTimer, stun->StunTimer);
    EXPECT_TRUE(stun->Stunned);
}

TEST_F(ControlStatusesTest, AStunFlashesItsTenthsRaisedToAnEvenCount)
{
    // 0.3 s is 3 tenths, odd, so 4. 0.25 s is 2.5 tenths, a half that rounds to the even 2. 0.4 s
    // and 1 s give 4 and 10, already even, and 0 stays 0.
    struct Case
    {
        float length;
        int32_t halfCycles;
    } cases[] = {{0.3f, 4}, {0.25f, 2}, {0.4f, 4}, {1.0f, 10}, {0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.halfCycles, PeriodicStunStatus::FlashHalfCycles(c.length)) << c.length;
    // Capturing starts after the ordinary lengths, so the one error counted belongs to the
    // infinite length, which also yields 0.
    LogCapture log;
    EXPECT_EQ(0, PeriodicStunStatus::FlashHalfCycles(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(ControlStatusesTest, AFreezeOnADefeatedFigureEndsAtOnceAndLetsTheSideGo)
{
    // The health is written directly and before the freeze exists, so the freeze has to notice the
    // defeat while being applied. No frame runs before the checks.
    m_FigureA->Stats()->CurrentHealth = 0;
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 5.0f));
    EXPECT_TRUE(freeze->IsEnded);
    EXPECT_FALSE(m_Side->IsDisabled());
}

TEST_F(ControlStatusesTest, AResumeReachingAFrozenSideStopsItAgainAndTheEndResumesIt)
{
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 1.0f));
    EXPECT_TRUE(m_Side->IsDisabled());
    m_Battle->Pause(true);
    // The resume would set the side going, but the freeze hears of it and stops the side again.
    // The four frames after it are the freeze's whole second.
    m_Battle->Resume();
    EXPECT_TRUE(m_Side->IsDisabled()) << "the battle's resume reached the frozen side";
    Frames(4);
    EXPECT_TRUE(freeze->IsEnded);
    EXPECT_FALSE(m_Side->IsDisabled());
}

TEST_F(ControlStatusesTest, AnEvadedOrHarmlessHitLeavesAFreezeAndADamagingOneBreaksIt)
{
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 5.0f));
    const Ref<Game::Figures::FigureInstance> stats = m_FigureA->Stats();
    // Ten points of damage, but marked as evaded: the amount alone does not break the freeze. The
    // next hit lands with no damage and does not break it either; only the last, landing with 3,
    // meets both conditions.
    Ref<Game::Battle::HitResult> evaded = Hit(10, 2);
    evaded->dodged = true;
    TakeHit(stats, evaded);
    TakeHit(stats, Hit(0, 2));
    EXPECT_FALSE(freeze->IsEnded);
    TakeHit(stats, Hit(3, 1));
    EXPECT_TRUE(freeze->IsEnded);
    EXPECT_FALSE(m_Side->IsDisabled());
}

TEST_F(ControlStatusesTest, AFrozenFigureDodgesNoHitUntilTheFreezeEnds)
{
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 5.0f));
    const Ref<Game::Figures::FigureInstance> stats = m_FigureA->Stats();
    // A hit of no damage: it lands, yet leaves the freeze on.
    Ref<Game::Battle::HitResult> harmless = Hit(0, 2);
    harmless->dodged = true;
    // The freeze clears the evasion flag on the hit object itself before the hit lands, which is
    // why the test can read the result from its own reference.
    stats->TakeDamage(harmless);
    EXPECT_FALSE(harmless->dodged);
    EXPECT_FALSE(freeze->IsEnded);

    // Ended by hand, since the harmless hit left the freeze on. The same kind of hit afterwards
    // keeps its flag, which shows that the freeze has let go of the figure.
    freeze->End();
    Ref<Game::Battle::HitResult> later = Hit(0, 2);
    later->dodged = true;
    stats->TakeDamage(later);
    EXPECT_TRUE(later->dodged) << "the ended freeze no longer reaches the figure's hits";
}

TEST_F(ControlStatusesTest, AFreezeShutsTheRostersInputCutsTheActionAndTurnsTheFigureToIceUntilItEnds)
{
    const Ref<Game::Battle::TeamRoster> roster = m_Battle->m_FirstRoster;
    // Input is switched on first, so that finding it off afterwards is the freeze's doing.
    roster->SetAcceptsInput(true);
    // The tween manager is shared, so the test compares with the count before the freeze instead
    // of expecting a fixed number.
    const int32_t tweens = Tweening::TweenHost::Manager().ActiveCount();
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, roster, nullptr, 5.0f));
    EXPECT_FALSE(roster->AcceptsInput());
    ASSERT_NE(nullptr, m_Side->m_Interrupt.Get());
    EXPECT_TRUE(m_Side->m_Interrupt->interrupted);
    EXPECT_FALSE(m_Side->m_Interrupt->keepPose);
    EXPECT_EQ(m_FigureA.Get(), freeze->Figure.Get());
    EXPECT_EQ(tweens + 1, Tweening::TweenHost::Manager().ActiveCount()) << "the ice comes in";
    // Half a second is longer than the 0.25 s the ice takes to come in, so that tween is over
    // before the running ones are counted again.
    Frames(2);

    // Ended while the battle is paused, the side and its roster wait for the resume.
    m_Battle->Pause(true);
    const int32_t running = Tweening::TweenHost::Manager().ActiveCount();
    // During a pause the end of the freeze lets go of the figure and starts the ice's retreat, but
    // it must not switch the side or roster on, or they would act in a paused battle.
    freeze->End();
    EXPECT_FALSE(roster->AcceptsInput());
    EXPECT_EQ(running + 1, Tweening::TweenHost::Manager().ActiveCount()) << "the ice goes";
    EXPECT_EQ(nullptr, freeze->Figure.Get());
    m_Battle->Resume();

    // The same end without a pause: one frame uses up the 0.25 s, and this time the roster is
    // switched on by the freeze itself.
    Ref<FreezeStatus> again = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, roster, nullptr, 0.25f));
    Frames(1);
    EXPECT_TRUE(again->IsEnded);
    EXPECT_TRUE(roster->AcceptsInput()) << "ended by its time, the freeze lets the roster take touches again";
}

TEST_F(ControlStatusesTest, AFreezeKeepsTheRosterOffWhenTheBattleTurnsItOnAndTheSidesGaugeUnavailable)
{
    // The gauge is chosen by whether the side's figure is the battle's first one, so this has to
    // be set before the freeze is applied.
    m_Battle->m_FirstFigure = m_FigureA;
    const Ref<Game::Battle::TeamRoster> roster = m_Battle->m_FirstRoster;
    roster->SetAcceptsInput(true);
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, roster, nullptr, 5.0f));
    EXPECT_EQ(m_Battle->m_FirstGauge.Get(), freeze->SideGauge.Get()) << "the gauge of the side whose figure is the first";
    EXPECT_FALSE(m_Battle->m_FirstGauge->IsAvailable());
    EXPECT_TRUE(m_Battle->m_SecondGauge->IsAvailable());
    // A pause and resume of the battle turns both rosters on again.
    m_Battle->Pause(true);
    m_Battle->Resume();
    EXPECT_FALSE(roster->AcceptsInput());
    // The other roster is on, which proves that the resume did reach the rosters and that the
    // frozen one was switched off again.
    EXPECT_TRUE(m_Battle->m_SecondRoster->AcceptsInput());
    freeze->End();
    EXPECT_TRUE(roster->AcceptsInput());
    EXPECT_TRUE(m_Battle->m_FirstGauge->IsAvailable());
    // Off and on once more, so that input is newly enabled after the end; a handler left behind
    // would shut it again.
    roster->SetAcceptsInput(false);
    roster->SetAcceptsInput(true);
    EXPECT_TRUE(roster->AcceptsInput()) << "an ended freeze no longer listens";
}

TEST_F(ControlStatusesTest, AFigureDefeatedWhileFrozenEndsTheFreeze)
{
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 5.0f));
    // Here the health goes through the setter while the freeze is already on, so the defeat is
    // announced and ends the freeze without a frame passing.
    m_FigureA->Stats()->SetHealth(0);
    EXPECT_TRUE(freeze->IsEnded);
}

// The two effects overlap on one side. The 0.5 s stun runs out first and must not free a side that
// is still frozen. When the freeze ends, the stun is in its 3 s free stretch, so nothing holds the
// side any more.
TEST_F(ControlStatusesTest, AStunEndingUnderAFreezeLeavesTheSideStopped)
{
    Ref<PeriodicStunStatus> stun = Stun(5.0f, 3.0f, 0.5f);
    Frames(1);
    ASSERT_TRUE(stun->Stunned);
    m_Side->Enable();
    EXPECT_TRUE(m_Side->IsDisabled()) << "a resume reached the stunned side";
    Ref<FreezeStatus> freeze = OnSide(ScriptRuntime::New<FreezeStatus>(m_Side, nullptr, nullptr, 5.0f));
    Frames(2);
    EXPECT_FALSE(stun->Stunned);
    EXPECT_TRUE(m_Side->IsDisabled());
    freeze->End();
    EXPECT_FALSE(m_Side->IsDisabled());
}
// The multiplier starts at 1 and falls first. A step that would pass a bound stops on it and turns
// round: 0.7 less 0.3 would be 0.4 and becomes 0.5, and 1.4 plus 0.3 would be 1.7 and becomes 1.5.
TEST_F(ControlStatusesTest, AJamSwingsTheDamageMultiplierBetweenItsBoundsAndPutsBackExactlyOne)
{
    const Ref<Game::Figures::FigureInstance> stats = m_FigureA->Stats();
    Ref<AbilityJamStatus> jam = OnSide(ScriptRuntime::New<AbilityJamStatus>(m_Side, nullptr, 3.0f, 0.5f, 1.5f, 0.0f, 1.0f, 1.0f));
    std::vector<float> multipliers;
    for (int frame = 0; frame < 8; ++frame)
    {
        Frames(1);
        multipliers.push_back(stats->DamageMultiplier());
    }
    // 0.3 a frame of 0.25 s: down to the lower bound, then up to the upper one.
    const float expected[] = {0.7f, 0.5f, 0.8f, 1.1f, 1.4f, 1.5f, 1.2f, 0.9f};
    for (size_t i = 0; i < multipliers.size(); ++i)
        EXPECT_NEAR(expected[i], multipliers[i], 1e-5f) << "frame " << i;

    // Eight frames have used 2 of the 3 s. The jam's OnReapply is empty, so the first one still
    // has 1 s left, which the next four frames consume.
    Ref<AbilityJamStatus> second = OnSide(ScriptRuntime::New<AbilityJamStatus>(m_Side, nullptr, 3.0f, 0.5f, 1.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(second->IsActive) << "a second jam is dropped";
    EXPECT_EQ(1.0f, jam->Remaining) << "the first keeps its time";
    Frames(4);
    EXPECT_TRUE(jam->IsEnded);
    // Compared exactly, unlike the swinging values: the end assigns 1 and does not rely on the
    // added steps arriving there.
    EXPECT_EQ(1.0f, stats->DamageMultiplier());
}

TEST_F(ControlStatusesTest, AJamLocksASlotAtEveryIntervalAndTheLastLockEndsWithIt)
{
    // Frames of 0.25 s: locks at 0.25, 1.0 and 2.0 s, each of 0.6 s; the jam ends at 2.5 s
    // while the third still runs.
    Ref<AbilityJamStatus> jam = OnSide(ScriptRuntime::New<AbilityJamStatus>(m_Side, nullptr, 2.5f, 0.5f, 1.5f, 0.0f, 1.0f, 0.6f));
    std::vector<Ref<Game::AbilityEffects::AbilityLockStatus>> locks;
    for (int frame = 0; frame < 12 && !jam->IsEnded; ++frame)
    {
        Frames(1);
        // A new lock is recognised by being a different object from the last one noted. The list
        // holds on to each lock, so its final state can be checked after the jam.
        if (jam->CurrentLock != nullptr && (locks.empty() || locks.back().Get() != jam->CurrentLock.Get()))
            locks.push_back(jam->CurrentLock);
    }
    ASSERT_TRUE(jam->IsEnded);
    ASSERT_EQ(3u, locks.size());
    for (const auto& lock : locks)
    {
        EXPECT_TRUE(lock->IsEnded);
        EXPECT_EQ(m_Side.Get(), lock->Side.Get());
        EXPECT_EQ(1, lock->Style);
        EXPECT_EQ(0.6f, lock->Duration);
    }
    EXPECT_LE(locks[0]->TimeLeft, 0.0f) << "the first two run out by themselves";
    EXPECT_LE(locks[1]->TimeLeft, 0.0f);
    // Started at 2.0 s with 0.6 s to run, it is cut off at 2.5 s with about 0.1 s left.
    EXPECT_GT(locks[2]->TimeLeft, 0.0f) << "the last is ended with the jam";
    EXPECT_FALSE(m_Side->HasStatus<Game::AbilityEffects::AbilityLockStatus>());
}

TEST_F(ControlStatusesTest, AJamMarksEverySlotOfItsSideWithAVisualAndLeavesTheFirstSidesMarked)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("JamSlotVisual"));
    // One object for each of the two slots. The second case draws on the same two, so the first
    // must have returned them by then.
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    struct Case
    {
        Ref<Game::Battle::ActionManager> side;
        float scale;
        bool markedAfter;
    };
    // The expected outcome differs by side: the first side's visuals have full scale and its slots
    // stay marked after the jam, while the second side's are at 0.75 and its slots are unmarked.
    const Case cases[] = {{m_Side, 1.0f, true}, {Ref<Game::Battle::ActionManager>(m_SecondActions), 0.75f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // A fresh list on each side, so the jam finds exactly the two slots added here.
        c.side->m_Markers = ScriptRuntime::New<Game::Battle::ActionManager::MarkerList>();
        for (const char* name : {"slotA", "slotB"})
            c.side->m_Markers->Add(AddSceneScript<Game::Abilities::AbilityBar>(name));
        Ref<AbilityJamStatus> jam = ScriptRuntime::New<AbilityJamStatus>(c.side, nullptr, 3.0f, 0.5f, 1.5f, 0.0f, 1.0f, 1.0f);
        m_Statuses->ApplyToBattler(c.side, jam);
        ASSERT_EQ(2, jam->SlotVisuals->Count());
        for (int32_t i = 0; i < 2; ++i)
        {
            const Game::Battle::ActionManager::Marker& marker = (*c.side->m_Markers.Get())[i];
            EXPECT_TRUE(marker->IsMarked());
            Ref<NuvroEngine::Transform> visual = (*jam->SlotVisuals.Get())[i]->transform();
            EXPECT_EQ(marker->transform().Get(), visual->parent().Get());
            EXPECT_EQ(-6.0f, visual->localPosition().z);
            EXPECT_EQ(c.scale, visual->localScale().x);
        }
        // Kept aside because ending the jam clears its list of visuals.
        Ref<NuvroEngine::GameObject> first = (*jam->SlotVisuals.Get())[0];
        jam->End();
        EXPECT_TRUE(first->activeSelf()) << "its particles die out first";
        EXPECT_EQ(nullptr, jam->SlotVisuals);
        for (const Game::Battle::ActionManager::Marker& marker : *c.side->m_Markers.Get())
            EXPECT_EQ(c.markedAfter, marker->IsMarked());
        // The visual is still active right after the end and goes back to the pool only as frames
        // pass.
        Frames(1);
        EXPECT_FALSE(first->activeSelf()) << "back in the pool";
    }
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

} // namespace
