// The figure particle effect: its emission is on whenever it is enabled, so an effect that
// Stop silenced emits again when it is activated anew, and enabling one that emits changes
// nothing; Stop silences it; the facing follows the figure's mirrored depth.

#include "Game/AbilityEffects/FigureParticleEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Helpers/FakeParticleCalls.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::AbilityEffects::FigureParticleEffect;
using ScriptRuntime::Ref;

// The object under test is built inactive, so each test decides when OnEnable runs by activating
// it. The fakes stand in for the engine's particle calls, and the tests read the emission flag
// from them rather than from the component.
class FigureParticleEffectTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image is listed before the base SetUp runs, so that it is already there for the base
        // to use.
        m_MoreImages.push_back("Game.AbilityEffects.dll");
        ScriptLoopTest::SetUp();
        m_Particles = std::make_unique<Game::Core::FakeParticleCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A fixed duration of 1.5 seconds gives Stop a delay for its return to the pool. No test
        // here steps the time, so what is checked after Stop is its immediate effect alone.
        m_Fakes->Add<float(ScriptRuntime::Object*)>("NuvroEngine.ParticleSystem/MainModule::GetDuration", [](ScriptRuntime::Object*) { return 1.5f; }).Static();
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("effect"));
        // Deactivated before the component is added, because OnEnable would otherwise run while
        // Particles is still unset.
        m_Object->SetActive(false);
        m_Effect = m_Object->AddComponent<FigureParticleEffect>();
        m_System = m_Particles->AddSystem(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
        m_Effect->Particles = m_System;
    }
    void TearDown() override
    {
        // The object goes first, while the fakes that answer its engine calls are still installed;
        // the references are dropped before the base tears down.
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Object = nullptr;
        m_Effect = nullptr;
        m_System = nullptr;
        m_Fakes.reset();
        m_Particles.reset();
        ScriptLoopTest::TearDown();
    }
    bool Emitting() { return m_Particles->System(m_System.Get()).emissionEnabled; }

    std::unique_ptr<Game::Core::FakeParticleCalls> m_Particles;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<FigureParticleEffect> m_Effect;
    Ref<NuvroEngine::ParticleSystem> m_System;
};

TEST_F(FigureParticleEffectTest, AStoppedEffectEmitsAgainWhenItIsActivatedAnew)
{
    m_Object->SetActive(true);
    EXPECT_TRUE(Emitting());
    m_Effect->Stop();
    EXPECT_FALSE(Emitting());
    m_Object->SetActive(false);
    EXPECT_FALSE(Emitting()) << "going back to the pool leaves it silent";
    m_Object->SetActive(true);
    EXPECT_TRUE(Emitting());
}

TEST_F(FigureParticleEffectTest, EnablingAnEmittingEffectChangesNothing)
{
    // One live particle and a rate of 4 are planted beforehand, so that a clear or a reset done by
    // enabling would show.
    m_Particles->System(m_System.Get()).particles = {NuvroEngine::Vector3{1.0f, 2.0f, 3.0f}};
    m_Particles->System(m_System.Get()).emissionRate = 4.0f;
    m_Object->SetActive(true);
    EXPECT_TRUE(Emitting());
    EXPECT_EQ(1u, m_Particles->System(m_System.Get()).particles.size()) << "neither cleared";
    EXPECT_FLOAT_EQ(4.0f, m_Particles->System(m_System.Get()).emissionRate) << "nor changed";
}

TEST_F(FigureParticleEffectTest, TheEffectFacesAsTheFigureDoes)
{
    Ref<NuvroEngine::GameObject> figure = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("figure"));
    // The depth is -2 and not -1 to show that the sign alone is taken over: the effect ends at -1,
    // and the 2 below gives 1.
    figure->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, -2.0f});
    m_Effect->MatchFacing(figure->transform());
    EXPECT_FLOAT_EQ(-1.0f, m_Effect->transform()->localScale().z);
    figure->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 2.0f});
    m_Effect->MatchFacing(figure->transform());
    EXPECT_FLOAT_EQ(1.0f, m_Effect->transform()->localScale().z);
    NuvroEngine::Object::DestroyImmediate(figure.Get());
}
} // namespace
