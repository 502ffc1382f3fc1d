// The meter speed statuses on the status family's battle scene: the whole and fractional
// changes and what ending gives back, one meter speed status to a side, the speed bonus
// suspended by one and back after it, the marked amount, a second bonus dropped, the
// pooled burst, overlay and particles they show over the side's meter (its second meter in
// the overlay's own colours), and the clips the meter and its frame play.

#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"

namespace
{
using Game::AbilityEffects::MeterSpeedStatus;
using Game::AbilityEffects::SpeedBonusStatus;
using ScriptRuntime::Ref;

// Fixture with one side at a neutral speed, factories that build and apply a status in one call,
// and pools a test fills when it wants to see a burst, particles or an overlay. Tests that fill no
// pool still check the numbers, since a missing pooled look leaves the status running.
class SpeedStatusesTest : public DamageStatusTest
{
protected:
    void SetUp() override
    {
        DamageStatusTest::SetUp();
        // The live list is class-wide and holds raw pointers, so an entry left by an earlier test
        // would upset ActiveCount and Active.
        MeterSpeedStatus::ResetStatics();
        // From 0 and 1, what a test reads off the side is the statuses' own contribution.
        m_Side->set_SpeedModifier(0);
        m_Side->set_FillSpeedMultiplier(1.0f);
    }
    void TearDown() override
    {
        // Some tests leave a status running. This empties the list without ending them, so no
        // pointer to them outlives the test.
        MeterSpeedStatus::ResetStatics();
        // The prefabs go before the base class takes its scene down.
        TearDownPools();
        DamageStatusTest::TearDown();
    }
    Ref<MeterSpeedStatus> Whole(int32_t amount, float duration)
    {
        Ref<MeterSpeedStatus> effect = ScriptRuntime::New<MeterSpeedStatus>();
        // The argument order picks the overload: a whole amount before the owner is the whole
        // form, an owner before a float amount the fractional one. The owner is null in these
        // tests.
        effect->ctor(m_Side, amount, nullptr, duration);
        return OnSide(effect);
    }
    Ref<MeterSpeedStatus> Fraction(float amount, float duration)
    {
        Ref<MeterSpeedStatus> effect = ScriptRuntime::New<MeterSpeedStatus>();
        effect->ctor(m_Side, nullptr, amount, duration);
        return OnSide(effect);
    }
    Ref<SpeedBonusStatus> Bonus(int32_t plain, int32_t marked, float duration)
    {
        Ref<SpeedBonusStatus> effect = ScriptRuntime::New<SpeedBonusStatus>();
        // The amounts go in as plain, then marked; which one counts depends on the figure the side
        // holds.
        effect->ctor(m_Side, plain, marked, nullptr, duration);
        return OnSide(effect);
    }
    // Gives the figure a definition that lists the marker ability.
    void GiveMarker(const Ref<Stats>& stats)
    {
        // The lines below write through Definition, so it must be set by the time this call
        // returns.
        SetElement(stats, 6);
        // A fresh list replaces any entries the definition had, leaving the marker as the only
        // ability listed.
        stats->Definition->Abilities = ScriptRuntime::New<Game::Figures::FigureDefinition::EntryList>();
        stats->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(SpeedBonusStatus::kMarkerAbilityId, 50));
    }
    // Reads the whole modifier only; a fractional status shows in FillSpeedMultiplier instead.
    int32_t Speed() const { return m_Side->SpeedModifier(); }
    // A pool of one object named after the path's file, kept for the test's end.
    Ref<NuvroEngine::GameObject> Pool(const char* name)
    {
        Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        // An inactive prefab is passed over by Out, which then finds only an object the pool has
        // handed out.
        prefab->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
        m_Prefabs.push_back(prefab);
        return prefab;
    }
    // The one object the pool of that name has out, or none.
    static Ref<NuvroEngine::GameObject> Out(const char* name)
    {
        const auto placed = NuvroEngine::Object::FindObjectsOfType<NuvroEngine::Transform>();
        for (const Ref<NuvroEngine::Transform>& found : *placed.Get())
            if (found != nullptr && found->gameObject()->activeSelf() && found->gameObject()->name()->ToUtf8().rfind(name, 0) == 0)
                return found->gameObject();
        return nullptr;
    }
    // The overlay's prefab: its two looks, anchor and fill as children.
    void PoolOverlays()
    {
        Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeterOverlay"));
        prefab->SetActive(false);
        m_Prefabs.push_back(prefab);
        Ref<Game::Battle::MeterOverlay> overlay = prefab->AddComponent<Game::Battle::MeterOverlay>();
        // Makes a named child under the prefab; passing false keeps its local placement instead of
        // its world one.
        const auto child = [&prefab](const char* name) {
            Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
            made->transform()->SetParent(prefab->transform(), false);
            return made;
        };
        overlay->m_HasteChild = child("haste");
        overlay->m_SlowChild = child("slow");
        overlay->m_Anchor = child("anchor")->transform();
        overlay->m_Fill = child("fill")->transform();
        // Pooled last, once the children and fields are wired, so that copies of the prefab have
        // them. Two are needed at once when a suspended bonus keeps its overlay while a meter
        // speed status borrows another.
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    }
    // activeSelf reads the look's own switch, whatever the state of the overlay above it.
    static bool Shows(const Ref<NuvroEngine::GameObject>& child) { return child->activeSelf(); }
    void TearDownPools()
    {
        for (const Ref<NuvroEngine::GameObject>& prefab : m_Prefabs)
            NuvroEngine::Object::DestroyImmediate(prefab.Get());
        // Drops the references to the destroyed prefabs, so a second call would find nothing to
        // destroy.
        m_Prefabs.clear();
    }
    std::vector<Ref<NuvroEngine::GameObject>> m_Prefabs;
};

