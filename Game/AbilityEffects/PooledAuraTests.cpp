// The pooled particle visuals the status effects leave behind, on the engine's particle
// systems: the shatter's glow stretched to the meter's capacity, the jam's slot visuals
// kept out of the pool while any of their particles lives (emission off meanwhile, back on
// for the next use) and an aura sped up to die out before it goes back.

#include "Game/AbilityEffects/PooledAura.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/AbilityEffects/AccessoryPresentation.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/MeterStatuses.h"
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace
{
using Game::AbilityEffects::PooledAura;
using ScriptRuntime::Ref;
using Particles = Ref<NuvroEngine::ParticleSystem>;

class PooledAuraTest : public StatusFamilyTest
{
protected:
    static constexpr const char* kParticleImage = "NuvroEngine.ParticleSystemModule.dll";

    void RegisterMoreTestClasses() override
    {
        StatusFamilyTest::RegisterMoreTestClasses();
        // The particle system's renderer derives from the renderer base, registered first.
        RegisterRendererClass();
        RegisterParticleSystemClass();
    }
    void SetUp() override
    {
        m_MoreImages.insert(m_MoreImages.begin(), kParticleImage);
        StatusFamilyTest::SetUp();
        RegisterParticleSystemInternalCalls();
        InitializeParticleSystemManager();
    }
    void TearDown() override
    {
        for (const Ref<NuvroEngine::GameObject>& prefab : m_Prefabs)
            NuvroEngine::Object::DestroyImmediate(prefab.Get());
        m_Prefabs.clear();
        StatusFamilyTest::TearDown();
        CleanupParticleSystemManager();
    }
    // A pool of the prefab of that name, with that many particle systems on children whose
    // shapes are scaled (3, 4, 5).
    void PoolOf(const char* name, int systems, int count)
    {
        Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        for (int i = 0; i < systems; ++i)
        {
            Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("sparks" + std::to_string(i)));
            child->transform()->SetParent(prefab->transform());
            Particles particles = child->AddComponent<NuvroEngine::ParticleSystem>();
            particles->shape().set_scale(NuvroEngine::Vector3{3.0f, 4.0f, 5.0f});
        }
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, count);
        m_Prefabs.push_back(prefab);
    }
    static std::vector<Particles> SystemsOf(const Ref<NuvroEngine::GameObject>& visual)
    {
        const Ref<ScriptRuntime::Array<Particles>> found = visual->GetComponentsInChildren<NuvroEngine::ParticleSystem>(true);
        std::vector<Particles> systems;
        for (const Particles& system : *found.Get())
            systems.push_back(system);
        return systems;
    }
    static bool Emits(const Particles& system) { return static_cast<::ParticleSystem*>(system->m_CachedPtr)->GetModules().emission.GetEnabled(); }

    std::vector<Ref<NuvroEngine::GameObject>> m_Prefabs;
};

// The shatter's glow: each of its three systems emits from a shape as wide as the meter's
// capacity, the shape's height and depth kept; at the end the glow waits for its last
// particle, with no system emitting meanwhile, then one frame more.
TEST_F(PooledAuraTest, TheShattersGlowIsAsWideAsTheMeterAndWaitsForItsLastParticle)
{
    PoolOf("MeterShatterGlow", 3, 1);
    Ref<Game::AbilityEffects::MeterShatterStatus> shatter = OnSide(ScriptRuntime::New<Game::AbilityEffects::MeterShatterStatus>(m_Side, nullptr, 2.0f, 0.5f));
    const Ref<NuvroEngine::GameObject> glow = shatter->Glow;
    ASSERT_NE(nullptr, glow);
    const std::vector<Particles> systems = SystemsOf(glow);
    ASSERT_EQ(3u, systems.size());
    for (const Particles& system : systems)
    {
        const NuvroEngine::Vector3 scale = system->shape().scale();
        EXPECT_TRUE(scale.x == kCapacity && scale.y == 4.0f && scale.z == 5.0f) << scale.x << " " << scale.y << " " << scale.z;
        EXPECT_TRUE(Emits(system));
        system->Emit(2);
    }

    shatter->End();
    EXPECT_EQ(nullptr, shatter->Glow);
    // (system cleared before the frame, whether the glow is still out of the pool after it)
    const struct
    {
        int cleared;
        bool out;
    } steps[] = {{-1, true}, {0, true}, {1, true}, {-1, true}, {2, true}, {-1, false}};
    int frame = 0;
    for (const auto& step : steps)
    {
        if (step.cleared >= 0)
            systems[static_cast<size_t>(step.cleared)]->Clear();
        Frames(1);
        EXPECT_EQ(step.out, glow->activeSelf()) << "frame " << frame;
        for (const Particles& system : systems)
            EXPECT_EQ(!step.out, Emits(system)) << "frame " << frame << ": emitting only once back in the pool";
        ++frame;
    }
}

