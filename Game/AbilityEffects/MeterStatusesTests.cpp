// The meter's status effects on a side: the drain's count and interval, its refresh that
// runs the whole count again, the drain of no ticks that runs at once even while paused, a
// drain beyond the meter stopping at 0, the thrown chunk, the cap that lowers the meter and
// gives the cap back at its end with its marker, the gain with its polarity, and the
// shatter.

#include "Game/AbilityEffects/MeterStatuses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace
{
using Game::AbilityEffects::MeterCapStatus;
using Game::AbilityEffects::MeterDrainStatus;
using Game::AbilityEffects::MeterGainStatus;
using Game::AbilityEffects::MeterShatterStatus;
using ScriptRuntime::Ref;

class MeterStatusesTest : public StatusFamilyTest
{
protected:
    // Puts the share before the interval but the ticks first, and fills in a null owner. Calling
    // it while a drain runs refreshes that drain, as RefreshesExisting is true.
    Ref<MeterDrainStatus> Drain(int32_t ticks, float share, float interval)
    {
        return OnSide(ScriptRuntime::New<MeterDrainStatus>(m_Side, ticks, nullptr, share, interval));
    }
    // The frames (of 0.25 s, counted from 0) in which the meter went down.
    std::vector<int> DrainFrames(const Ref<MeterDrainStatus>& drain, int frames)
    {
        // Stops as soon as the drain has ended, so callers can pass a generous limit. Only a
        // falling meter is noticed: a tick that takes 0 from an empty meter would not be listed.
        std::vector<int> at;
        for (int i = 0; i < frames && !drain->IsEnded; ++i)
        {
            const float before = Meter();
            Frames(1);
            if (Meter() < before)
                at.push_back(i);
        }
        return at;
    }
};

TEST_F(MeterStatusesTest, ADrainOfThreeTicksEveryTwoSecondsDrainsAtZeroTwoAndFourThenEnds)
{
    // The first drain does not wait for the interval, and the later ones count from the start, not
    // from that first drain. Three times 0.125 leaves 0.625.
    Ref<MeterDrainStatus> drain = Drain(3, 0.125f, 2.0f);
    // Frame k ends at 0.25 (k + 1) s: drains at 0.25 s, 2 s and 4 s.
    EXPECT_EQ((std::vector<int>{0, 7, 15}), DrainFrames(drain, 40));
    EXPECT_TRUE(drain->IsEnded);
    EXPECT_FLOAT_EQ(0.625f, Meter());
}

TEST_F(MeterStatusesTest, ARefreshAfterTwoOfThreeDrainsGivesThreeMore)
{
    Ref<MeterDrainStatus> drain = Drain(3, 0.0625f, 1.0f);
    // Six frames reach 1.5 seconds, with drains at 0.25 and 1 second, so one of the three is still
    // due when the refresh comes.
    EXPECT_EQ((std::vector<int>{0, 3}), DrainFrames(drain, 6));
    Ref<MeterDrainStatus> again = Drain(3, 0.0625f, 1.0f);
    EXPECT_FALSE(again->IsActive) << "the newcomer only refreshed the running drain";
    // OnReapply resets the count and nothing else, so the two drains already made no longer count.
    EXPECT_EQ(0, drain->TicksDone);
    // The timer stood at 1.5 seconds, so the next drains come at 2, 3 and 4 seconds. Counted from
    // the refresh these are frames 1, 5 and 9. A timer that began again would have drained on
    // frame 0.
    EXPECT_EQ((std::vector<int>{1, 5, 9}), DrainFrames(drain, 40)) << "the timer kept going";
    EXPECT_TRUE(drain->IsEnded);
    // Two drains before the refresh and three after it make five, which leaves 0.6875.
    EXPECT_FLOAT_EQ(1.0f - 5 * 0.0625f, Meter());
}

TEST_F(MeterStatusesTest, ADrainOfNoTicksDrainsOnceOnItsFirstFrameEvenWhilePausedAndEnds)
{
    // The pause comes before the effect is applied, so the drain can only get through by way of
    // the Inactive exception in OnTick.
    m_Battle->Pause(true);
    Ref<MeterDrainStatus> drain = Drain(0, 0.25f, 2.0f);
    EXPECT_TRUE(drain->Inactive);
    // OnApply returns before it spawns a marker, so there is none whether or not the pool has a
    // prefab.
    EXPECT_EQ(nullptr, drain->Visual);
    Frames(1);
    EXPECT_TRUE(drain->IsEnded);
    EXPECT_FLOAT_EQ(0.75f, Meter());
}

TEST_F(MeterStatusesTest, ADrainBeyondTheMeterStopsAtZero)
{
    m_Side->SetMeterFraction(0.1f);
    // The share of 0.5 is more than the 0.1 left, so the first drain takes just the rest and the
    // meter is exactly 0.
    Ref<MeterDrainStatus> drain = Drain(2, 0.5f, 1.0f);
    Frames(1);
    EXPECT_EQ(0.0f, Meter());
    // Five frames in all pass the second drain at 1 second. It takes nothing but is counted, and
    // so the effect still ends.
    Frames(4);
    EXPECT_EQ(0.0f, Meter());
    EXPECT_TRUE(drain->IsEnded);
}

TEST_F(MeterStatusesTest, ACapLowersAFullerMeterAndItsEndGivesTheCapBackButNotTheMeter)
{
    // The meter starts above the coming cap of 1 - 0.3, to show that lowering the cap pulls the
    // meter down with it.
    m_Side->SetMeterFraction(0.9f);
    Ref<MeterCapStatus> cap = OnSide(ScriptRuntime::New<MeterCapStatus>(m_Side, nullptr, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(0.7f, m_Side->MeterCap());
    EXPECT_FLOAT_EQ(0.7f, Meter());
    m_Side->SetMeterFraction(1.0f);
    EXPECT_FLOAT_EQ(0.7f, Meter()) << "the meter fills no further than the cap";
    // Four frames are the full second of the cap's duration.
    Frames(4);
    EXPECT_TRUE(cap->IsEnded);
    EXPECT_FLOAT_EQ(1.0f, m_Side->MeterCap());
    // Only the cap is given back. The meter stays at 0.7 until something fills it.
    EXPECT_FLOAT_EQ(0.7f, Meter());
}

TEST_F(MeterStatusesTest, AGainAddsOnceWithinTheCapAndEndsAndALossIsHarmful)
{
    m_Side->SetMeterFraction(0.5f);
    // 0.5 + 0.75 would be 1.25, which the cap holds at 1. The effect has ended when the call
    // returns, as OnApply ends it without waiting for a frame.
    Ref<MeterGainStatus> gain = OnSide(ScriptRuntime::New<MeterGainStatus>(m_Side, nullptr, 0.75f));
    EXPECT_TRUE(gain->IsEnded);
    EXPECT_FLOAT_EQ(1.0f, Meter());
    // Polarity can still be asked after the end, because OnDeactivate clears the side but not the
    // amount.
    EXPECT_EQ(1, gain->Polarity());
    EXPECT_EQ(0, m_Statuses->Effects->Count());

    // The polarity of the loss is read before it is applied, since it depends on nothing but the
    // sign of the amount.
    Ref<MeterGainStatus> loss = ScriptRuntime::New<MeterGainStatus>(m_Side, nullptr, -0.25f);
    EXPECT_EQ(2, loss->Polarity());
    OnSide(loss);
    EXPECT_FLOAT_EQ(0.75f, Meter());
}
TEST_F(MeterStatusesTest, AShatterStopsTheSideTakesItsShareAndLetsItGoAfterItsTime)
{
    m_Side->SetMeterFraction(0.75f);
    // The frame sprite is set before the shatter starts, because TintFrame returns without a tween
    // when there is none.
    m_Side->m_FrameSprite = AddSceneScript<Sprite2DToolkit::SpriteComponent>("frameSprite");
    const auto colour = [this] { return m_Side->m_FrameSprite->Sprite().GetColor(); };
    const auto tinted = [&] {
        const Sprite2D::Color c = colour();
        // Exact comparison works because the tint's last step has a progress of 1, and the resume
        // handler writes kTint directly.
        return c.r == MeterShatterStatus::kTint.r && c.g == MeterShatterStatus::kTint.g && c.b == MeterShatterStatus::kTint.b && c.a == 1.0f;
    };
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 1.0f, 0.5f));
    // Holds without a frame having passed: the coroutine runs up to its first wait while the
    // effect is being applied.
    EXPECT_TRUE(m_Side->IsDisabled());
    // The crack shows over 1 s, the side stands 1 s, the crack shakes 0.5 s, the shards 0.1 s.
    Frames(4);
    // The fourth frame completes the second of the crack, after which the share is taken: 0.75 -
    // 0.5.
    EXPECT_FLOAT_EQ(0.25f, Meter());
    EXPECT_TRUE(tinted()) << "tinted over the first quarter second";
    // Pause and resume follow each other with no frame between, so the shatter's times do not
    // move.
    m_Battle->Pause(true);
    m_Battle->Resume();
    EXPECT_TRUE(m_Side->IsDisabled()) << "the battle's resume reached the side during the shatter";
    EXPECT_TRUE(tinted()) << "and the tint is back";
    Frames(4);
    // Eight frames are 2 seconds, when the shake is still to come. The end is due at 2.6 seconds,
    // within the next four frames.
    EXPECT_FALSE(shatter->IsEnded);
    Frames(4);
    EXPECT_TRUE(shatter->IsEnded);
    EXPECT_FALSE(m_Side->IsDisabled());
    // The fade back starts just before the effect ends and takes 0.25 seconds, so it needs frames
    // of its own after IsEnded.
    Frames(2);
    EXPECT_EQ(1.0f, colour().g) << "white again";
    EXPECT_EQ(1.0f, colour().r);
}

TEST_F(MeterStatusesTest, AShattersCrackSitsOverTheShareFadesInShakesAndGoesBackToThePool)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterCrack"));
    prefab->AddComponent<Game::AbilityEffects::SegmentedBar>();
    // The prefab carries the last part of kCrackPath as its name, and the pool finds it by that.
    // Without this pool Crack would be null and the shatter would only wait.
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    m_Side->SetMeterFraction(0.75f);
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 0.5f, 0.5f));
    ASSERT_NE(nullptr, shatter->Crack);
    // Kept in a local because OnDeactivate clears the effect's own reference, and the bar is still
    // looked at after the end.
    Ref<Game::AbilityEffects::SegmentedBar> crack = shatter->Crack;
    EXPECT_EQ(m_Side->transform().Get(), crack->transform()->parent().Get());
    // 75 filled less 0.5 of the capacity of 100.
    EXPECT_EQ(25.0f, crack->transform()->localPosition().x) << "the fill less the share of the capacity";
    EXPECT_EQ(-15.0f, crack->transform()->localPosition().z);
    EXPECT_EQ(0.0f, crack->Alpha());
    Frames(2);
    EXPECT_NEAR(0.5f, crack->Alpha(), 1e-4f) << "half way through its second";
    EXPECT_FLOAT_EQ(0.75f, Meter()) << "the share is taken once the crack shows";
    // Goes to 1.25 seconds, a frame past the end of the fade, so the wait for the tween is over
    // and the share has been taken.
    Frames(3);
    EXPECT_EQ(1.0f, crack->Alpha());
    EXPECT_FLOAT_EQ(0.25f, Meter());
    // The limit of 20 frames keeps a shatter that never ends from hanging the test; the assertion
    // after the loop reports it.
    for (int frame = 0; frame < 20 && !shatter->IsEnded; ++frame)
        Frames(1);
    ASSERT_TRUE(shatter->IsEnded);
    EXPECT_EQ(0.0f, crack->Alpha()) << "hidden after its shake";
    EXPECT_EQ(0.0f, crack->transform()->localPosition().y) << "an even number of shakes ends where it began";
    EXPECT_EQ(nullptr, shatter->Crack);
    // The prefab is an object made by the test itself, so the test destroys it.
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