TEST_F(SpeedStatusesTest, AWholeBonusIsGivenBackAtTheEnd)
{
    Ref<MeterSpeedStatus> effect = Whole(2, 1.0f);
    EXPECT_EQ(2, Speed());
    EXPECT_EQ(1, MeterSpeedStatus::ActiveCount());
    // A Run step counts as a quarter of a second here, so four use up the duration of 1.
    Run(4);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(0, Speed());
    EXPECT_EQ(0, MeterSpeedStatus::ActiveCount());
}

// The live statuses are what an accessory's cue warning reads to choose the group it pauses.
TEST_F(SpeedStatusesTest, WhileOneLivesAnAccessorysWarningPausesTheEffectsGroup)
{
    EXPECT_STREQ(Game::Core::SoundPlayer::kMusicGroup, Game::Battle::AccessoryEffectRunner::WarningSoundGroup());
    Ref<MeterSpeedStatus> effect = Whole(2, 1.0f);
    // The group is read before, during and after the status with no step run between, so it has to
    // follow the live list at once.
    EXPECT_STREQ(Game::Core::SoundPlayer::kEffectsGroup, Game::Battle::AccessoryEffectRunner::WarningSoundGroup());
    effect->End();
    EXPECT_STREQ(Game::Core::SoundPlayer::kMusicGroup, Game::Battle::AccessoryEffectRunner::WarningSoundGroup());
}

