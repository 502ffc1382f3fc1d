// The pooled damage popup and effect animator: which groups a hit shows, the pending state
// played when the popup is enabled, the extra amount's class materials, phrase and sound,
// the cached materials, the popup's return to the pool on scaled time, and the effect's
// intro callbacks and release cue.

#include "Game/Battle/DamagePopup.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Battle::DamagePopup;
using Game::Battle::HitResult;
using Game::Battle::PooledEffectAnimator;
namespace Texts = Game::Battle::VisualTexts;

// Sets up lopsided data on purpose: class 3 has materials but no phrase or sound, class 2 has a
// phrase and a sound but no materials. A test picks the class to reach the found or the missing
// branch of each lookup, and class 6 to reach class 3's materials through the shared name.
class DamagePopupTest : public BattleVisualsTest
{
protected:
    // The base fixture goes first, since the graphics, the tuning and the pools used below build
    // on what it makes.
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        AddBattlePools();
        m_ClassThree = m_Graphics->NewMaterial(nullptr, nullptr);
        m_PhraseThree = m_Graphics->NewMaterial(nullptr, nullptr);
        m_Graphics->AddResource(std::string(Texts::kPopupMaterialFolder) + "ExtraClass3", m_ClassThree);
        m_Graphics->AddResource(std::string(Texts::kPopupMaterialFolder) + "PhraseClass3", m_PhraseThree);
        m_Tuning->m_Phrases = {{2, "Splash!"}};
        m_Tuning->m_Sounds = {{2, "splash"}};
    }
    void TearDown() override
    {
        // The materials are let go before the base fixture is taken down, the reverse of the order
        // in SetUp.
        m_ClassThree = m_PhraseThree = nullptr;
        BattleVisualsTest::TearDown();
    }
    // The last argument keeps the popup inactive, so a test can call a Show method first and
    // choose the moment OnEnable runs.
    Ref<DamagePopup> Spawn()
    {
        return Game::Core::ObjectPool::Spawn<DamagePopup>(Text(Texts::kDamagePopupPath), NuvroEngine::Vector3{0, 0, 0}, false);
    }
    // The bonus becomes the critical bonus, the extra the type bonus and the class the attacker's
    // type. Hit(10, 5, 0, 6) is thus a base of 10 with 5 on top and no extra, and its class plays
    // no part.
    Ref<HitResult> Hit(int32_t amount, int32_t bonus, int32_t extra, int32_t extraClass)
    {
        Ref<HitResult> hit = ScriptRuntime::New<HitResult>(amount, 2, true);
        hit->criticalBonus = bonus;
        hit->typeBonus = extra;
        hit->attackerType = extraClass;
        return hit;
    }
    // Gives the state names in the order they were played, repeats included, so a comparison also
    // catches a state played twice.
    std::vector<std::string> PlaysOf(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> plays;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            plays.push_back(play.stateName);
        return plays;
    }
    // Counts requests rather than successes: a load that found nothing is in the log too, which is
    // how the caching of a missing material is checked.
    size_t LoadsOf(const std::string& path)
    {
        size_t count = 0;
        for (const std::string& load : m_Graphics->ResourceLoads())
            count += load == path ? 1 : 0;
        return count;
    }

    Ref<NuvroEngine::Material> m_ClassThree, m_PhraseThree;
};

// ShowHit on an inactive popup only stores the state. Enabling it plays the state on the base
// animator and empties the pending text.
TEST_F(DamagePopupTest, APlainHitShowsTheBaseGroupAndPlaysItsStateWhenEnabled)
{
    Ref<DamagePopup> popup = Spawn();
    popup->ShowHit(Hit(10, 0, 0, 6), Text("Pop"));
    EXPECT_TRUE(popup->m_BaseGroup->activeSelf());
    EXPECT_FALSE(popup->m_TotalGroup->activeSelf());
    EXPECT_FALSE(popup->m_ExtraGroup->activeSelf());
    EXPECT_FALSE(popup->m_ExtraMark->gameObject()->activeSelf());
    EXPECT_EQ("10", popup->m_MainText->text()->ToUtf8());
    EXPECT_EQ("Pop", popup->m_PendingState->ToUtf8());
    EXPECT_TRUE(PlaysOf(popup->m_BaseAnimator).empty());
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(std::vector<std::string>{"Pop"}, PlaysOf(popup->m_BaseAnimator));
    EXPECT_EQ("", popup->m_PendingState->ToUtf8());
}