TEST_F(MeterStatusesTest, AShattersCrackSitsOnTheSecondMeterWhileTheSideShowsIt)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterCrack"));
    prefab->AddComponent<Game::AbilityEffects::SegmentedBar>();
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("secondMeter"));
    second->transform()->SetParent(m_Side->transform(), false);
    m_Side->m_SecondMeterBar = second->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    // The second bar holds 90 while the first shows 75, so the crack's place tells which of the
    // two was read: 90 - 50 is 40, where the first would give 25.
    m_Side->m_SecondMeterBar->SetValue(90.0f);
    m_Side->m_UsesSecondMeter = true;
    m_Side->SetMeterFraction(0.75f);
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 0.5f, 0.5f));
    ASSERT_NE(nullptr, shatter->Crack);
    EXPECT_EQ(40.0f, shatter->Crack->transform()->localPosition().x) << "the second meter's fill less the share of the capacity";
    // Only the place matters here, so the shatter is ended without running a frame.
    shatter->End();
    // The side is switched back before the second bar is destroyed, so it does not go on pointing
    // at a dead object.
    m_Side->m_UsesSecondMeter = false;
    m_Side->m_SecondMeterBar = nullptr;
    NuvroEngine::Object::DestroyImmediate(second.Get());
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

TEST_F(MeterStatusesTest, AShatterEndedEarlyStopsAndLetsTheSideGoUnlessTheBattleIsPaused)
{
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 2.0f, 0.5f));
    Frames(1);
    m_Battle->Pause(true);
    // Ended after 0.25 seconds, while the crack is still showing and the battle is paused. This is
    // the case where OnDeactivate stops the coroutine but must not free the side.
    shatter->End();
    EXPECT_EQ(nullptr, shatter->Routine);
    EXPECT_TRUE(m_Side->IsDisabled()) << "the paused battle keeps the side stopped";
    m_Battle->Resume();
    // The shatter's handler was removed at its end, so this resume frees the side and nothing
    // stops it again.
    EXPECT_FALSE(m_Side->IsDisabled());
    // Five seconds are well past the first second, after which a coroutine still running would
    // have taken the share.
    Frames(20);
    EXPECT_FLOAT_EQ(1.0f, Meter()) << "the share was never taken";
}
TEST_F(MeterStatusesTest, AShattersGlowSitsOverTheMeterAndItsShardsComeAfterTheShakeBothDyingOutAfterwards)
{
    std::vector<Ref<NuvroEngine::GameObject>> prefabs;
    for (const char* name : {"MeterShatterGlow", "MeterShatterShards"})
    {
        prefabs.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        // A pool of one means the object spawned and released below is the one the shatter will
        // get later.
        Game::Core::ObjectPool::Instance()->CreatePool(prefabs.back(), 1);
    }
    // The pool's one shards object, to watch.
    const Ref<NuvroEngine::GameObject> shards = Game::Core::ObjectPool::Spawn(System::String::New("MeterShatterShards"), NuvroEngine::Vector3{}, false);
    ASSERT_NE(nullptr, shards);
    Game::Core::ObjectPool::Release(shards, true);
    // The meter sits at x 10 under the side; its capacity is 100.
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 0.5f, 0.5f));
    ASSERT_NE(nullptr, shatter->Glow);
    const Ref<NuvroEngine::GameObject> glow = shatter->Glow;
    EXPECT_EQ(m_Side->transform().Get(), glow->transform()->parent().Get());
    const NuvroEngine::Vector3 place = glow->transform()->localPosition();
    // The middle of the meter: x 10 plus half of the capacity of 100.
    EXPECT_TRUE(place.x == 60.0f && place.y == 0.0f && place.z == -20.0f) << place.x << " " << place.y << " " << place.z;
    EXPECT_FALSE(shards->activeSelf()) << "no shards before the shake";
    int frames = 0;
    // Counts the frames until the shards turn active, at most 20, so a missing spawn fails the
    // check below instead of looping forever.
    while (frames < 20 && !shards->activeSelf())
    {
        Frames(1);
        ++frames;
    }
    // 1 s of crack, 0.5 s of stop and 0.5 s of shake.
    EXPECT_EQ(8, frames);
    ASSERT_TRUE(shards->activeSelf());
    EXPECT_EQ(m_Side->transform().Get(), shards->transform()->parent().Get());
    const NuvroEngine::Vector3 shardsPlace = shards->transform()->localPosition();
    EXPECT_TRUE(shardsPlace.x == 60.0f && shardsPlace.y == 0.0f && shardsPlace.z == -20.0f);
    // FadeOutParticles clears both references in the same step that spawns the shards, while the
    // objects themselves are still active.
    EXPECT_EQ(nullptr, shatter->Glow) << "both are left to die out";
    EXPECT_EQ(nullptr, shatter->Shards);
    // Two frames cover the last 0.1 seconds of the shatter and the time the particles take to
    // return to the pool.
    Frames(2);
    EXPECT_TRUE(shatter->IsEnded);
    EXPECT_FALSE(glow->activeSelf()) << "both back in the pool";
    EXPECT_FALSE(shards->activeSelf());
    NuvroEngine::Object::DestroyImmediate(prefabs[0].Get());
    NuvroEngine::Object::DestroyImmediate(prefabs[1].Get());
}