TEST_F(SpeedStatusesTest, AFractionMovesTheClampedMultiplierAndEndingAddsItBack)
{
    // Each row starts from 1. An amount of 1.5 would reach 2.5 and is held at 2; the end subtracts
    // the full 1.5 and leaves 0.5. With -1.5 the sum of -0.5 is held at 0.05, and adding 1.5 back
    // gives 1.55.
    struct Case
    {
        float amount;
        float during;
        float after;
    } cases[] = {
        {-0.5f, 0.5f, 1.0f},
        {-1.5f, 0.05f, 1.55f}, // clamped while on, so the end is not the start
        {1.5f, 2.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // The clamped rows do not end at 1, so the start value is set again for each row.
        m_Side->set_FillSpeedMultiplier(1.0f);
        Ref<MeterSpeedStatus> effect = Fraction(c.amount, 1.0f);
        EXPECT_FLOAT_EQ(c.during, m_Side->FillSpeedMultiplier()) << c.amount;
        // The fractional form must leave the whole modifier alone.
        EXPECT_EQ(0, Speed());
        Run(4);
        EXPECT_TRUE(effect->IsEnded);
        EXPECT_FLOAT_EQ(c.after, m_Side->FillSpeedMultiplier()) << c.amount;
    }
}

TEST_F(SpeedStatusesTest, AHasteOfEitherFormLooksHastedUntilItEndsAndASlowNever)
{
    // One float column serves both forms; the whole rows are cast, so 2.0 becomes a bonus of 2 and
    // -1.0 one of -1.
    struct Case
    {
        const char* what;
        bool whole;
        float amount;
        float looked;
    } cases[] = {
        {"whole haste", true, 2.0f, 1.0f},
        {"fractional haste", false, 0.5f, 1.0f},
        {"whole slow", true, -1.0f, 0.0f},
        {"fractional slow", false, -0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Ref<MeterSpeedStatus> effect = c.whole ? Whole(static_cast<int32_t>(c.amount), 10.0f) : Fraction(c.amount, 10.0f);
        // Two steps make half a second, longer than the 0.25 of kHasteLookSeconds, so the look has
        // reached its final strength when it is read. The same wait follows the end.
        Run(2);
        EXPECT_EQ(c.looked, m_FigureA->HasteIntensity()) << c.what;
        effect->End();
        Run(2);
        EXPECT_EQ(0.0f, m_FigureA->HasteIntensity()) << c.what << ": the end takes the look back";
    }
}

TEST_F(SpeedStatusesTest, TheHasteLookFollowsTheSidesFigureAndGoesAtOnceWhenTheBattleIsOver)
{
    Ref<MeterSpeedStatus> effect = Fraction(0.5f, 10.0f);
    Run(2);
    // The new figure must take on the look while the same status runs on.
    m_Side->SetFigure(m_FigureB);
    Run(2);
    EXPECT_EQ(1.0f, m_FigureB->HasteIntensity());
    // With the battle over, the look has to be gone as soon as End returns, so no step is run
    // before the check. The test above waits two steps instead.
    m_Battle->m_IsOver = true;
    effect->End();
    EXPECT_EQ(0.0f, m_FigureB->HasteIntensity());
}

TEST_F(SpeedStatusesTest, ASecondMeterSpeedStatusEndsTheFirst)
{
    Ref<MeterSpeedStatus> first = Whole(2, 5.0f);
    Ref<MeterSpeedStatus> second = Whole(-1, 5.0f);
    EXPECT_TRUE(first->IsEnded);
    EXPECT_TRUE(second->IsActive);
    // The first status gives its 2 back before the second takes 1 off: 2 - 2 - 1 = -1. Had both
    // stayed on, the sum would be 1.
    EXPECT_EQ(-1, Speed());
    ASSERT_EQ(1, MeterSpeedStatus::ActiveCount());
    // The count alone could hide the wrong survivor, so the entry itself is compared.
    EXPECT_EQ(second.Get(), MeterSpeedStatus::Active().front());
    second->End();
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, ADurationBelowZeroNeverRunsOut)
{
    Ref<MeterSpeedStatus> meter = Whole(1, -1.0f);
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, -1.0f);
    // Forty steps are ten seconds. The bonus is suspended by the meter status all that time, so
    // this also covers the countdown of a suspended one.
    Run(40);
    EXPECT_FALSE(meter->IsEnded);
    EXPECT_FALSE(bonus->IsEnded);
}

TEST_F(SpeedStatusesTest, ABonusIsSuspendedWhileAMeterSpeedStatusIsHeldAndComesBackAfterIt)
{
    // Applied while one is held: suspended at once.
    Ref<MeterSpeedStatus> meter = Whole(1, 1.0f);
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, 5.0f);
    EXPECT_TRUE(bonus->Suspended);
    // Only the meter status's 1 is on the side; the bonus of 3 is held back.
    EXPECT_EQ(1, Speed());
    Run(4);
    EXPECT_TRUE(meter->IsEnded);
    EXPECT_FALSE(bonus->Suspended);
    // The meter status took its 1 off and the bonus put its 3 on without a new call from the test.
    EXPECT_EQ(3, Speed());

    // One arriving later suspends it too; its countdown runs on meanwhile.
    Ref<MeterSpeedStatus> later = Fraction(0.5f, 1.0f);
    EXPECT_TRUE(bonus->Suspended);
    // The bonus took its 3 off, and a fraction adds nothing to the whole modifier, so 0 is left.
    EXPECT_EQ(0, Speed());
    Run(4);
    EXPECT_EQ(3, Speed());
    // Two one-second runs have passed, both spent suspended, and both count: 5 - 1 - 1 = 3.
    EXPECT_EQ(3.0f, bonus->Remaining);
    bonus->End();
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, AFigureWithTheMarkerGetsTheMarkedAmountAndTheEndTakesOffWhatIsApplied)
{
    // Only the second figure gets the marker, and it gets it before it joins the side, so the
    // ability is there to be found when the figure changes.
    GiveMarker(m_FigureB->Stats());
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, 5.0f);
    EXPECT_EQ(3, Speed());
    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(5, bonus->AppliedAmount);
    // The change swaps the amounts: 3 comes off and 5 goes on. Adding without taking off would
    // give 8.
    EXPECT_EQ(5, Speed());
    bonus->End();
    // The end must subtract AppliedAmount, here 5; subtracting the plain 3 would leave 2 on the
    // side.
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, ASecondBonusIsDroppedAndTheFirstKeepsItsTime)
{
    Ref<SpeedBonusStatus> first = Bonus(3, 5, 2.0f);
    Run(4);
    Ref<SpeedBonusStatus> second = Bonus(4, 4, 2.0f);
    EXPECT_FALSE(second->IsActive);
    // One of the first bonus's two seconds is gone, and the newcomer has not set it back to 2.
    EXPECT_EQ(1.0f, first->Remaining);
    EXPECT_EQ(3, Speed());
    // A dropped bonus still uses up a number. Comparing the two numbers keeps the test independent
    // of how many bonuses were made before it.
    EXPECT_EQ(first->Number + 1, second->Number);
}
TEST_F(SpeedStatusesTest, TheBurstSitsBesideTheMeterBySignAndTag)
{
    using Game::AbilityEffects::SpeedLooks;
    // The tag decides the sign of x, while y depends on both the tag and the sign of the effect.
    struct Case
    {
        bool positive;
        bool topMeter;
        NuvroEngine::Vector3 offset;
    } cases[] = {
        {true, true, {-60, -75, -140}},
        {true, false, {60, 125, -140}},
        {false, true, {-60, -125, -140}},
        {false, false, {60, 75, -140}},
    };
    for (const Case& c : cases)
    {
        const NuvroEngine::Vector3 offset = SpeedLooks::BurstOffset(c.positive, c.topMeter);
        // Float vectors are compared exactly and print their numbers on a failure.
        EXPECT_EQ((std::vector<float>{c.offset.x, c.offset.y, c.offset.z}), (std::vector<float>{offset.x, offset.y, offset.z})) << c.positive << c.topMeter;
    }

    Pool("HasteBurst");
    // Both bursts are pooled, so the check that no haste burst is out cannot pass merely for want
    // of a pool.
    Pool("SlowBurst");
    m_Side->transform()->set_position(NuvroEngine::Vector3{100.0f, 200.0f, 0.0f});
    Whole(-1, 1.0f);
    Ref<NuvroEngine::GameObject> slow = Out("SlowBurst");
    ASSERT_NE(nullptr, slow);
    EXPECT_EQ(nullptr, Out("HasteBurst"));
    const NuvroEngine::Vector3 at = slow->transform()->position();
    // The side is untagged and the effect a slow, so the offset is (60, 75, -140), added to the
    // side's (100, 200, 0).
    EXPECT_EQ((std::vector<float>{160, 275, -140}), (std::vector<float>{at.x, at.y, at.z}));
}