// With a bonus the sum takes the place of the base number: 10 + 5 shows 15 in the total group. The
// pending state is empty by then, so enabling plays nothing on the base animator.
TEST_F(DamagePopupTest, ABonusShowsTheTotalAndLeavesThePendingState)
{
    Ref<DamagePopup> popup = Spawn();
    popup->ShowHit(Hit(10, 5, 0, 6), Text("Pop"));
    EXPECT_FALSE(popup->m_BaseGroup->activeSelf());
    EXPECT_TRUE(popup->m_TotalGroup->activeSelf());
    EXPECT_EQ("15", popup->m_TotalText->text()->ToUtf8());
    EXPECT_EQ("", popup->m_PendingState->ToUtf8());
    popup->gameObject()->SetActive(true);
    EXPECT_TRUE(PlaysOf(popup->m_BaseAnimator).empty());
}

// Three hits go through one popup without a respawn, so each ShowHit has to replace what the hit
// before it left: material, phrase and the groups' visibility.
TEST_F(DamagePopupTest, AnExtraAmountTakesItsClassesMaterialsPhraseAndSound)
{
    Ref<DamagePopup> popup = Spawn();
    popup->ShowHit(Hit(10, 0, 3, 6), Text("Pop"));
    EXPECT_TRUE(popup->m_ExtraGroup->activeSelf());
    EXPECT_TRUE(popup->m_ExtraMark->gameObject()->activeSelf());
    EXPECT_EQ(m_ClassThree.Get(), popup->m_ExtraText->fontSharedMaterial().Get()) << "class 6 takes class 3's material";
    EXPECT_EQ(m_PhraseThree.Get(), popup->m_PhraseText->fontSharedMaterial().Get());
    EXPECT_EQ("+3", popup->m_ExtraText->text()->ToUtf8());
    EXPECT_EQ("", popup->m_PhraseText->text()->ToUtf8());
    EXPECT_TRUE(PlayedSounds().empty());

    popup->ShowHit(Hit(10, 0, 4, 2), Text("Pop"));
    EXPECT_EQ(nullptr, popup->m_ExtraText->fontSharedMaterial()) << "a missing material is none";
    EXPECT_EQ("Splash!", popup->m_PhraseText->text()->ToUtf8());
    // This one is an ASSERT because the next line reads the first request, which an empty list
    // would not have.
    ASSERT_EQ(std::vector<std::string>{"splash"}, PlayedSounds());
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds->m_Requests[0].group);

    // Class 2 has a phrase and a sound, but an extra of 0 hides the group and the mark that the
    // last hit turned on.
    popup->ShowHit(Hit(10, 0, 0, 2), Text("Pop"));
    EXPECT_FALSE(popup->m_ExtraGroup->activeSelf());
    EXPECT_FALSE(popup->m_ExtraMark->gameObject()->activeSelf());
}

TEST_F(DamagePopupTest, MaterialsAreLoadedOnceAndAMissingOneIsCachedAsNone)
{
    const std::string three = std::string(Texts::kPopupMaterialFolder) + "ExtraClass3";
    const std::string two = std::string(Texts::kPopupMaterialFolder) + "ExtraClass2";
    EXPECT_EQ(m_ClassThree.Get(), DamagePopup::ExtraMaterial(3).Get());
    EXPECT_EQ(m_ClassThree.Get(), DamagePopup::ExtraMaterial(6).Get());
    EXPECT_EQ(nullptr, DamagePopup::ExtraMaterial(2));
    EXPECT_EQ(nullptr, DamagePopup::ExtraMaterial(2));
    EXPECT_EQ(1u, LoadsOf(three));
    EXPECT_EQ(1u, LoadsOf(two));
    EXPECT_EQ(nullptr, DamagePopup::TextMaterial());
    EXPECT_EQ(nullptr, DamagePopup::TextMaterial());
    EXPECT_EQ(1u, LoadsOf(Texts::kTextMaterialPath));
    // Six calls leave three entries: the name shared by classes 3 and 6, class 2's name and the
    // text material. The last two are kept as null.
    EXPECT_EQ(3u, DamagePopup::CachedMaterialCount());
    DamagePopup::UnloadMaterials();
    EXPECT_EQ(std::vector<const ScriptRuntime::Object*>{m_ClassThree.Get()}, m_Graphics->Unloaded()) << "only the loaded one";
    EXPECT_EQ(0u, DamagePopup::CachedMaterialCount());
}

