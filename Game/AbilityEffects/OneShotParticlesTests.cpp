// The one-shot particles: a play goes back to the pool after both waits, a play while one
// runs is ignored, and an object out of the pool again can play again.

#include "Game/AbilityEffects/OneShotParticles.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/Core/Services/ObjectPool.h"

namespace
{
using Game::AbilityEffects::OneShotParticles;

class OneShotParticlesTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        GameObjectRef prefab = Made("OneShot");
        prefab->SetActive(false);
        Ref<OneShotParticles> particles = prefab->AddComponent<OneShotParticles>();
        particles->FirstWait = 0.5f;
        particles->SecondWait = 1.0f;
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, 1);
    }
    Ref<OneShotParticles> Spawn() { return Game::Core::ObjectPool::Spawn<OneShotParticles>(Text("OneShot"), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}); }
    // The frames until the object is back in the pool (inactive), at most the limit.
    int FramesUntilReturned(const Ref<OneShotParticles>& particles, int limit = 20)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            Run(1);
            if (!particles->gameObject()->activeSelf())
                return frame;
        }
        return -1;
    }
};

TEST_F(OneShotParticlesTest, APlayWhileOneRunsIsIgnoredAndAReturnedObjectPlaysAgain)
{
    Ref<OneShotParticles> particles = Spawn();
    ASSERT_NE(nullptr, particles.Get());
    particles->transform()->set_localScale(NuvroEngine::Vector3{2.0f, 2.0f, 2.0f});
    particles->Play();
    Run(3);
    particles->Play();
    EXPECT_TRUE(particles->Busy);
    EXPECT_EQ(3, FramesUntilReturned(particles)) << "1.5 s after the first play, not after the second";

    Ref<OneShotParticles> again = Spawn();
    ASSERT_EQ(particles.Get(), again.Get());
    EXPECT_FALSE(again->Busy);
    EXPECT_FLOAT_EQ(1.0f, again->transform()->localScale().x);
    again->Play();
    EXPECT_EQ(6, FramesUntilReturned(again));
}
} // namespace