TEST_F(SpeedStatusesTest, TheParticlesLieAlongTheMeterFrameUntilTheStatusEnds)
{
    Pool("HasteParticles");
    Pool("SpeedBonusParticles");
    Ref<NuvroEngine::GameObject> frame = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("frame"));
    frame->transform()->SetParent(m_Side->transform(), false);
    // The height of 8 is there to show that the particles do not take over the frame's y.
    frame->transform()->set_localPosition(NuvroEngine::Vector3{30.0f, 8.0f, 0.0f});
    m_Side->m_FrameSprite = frame->AddComponent<Sprite2DToolkit::SpriteComponent>();
    // The width is read from the sprite, so the expected place holds for whatever size it has.
    const float width = m_Side->m_FrameSprite->Sprite().Size().x;

    for (const char* name : {"HasteParticles", "SpeedBonusParticles"})
    {
        SCOPED_TRACE(name);
        Ref<Game::Abilities::StatusEffect> effect;
        if (std::string(name) == "HasteParticles")
            effect = Whole(2, 1.0f);
        else
            effect = Bonus(3, 3, 1.0f);
        Ref<NuvroEngine::GameObject> particles = Out(name);
        ASSERT_NE(nullptr, particles);
        EXPECT_EQ(m_Side->transform().Get(), particles->transform()->parent().Get());
        const NuvroEngine::Vector3 local = particles->transform()->localPosition();
        // The particles are centred along the frame: its x of 30 plus half its width, y at 0, and
        // z at kFrameDepth.
        EXPECT_EQ((std::vector<float>{30.0f + width * 0.5f, 0.0f, -20.0f}), (std::vector<float>{local.x, local.y, local.z}));
        effect->End();
        Frames(1);
        EXPECT_FALSE(particles->activeSelf()) << "back in the pool";
    }
    // The side lets go of the sprite before the object that carries it is destroyed.
    m_Side->m_FrameSprite = nullptr;
    NuvroEngine::Object::DestroyImmediate(frame.Get());
}
TEST_F(SpeedStatusesTest, TheOverlayShowsTheLookOnTheMeterAndFollowsItAlsoWhilePaused)
{
    PoolOverlays();
    Ref<MeterSpeedStatus> haste = Whole(2, 1.0f);
    // Kept apart from the status, whose own reference is cleared by End, so the pooled object can
    // still be checked afterwards.
    Ref<Game::Battle::MeterOverlay> overlay = haste->Overlay;
    ASSERT_NE(nullptr, overlay);
    EXPECT_EQ(m_Side->transform().Get(), overlay->transform()->parent().Get());
    EXPECT_TRUE(Shows(overlay->m_HasteChild));
    EXPECT_FALSE(Shows(overlay->m_SlowChild));
    EXPECT_EQ(m_Side->m_MeterBar->transform()->localPosition().x, overlay->m_Anchor->localPosition().x);

    m_Battle->Pause(true);
    // The value changes only after the pause, so the fill can reach 0.375 only if the overlay is
    // still being updated.
    m_Side->m_MeterBar->SetValue(0.375f);
    Frames(1);
    EXPECT_EQ(0.375f, overlay->m_Fill->localPosition().x) << "the fill followed while paused";
    m_Battle->Resume();
    haste->End();
    EXPECT_EQ(nullptr, haste->Overlay);
    Frames(1);
    EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "back in the pool";

    // A slow after a haste also shows that the look is chosen anew each time an overlay is
    // borrowed.
    Ref<MeterSpeedStatus> slow = Fraction(-0.5f, 1.0f);
    ASSERT_NE(nullptr, slow->Overlay);
    EXPECT_FALSE(Shows(slow->Overlay->m_HasteChild));
    EXPECT_TRUE(Shows(slow->Overlay->m_SlowChild));
    slow->End();
}