// The timer starts at 3 seconds and runs on scaled time, so the test steps close to the end,
// pauses, and then goes past it.
TEST_F(DamagePopupTest, APopupGoesBackToThePoolAfterItsShowTimeOfScaledSeconds)
{
    Ref<DamagePopup> popup = Spawn();
    popup->ShowText(Text("Hi"));
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(3.0f, popup->m_Timer);
    StepFor(2.9, 0.1);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    NuvroEngine::Time::set_timeScale(0.0f);
    StepFor(1.0, 0.1);
    EXPECT_TRUE(popup->gameObject()->activeSelf()) << "a game standing still keeps the popup";
    NuvroEngine::Time::set_timeScale(1.0f);
    // Together 2.9 + 0.3 gives 3.2 scaled seconds, past the 3 of the show time. The paused second
    // adds nothing, and the margin absorbs the rounding of the 0.1 steps.
    StepFor(0.3, 0.1);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(std::vector<std::string>{Texts::kPopupState}, PlaysOf(popup->m_BaseAnimator));
    EXPECT_EQ(1u, Game::Core::ObjectPool::Instance()->FreeObjects("DamagePopup").size());
}

TEST_F(DamagePopupTest, TheEffectRunsEveryIntroCallbackOnceAndReleasesItselfOnItsCue)
{
    GameObjectRef effect = Made("Sparkle");
    // Made inactive before its components are added, so the animator and the helper are assigned
    // before anything enables the effect.
    effect->SetActive(false);
    Ref<PooledEffectAnimator> animator = effect->AddComponent<PooledEffectAnimator>();
    animator->m_Animator = effect->AddComponent<NuvroEngine::Animator>();
    animator->m_AnimatorHelper = effect->AddComponent<Game::Core::AnimatorHelper>();
    Game::Core::ObjectPool::Instance()->CreatePool(effect, 1);
    Ref<PooledEffectAnimator> spawned = Game::Core::ObjectPool::SpawnByName(Text("Sparkle"), NuvroEngine::Vector3{0, 0, 0})->GetComponent<PooledEffectAnimator>();
    spawned->SetStates(Text("Intro"), Text("Loop"), Text("End"));
    Ref<Game::Battle::RecordingBattleEvents> first = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    Ref<Game::Battle::RecordingBattleEvents> second = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    spawned->PlayIntro(PooledEffectAnimator::IntroCallback(first, &Game::Battle::RecordingBattleEvents::OnEvent));
    // A second intro before the cue plays the state again and adds its callback to the first one
    // instead of replacing it.
    spawned->PlayIntro(PooledEffectAnimator::IntroCallback(second, &Game::Battle::RecordingBattleEvents::OnEvent));
    EXPECT_EQ((std::vector<std::string>{"Intro", "Intro"}), PlaysOf(spawned->m_Animator));

    // Builds the event a model's clip would send; the effect tells cues apart by the string
    // parameter alone.
    auto cue = [](const char* text) {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(text));
        return animationEvent;
    };
    spawned->m_AnimatorHelper->ForwardEvent(cue("Other"));
    EXPECT_TRUE(first->m_Log.empty());
    spawned->m_AnimatorHelper->ForwardEvent(cue(Texts::kIntroCue));
    // The first cue used the callbacks up, so this repeat finds none and both logs stay at one
    // entry.
    spawned->m_AnimatorHelper->ForwardEvent(cue(Texts::kIntroCue));
    EXPECT_EQ(std::vector<std::string>{"event"}, first->m_Log);
    EXPECT_EQ(std::vector<std::string>{"event"}, second->m_Log);

    spawned->PlayFirst();
    spawned->PlaySecond();
    EXPECT_EQ((std::vector<std::string>{"Intro", "Intro", "Loop", "End"}), PlaysOf(spawned->m_Animator));
    spawned->m_AnimatorHelper->ForwardEvent(cue(Texts::kReleaseCue));
    Step(1.0 / 60.0);
    EXPECT_FALSE(spawned->gameObject()->activeSelf());
}
} // namespace