TEST_F(MeterStatusesTest, AShatterEndedWhileItCracksLetsItsGlowDieOut)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterShatterGlow"));
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    // The duration of 2 seconds is never reached: the effect is ended in its first second, while
    // Routine is still set.
    Ref<MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<MeterShatterStatus>(m_Side, nullptr, 2.0f, 0.5f));
    Frames(1);
    // Read before End, which clears the member. The local is then the only way to see what becomes
    // of the object.
    const Ref<NuvroEngine::GameObject> glow = shatter->Glow;
    ASSERT_NE(nullptr, glow);
    shatter->End();
    EXPECT_EQ(nullptr, shatter->Glow);
    // An early end stops the glow by the same route as a normal one, so it is not switched off at
    // once.
    EXPECT_TRUE(glow->activeSelf()) << "it dies out first";
    Frames(2);
    EXPECT_FALSE(glow->activeSelf()) << "then goes back to the pool";
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

TEST_F(MeterStatusesTest, AChunkIsAMeterCopyOfTheShareThrownUpByA2DBodyAndGoneAfterHalfASecond)
{
    // The effect is never applied; ThrowChunk is called directly and needs just Battler and its
    // meter bar.
    Ref<MeterDrainStatus> drain = ScriptRuntime::New<MeterDrainStatus>(m_Side, 1, nullptr, 0.25f, 1.0f);
    drain->Battler = m_Side;
    m_Side->SetMeterFraction(0.5f);
    // Added before the throw, because the chunk is a copy of the meter object and blinks only if
    // the copy has a sprite.
    m_MeterObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    const int tweens = Tweening::TweenHost::Manager().ActiveCount();
    // The generator is seeded, asked once for the angle and seeded again, so ThrowChunk draws the
    // same number. It has to be the first draw after the second seeding.
    NuvroEngine::Random::InitState(99);
    const int32_t angle = NuvroEngine::Random::Range(70, 110);
    NuvroEngine::Random::InitState(99);
    Ref<NuvroEngine::GameObject> chunk = drain->ThrowChunk(0.25f);
    ASSERT_NE(nullptr, chunk);
    EXPECT_EQ(m_MeterObject->transform()->parent().Get(), chunk->transform()->parent().Get());
    // The meter sits at x 10, and half of the capacity of 100 is filled.
    EXPECT_EQ(10.0f + 50.0f, chunk->transform()->localPosition().x) << "at the meter's fill";
    EXPECT_EQ(4.0f, chunk->transform()->localPosition().y);
    EXPECT_EQ(25.0f, chunk->GetComponent<Sprite2DToolkit::ProgressBarComponent>()->Value()) << "the share of the capacity";
    Ref<Sprite2DToolkit::SpriteComponent> sprite = chunk->GetComponent<Sprite2DToolkit::SpriteComponent>();
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(1, sprite->Sprite().SortingOrder()) << "above the meter";
    EXPECT_EQ(tweens + 1, Tweening::TweenHost::Manager().ActiveCount()) << "its blink";
    Ref<NuvroEngine::Rigidbody2D> body = chunk->GetComponent<NuvroEngine::Rigidbody2D>();
    ASSERT_NE(nullptr, body);
    EXPECT_FLOAT_EQ(MeterDrainStatus::kChunkMass, body->mass());
    // Read before a frame has run, so gravity has not changed it yet: 1000 / 5 gives a speed of
    // 200.
    const NuvroEngine::Vector2 velocity = body->velocity();
    EXPECT_NEAR(1000.0f / MeterDrainStatus::kChunkMass, std::hypot(velocity.x, velocity.y), 0.01f) << "an impulse of 1000";
    EXPECT_NEAR(float(angle), std::atan2(velocity.y, velocity.x) * 180.0f / 3.14159265f, 0.01f);
    EXPECT_GE(angle, 70);
    EXPECT_LE(angle, 109);
    // 0.25 seconds is 0.05 past the blink's delay, so the alpha has already left 1.
    Frames(1);
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(chunk.Get()));
    EXPECT_LT(sprite->Sprite().GetColor().a, 1.0f) << "blinking from 0.2 s";
    // Three frames make 0.75 seconds, beyond the lifetime of 0.5.
    Frames(2);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(chunk.Get())) << "destroyed after 0.5 s";
}