TEST_F(SpeedStatusesTest, ASuspendedBonusHidesItsHasteLookUntilItComesBack)
{
    PoolOverlays();
    Ref<SpeedBonusStatus> bonus = Bonus(3, 3, 5.0f);
    ASSERT_NE(nullptr, bonus->Overlay);
    // Held from the start, so the later checks prove that the same overlay is hidden and shown
    // again, not exchanged for another.
    Ref<NuvroEngine::GameObject> look = bonus->Overlay->m_HasteChild;
    EXPECT_TRUE(Shows(look));
    Ref<MeterSpeedStatus> meter = Whole(1, 1.0f);
    EXPECT_FALSE(Shows(look));
    meter->End();
    EXPECT_TRUE(Shows(look));
    bonus->End();
}

TEST_F(SpeedStatusesTest, OverTheSecondMeterTheOverlayFollowsItInItsOwnColours)
{
    using Game::AbilityEffects::SpeedLooks;
    PoolOverlays();
    Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("secondMeter"));
    second->transform()->SetParent(m_Side->transform(), false);
    second->transform()->set_localPosition(NuvroEngine::Vector3{50.0f, 0.0f, 0.0f});
    m_Side->m_SecondMeterBar = second->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    m_Side->m_SecondMeterBar->SetValue(0.25f);
    const NuvroEngine::Color tint{0.5f, 0.25f, 1.0f, 1.0f};
    const NuvroEngine::Color firstOwn{1.0f, 0.0f, 0.0f, 1.0f};
    const NuvroEngine::Color secondOwn{0.0f, 1.0f, 0.0f, 0.5f};
    const auto colour = [](const Ref<Sprite2DToolkit::SpriteComponent>& sprite) {
        const Sprite2D::Color c = sprite->Sprite().GetColor();
        return std::vector<float>{c.r, c.g, c.b, c.a};
    };
    // On the main meter both sprites take the status's tint; on the second meter each keeps its
    // own colour.
    for (const bool usesSecond : {false, true})
    {
        SCOPED_TRACE(usesSecond ? "second meter" : "main meter");
        m_Side->m_UsesSecondMeter = usesSecond;
        // Built by hand because Tint has to be set after ctor and before the status is applied,
        // which the factory leaves no room for.
        Ref<MeterSpeedStatus> haste = ScriptRuntime::New<MeterSpeedStatus>();
        haste->ctor(m_Side, 2, nullptr, 5.0f);
        haste->Tint = tint;
        OnSide(haste);
        Ref<Game::Battle::MeterOverlay> overlay = haste->Overlay;
        ASSERT_NE(nullptr, overlay);
        overlay->m_FirstColour = firstOwn;
        overlay->m_SecondColour = secondOwn;
        // The sprites are added once the overlay is laid, so it is the next frame's update that
        // paints them.
        overlay->m_FirstSprite = overlay->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>();
        overlay->m_SecondSprite = overlay->m_HasteChild->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Frames(1);
        const Ref<Sprite2DToolkit::ProgressBarComponent>& followed = usesSecond ? m_Side->m_SecondMeterBar : m_Side->m_MeterBar;
        EXPECT_EQ(followed->transform()->localPosition().x, overlay->m_Anchor->localPosition().x);
        EXPECT_EQ(followed->Value(), overlay->m_Fill->localPosition().x);
        const NuvroEngine::Color first = usesSecond ? firstOwn : tint;
        const NuvroEngine::Color secondColour = usesSecond ? secondOwn : tint;
        EXPECT_EQ((std::vector<float>{first.r, first.g, first.b, first.a}), colour(overlay->m_FirstSprite));
        EXPECT_EQ((std::vector<float>{secondColour.r, secondColour.g, secondColour.b, secondColour.a}), colour(overlay->m_SecondSprite));
        haste->End();
        Frames(1);
        NuvroEngine::Object::DestroyImmediate(overlay->m_SecondSprite.Get());
        NuvroEngine::Object::DestroyImmediate(overlay->m_FirstSprite.Get());
        // The overlay is back in the pool and may be borrowed again in the next pass, so the
        // sprites added here are removed and its fields cleared.
        overlay->m_FirstSprite = overlay->m_SecondSprite = nullptr;
    }
    m_Side->m_UsesSecondMeter = false;
    m_Side->m_SecondMeterBar = nullptr;
    NuvroEngine::Object::DestroyImmediate(second.Get());
}

