// The pooled animated effect: finishing plays the rest state on layer 0 from the start
// and hands the object back to the pool; resetting restores the natural size.

#include "Game/Figures/PooledAnimatedEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Services/ObjectPool.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::ObjectPool;
using Game::Figures::PooledAnimatedEffect;
using ScriptRuntime::Ref;

// Runs the effect against a real object pool, with the animator's calls recorded so that a test
// can read which state was played. The pool is static, so it is reset both before and after a test
// to keep one test's objects out of the next.
class PooledAnimatedEffectTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // The images go into the list before the base SetUp runs, so that it already finds them
        // there.
        for (const char* image : {"Game.Core.dll", "Game.Figures.dll", "NuvroEngine.AnimationModule.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        ObjectPool::ResetStatics();
        m_Pool = ObjectPool::Instance();
    }
    void TearDown() override
    {
        // The pool is null when SetUp stopped before creating it. Its object is destroyed while
        // the script runtime is still up, ahead of the base TearDown.
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
        m_Animators.reset();
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Ref<ObjectPool> m_Pool;
};

TEST_F(PooledAnimatedEffectTest, FinishingPlaysTheRestStateFromTheStartAndReturnsTheObjectToThePool)
{
    Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Spark"));
    Ref<PooledAnimatedEffect> template_ = prefab->AddComponent<PooledAnimatedEffect>();
    // With a pool of one, the spawn takes the single object out, so the count of 1 free object
    // further down shows that this same object came back.
    m_Pool->CreatePool(prefab, 1);
    Ref<NuvroEngine::GameObject> spawned = ObjectPool::SpawnByName(System::String::New("Spark"), {0, 0, 0});
    ASSERT_NE(nullptr, spawned);
    Ref<PooledAnimatedEffect> effect = spawned->GetComponent<PooledAnimatedEffect>();
    // The references are set on the spawned copy, not on the prefab, since the copy is the object
    // that finishes.
    effect->EffectAnimator = spawned->AddComponent<NuvroEngine::Animator>();
    effect->EffectTransform = spawned->transform();
    // No axis starts at 1, so a reset that missed one of them would fail its own check below.
    effect->EffectTransform->set_localScale({0.0f, 2.0f, 3.0f});

    effect->Finish();
    m_Loop.Frame(0.02);
    const auto& plays = m_Animators->Of(effect->EffectAnimator.Get()).plays;
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ(PooledAnimatedEffect::kResetState, plays[0].stateName);
    EXPECT_EQ(0, plays[0].layer);
    EXPECT_EQ(0.0f, plays[0].normalizedTime);
    EXPECT_FALSE(spawned->activeSelf()) << "back in the pool";
    EXPECT_EQ(1u, m_Pool->FreeObjects("Spark").size());

    // Reset is called directly, after the release: it works on an object that is already back in
    // the pool and inactive.
    effect->Reset();
    const NuvroEngine::Vector3 scale = effect->EffectTransform->localScale();
    EXPECT_EQ(1.0f, scale.x);
    EXPECT_EQ(1.0f, scale.y);
    EXPECT_EQ(1.0f, scale.z);
}
} // namespace