TEST_F(MeterStatusesTest, TheDrainMarkerSitsUnderItsSideFurtherRightOnTheSecondSide)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterDrainMarker"));
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    // Runs both sides in turn, as OnApply picks the marker's x by comparing the side with the
    // battle's second one.
    for (const Ref<Game::Battle::ActionManager>& side : {m_Side, Ref<Game::Battle::ActionManager>(m_SecondActions)})
    {
        Ref<MeterDrainStatus> drain = ScriptRuntime::New<MeterDrainStatus>(side, 3, nullptr, 0.1f, 10.0f);
        // Applied directly to the given side, since the fixture's OnSide helper is not told which
        // side to use.
        m_Statuses->ApplyToBattler(side, drain);
        ASSERT_NE(nullptr, drain->Visual);
        EXPECT_EQ(side->transform().Get(), drain->Visual->transform()->parent().Get());
        EXPECT_EQ(side.Get() == m_Side.Get() ? 0.0f : 0.8f, drain->Visual->transform()->localPosition().x);
        EXPECT_EQ(1.0f, drain->Visual->transform()->localScale().y);
        EXPECT_TRUE(drain->Visual->activeSelf());
        drain->End();
        // ReleaseMarker clears the reference when it gives the marker back.
        EXPECT_EQ(nullptr, drain->Visual);
    }
    // The pool has free markers here, so the missing one is due to the tick count and not to an
    // empty pool.
    Ref<MeterDrainStatus> none = OnSide(ScriptRuntime::New<MeterDrainStatus>(m_Side, 0, nullptr, 0.1f, 10.0f));
    EXPECT_EQ(nullptr, none->Visual) << "a drain of no ticks shows none";
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

TEST_F(MeterStatusesTest, TheCapMarkerSitsUnderTheSideAtItsPlace)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterCapMarker"));
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    // The 5 seconds do not run out, as no frame passes before the effect is ended by hand.
    Ref<MeterCapStatus> cap = OnSide(ScriptRuntime::New<MeterCapStatus>(m_Side, nullptr, 0.25f, 5.0f));
    ASSERT_NE(nullptr, cap->Visual);
    EXPECT_EQ(m_Side->transform().Get(), cap->Visual->transform()->parent().Get());
    const NuvroEngine::Vector3 at = cap->Visual->transform()->localPosition();
    EXPECT_EQ(175.0f, at.x);
    EXPECT_EQ(2.0f, at.y);
    EXPECT_EQ(-6.0f, at.z);
    EXPECT_TRUE(cap->Visual->activeSelf());
    cap->End();
    EXPECT_EQ(nullptr, cap->Visual);
    NuvroEngine::Object::DestroyImmediate(prefab.Get());
}

} // namespace