// The jam's visuals over the slots go back together, once no particle of any of them is
// left.
TEST_F(PooledAuraTest, TheJamsSlotVisualsGoBackTogetherOnceNoneHasALiveParticle)
{
    PoolOf("JamSlotVisual", 1, 2);
    m_Side->m_Markers = ScriptRuntime::New<Game::Battle::ActionManager::MarkerList>();
    for (const char* name : {"slotA", "slotB"})
        m_Side->m_Markers->Add(AddSceneScript<Game::Abilities::AbilityBar>(name));
    Ref<Game::AbilityEffects::AbilityJamStatus> jam = ScriptRuntime::New<Game::AbilityEffects::AbilityJamStatus>(m_Side, nullptr, 3.0f, 0.5f, 1.5f, 0.0f, 1.0f, 1.0f);
    m_Statuses->ApplyToBattler(m_Side, jam);
    ASSERT_EQ(2, jam->SlotVisuals->Count());
    const std::vector<Ref<NuvroEngine::GameObject>> visuals{(*jam->SlotVisuals.Get())[0], (*jam->SlotVisuals.Get())[1]};
    const Particles lasting = SystemsOf(visuals[1])[0];
    lasting->Emit(3);
    jam->End();
    Frames(3);
    for (const Ref<NuvroEngine::GameObject>& visual : visuals)
        EXPECT_TRUE(visual->activeSelf()) << "the second's particles keep both out";
    EXPECT_FALSE(Emits(SystemsOf(visuals[0])[0]));
    lasting->Clear();
    Frames(1);
    EXPECT_TRUE(visuals[0]->activeSelf()) << "one frame after the last particle";
    Frames(1);
    for (const Ref<NuvroEngine::GameObject>& visual : visuals)
    {
        EXPECT_FALSE(visual->activeSelf()) << "back in the pool";
        EXPECT_TRUE(Emits(SystemsOf(visual)[0]));
    }
}

// An aura stops emitting and its particles speed up to four times over half a second; once
// none is left it goes back with its emission and speed as they came. An aura without a
// particle system is given back without a wait.
TEST_F(PooledAuraTest, AnAuraSpeedsItsParticlesUpAndGoesBackOnceTheyAreGone)
{
    PoolOf("Aura", 1, 1);
    PoolOf("BareAura", 0, 1);
    const Ref<NuvroEngine::GameObject> bare = Game::Core::ObjectPool::Spawn(System::String::New("BareAura"), NuvroEngine::Vector3{}, true);
    ASSERT_NE(nullptr, bare);
    PooledAura::FadeAndReleaseOnBattle(bare);
    Frames(1);
    EXPECT_FALSE(bare->activeSelf()) << "the pool takes it back in its next pass";

    const Ref<NuvroEngine::GameObject> aura = Game::Core::ObjectPool::Spawn(System::String::New("Aura"), NuvroEngine::Vector3{}, true);
    ASSERT_NE(nullptr, aura);
    const Particles particles = SystemsOf(aura)[0];
    particles->Emit(4);
    PooledAura::FadeAndReleaseOnBattle(aura);
    EXPECT_FALSE(Emits(particles));
    Frames(1);
    EXPECT_NEAR(1.0f + (PooledAura::kFadeSpeed - 1.0f) * 0.25f / PooledAura::kFadeSeconds, particles->simulationSpeed(), 1e-4f);
    Frames(2);
    EXPECT_FLOAT_EQ(PooledAura::kFadeSpeed, particles->simulationSpeed());
    EXPECT_TRUE(aura->activeSelf()) << "its particles live on";
    particles->Clear();
    Frames(1);
    EXPECT_FALSE(aura->activeSelf());
    EXPECT_TRUE(Emits(particles));
    EXPECT_EQ(1.0f, particles->simulationSpeed());
}

// An accessory's effect prefab ends the same way when the accessory goes: its emitter is on
// again and at its own speed once it is back in the pool, for the next accessory to show.
TEST_F(PooledAuraTest, AnAccessorysEffectPrefabDiesOutLikeAnAuraAndGoesBackReadyToEmit)
{
    PoolOf("AccessoryEffect", 1, 1);
    Ref<Game::Battle::AccessoryDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::AccessoryDefinition>();
    Ref<Game::Battle::AccessoryEffectRunner> runner =
        ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_FirstGauge), nullptr, m_Side);
    runner->set_Item(definition);
    const Ref<NuvroEngine::GameObject> shown = Game::Core::ObjectPool::Spawn(System::String::New("AccessoryEffect"), NuvroEngine::Vector3{}, true);
    ASSERT_NE(nullptr, shown);
    runner->m_EffectInstance = shown;
    const Particles particles = SystemsOf(shown)[0];
    particles->Emit(3);
    Game::AbilityEffects::AccessoryPresentation::ReleaseEffectPrefab(*runner);
    EXPECT_EQ(nullptr, runner->m_EffectInstance.Get());
    EXPECT_FALSE(Emits(particles));
    Frames(3);
    EXPECT_FLOAT_EQ(PooledAura::kFadeSpeed, particles->simulationSpeed());
    EXPECT_TRUE(shown->activeSelf()) << "its particles live on";
    particles->Clear();
    Frames(1);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(Emits(particles));
    EXPECT_EQ(1.0f, particles->simulationSpeed());
}
} // namespace