TEST_F(SpeedStatusesTest, TheMeterAndItsFramePlayTheSpeedClipsWhileHeldAndTheirIdleClipsAfter)
{
    using Game::AbilityEffects::SpeedLooks;
    const auto clips = [](const Ref<NuvroEngine::GameObject>& owner) {
        Ref<Sprite2DToolkit::SpriteAnimatorComponent> player = owner->AddComponent<Sprite2DToolkit::SpriteAnimatorComponent>();
        // Both players get all the clips, so one that played the other's clip would be caught by
        // name.
        for (const char* name : {SpeedLooks::kMeterHasteClip, SpeedLooks::kMeterSlowClip, SpeedLooks::kMeterIdleClip, SpeedLooks::kMeterOtherIdleClip,
                                 SpeedLooks::kFrameHasteClip, SpeedLooks::kFrameSlowClip, SpeedLooks::kFrameIdleClip})
            player->Player().AddClip(Sprite2D::AnimationClip{name, {}, 30.0f, Sprite2D::WrapMode::kLoop});
        return player;
    };
    Ref<NuvroEngine::GameObject> frame = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("frame"));
    frame->transform()->SetParent(m_Side->transform(), false);
    m_Side->m_FrameSprite = frame->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<Sprite2DToolkit::SpriteAnimatorComponent> meterClips = clips(m_MeterObject);
    Ref<Sprite2DToolkit::SpriteAnimatorComponent> frameClips = clips(frame);
    const auto playing = [](const Ref<Sprite2DToolkit::SpriteAnimatorComponent>& player) {
        const Sprite2D::AnimationClip* clip = player->Player().CurrentClip();
        return clip != nullptr ? clip->name : std::string("none");
    };
    using Clips = std::vector<std::string>;
    // Reads the meter's and the frame's clip at the moment of the call, in that order.
    const auto both = [&] { return Clips{playing(meterClips), playing(frameClips)}; };

    struct Case
    {
        const char* name;
        int32_t side;
        Clips held;
        Clips after;
    };
    // The slow case uses side 1 to reach the other idle clip of the meter; the frame has the same
    // idle clip for either side.
    const Case cases[] = {
        {"whole haste", 0, {"MeterHaste", "FrameHaste"}, {"MeterIdle", "FrameIdle"}},
        {"fractional slow", 1, {"MeterSlow", "FrameSlow"}, {"MeterIdleOther", "FrameIdle"}},
        {"speed bonus", 0, {"MeterHaste", "FrameHaste"}, {"MeterIdle", "FrameIdle"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Side->m_Side = c.side;
        Ref<Game::Abilities::StatusEffect> effect;
        if (std::string(c.name) == "whole haste")
            effect = Whole(2, 5.0f);
        else if (std::string(c.name) == "fractional slow")
            effect = Fraction(-0.5f, 5.0f);
        else
            effect = Bonus(3, 3, 5.0f);
        // No frame is run before either check, so applying and ending must switch the clips
        // themselves.
        EXPECT_EQ(c.held, both());
        effect->End();
        EXPECT_EQ(c.after, both());
    }

    // A bonus suspended by a meter speed status plays its haste clips again when it comes
    // back, after the meter speed status put the idle ones on.
    m_Side->m_Side = 0;
    Ref<SpeedBonusStatus> bonus = Bonus(3, 3, 5.0f);
    Ref<MeterSpeedStatus> slow = Fraction(-0.5f, 5.0f);
    EXPECT_EQ((Clips{"MeterSlow", "FrameSlow"}), both());
    slow->End();
    // The order matters at this end: the idle clips of the ending status must come before the
    // haste clips of the returning bonus, or the meter would stay idle.
    EXPECT_EQ((Clips{"MeterHaste", "FrameHaste"}), both());
    bonus->End();
    EXPECT_EQ((Clips{"MeterIdle", "FrameIdle"}), both());

    m_Side->m_FrameSprite = nullptr;
    NuvroEngine::Object::DestroyImmediate(frame.Get());
}
} // namespace
