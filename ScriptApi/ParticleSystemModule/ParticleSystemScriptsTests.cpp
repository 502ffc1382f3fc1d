#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
using ScriptRuntime::Ref;

class ParticleSystemScriptsTest : public ParticleSystemComponentTest
{
protected:
    void SetUp() override
    {
        ParticleSystemComponentTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Particle System Script Tests");
        RegisterParticleSystemInternalCalls();
        m_System = MakeSystem("fx");
        m_Script = ScriptRuntime::New<NuvroEngine::ParticleSystem>();
        m_Script->m_CachedPtr = m_System;
    }
    void TearDown() override
    {
        m_Script = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ParticleSystemComponentTest::TearDown();
    }

    ParticleSystem* m_System = nullptr;
    Ref<NuvroEngine::ParticleSystem> m_Script;
};

// The message of the script exception the call raises, or "" when it returns.
template<typename Call>
std::string MessageRaisedBy(Call&& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return static_cast<System::Exception*>(exception.GetException())->m_Message->ToUtf8();
    }
    return "";
}
} // namespace

TEST_F(ParticleSystemScriptsTest, TheClassesStandForTheEngines)
{
    for (const char* name : {"ParticleSystem", "ParticleSystem/MainModule", "ParticleSystem/Particle", "ParticleSystem/EmitParams",
                             "ParticleSystem/MinMaxGradient", "ParticleSystemStopBehavior"})
        EXPECT_NE(ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.ParticleSystemModule.dll"), "NuvroEngine", name), nullptr)
            << name;
}

TEST_F(ParticleSystemScriptsTest, ScriptsPlayEmitAndStopTheSystem)
{
    m_Script->Emit(0);
    EXPECT_EQ(m_Script->particleCount(), 0);
    m_Script->Emit(5);
    EXPECT_EQ(m_Script->particleCount(), 5);
    EXPECT_TRUE(m_System->GetState().stoppedEmitting);

    ParticleEmitParams params{};
    params.particle.position = Vector3f(0.0f, 4.0f, 0.0f);
    params.positionSet = true;
    m_Script->Emit(params, 2);
    ASSERT_EQ(m_Script->particleCount(), 7);
    EXPECT_EQ(m_System->GetParticles().position[1][6], 4.0f);

    m_Script->Stop(true, NuvroEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(m_Script->particleCount(), 0);
    EXPECT_EQ(m_System->GetState().playState, kParticleSystemStopped);
    m_Script->Play(true);
    EXPECT_EQ(m_System->GetState().playState, kParticleSystemPlaying);
    EXPECT_FALSE(m_System->GetState().stoppedEmitting);
}

TEST_F(ParticleSystemScriptsTest, TheMainModuleViewWritesThroughToItsSystem)
{
    NuvroEngine::ParticleSystem::MainModule main = m_Script->main();
    main.set_simulationSpeed(250.0f);
    EXPECT_EQ(main.simulationSpeed(), 100.0f);
    main.set_maxParticles(-2);
    EXPECT_EQ(main.maxParticles(), 0);
    EXPECT_EQ(main.duration(), 5.0f);

    ScriptMinMaxGradient color{};
    color.m_Mode = kMMGTwoColors;
    color.m_ColorMin = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    color.m_ColorMax = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    main.set_startColor(color);
    const MinMaxGradient& startColor = m_System->GetModules().initial.startColor;
    EXPECT_EQ(startColor.GetState(), kMMGTwoColors);
    EXPECT_EQ(startColor.minColor.r, 1.0f);
    EXPECT_EQ(startColor.maxColor.b, 1.0f);
    EXPECT_TRUE(m_System->GetState().proceduralInvalid);

    color.m_Mode = 9;
    EXPECT_NE(MessageRaisedBy([&] { main.set_startColor(color); }), "");
    EXPECT_EQ(startColor.GetState(), kMMGTwoColors) << "an unknown mode changes nothing";

    // A view made by hand belongs to no system.
    const NuvroEngine::ParticleSystem::MainModule own{};
    const char* expected = "Do not create your own module instances, get them from a ParticleSystem instance";
    EXPECT_EQ(MessageRaisedBy([&] { own.duration(); }), expected);
    EXPECT_EQ(MessageRaisedBy([&] { NuvroEngine::ParticleSystem::MainModule copy{}; copy.set_startColor(color); }), expected);
}

TEST_F(ParticleSystemScriptsTest, TheEmissionAndShapeViewsWriteThroughToTheirSystem)
{
    NuvroEngine::ParticleSystem::EmissionModule emission = m_Script->emission();
    emission.set_enabled(false);
    EXPECT_FALSE(m_System->GetModules().emission.GetEnabled());
    emission.set_enabled(true);
    EXPECT_TRUE(m_System->GetModules().emission.GetEnabled());

    const struct
    {
        int32_t asked;
        int32_t stored;
    } counts[] = {{3, 3}, {12, 8}, {-3, 0}, {8, 8}, {0, 0}};
    for (const auto& c : counts)
    {
        emission.set_burstCount(c.asked);
        EXPECT_EQ(m_System->GetModules().emission.GetData().burstCount, c.stored) << c.asked;
    }

    NuvroEngine::ParticleSystem::ShapeModule shape = m_Script->shape();
    shape.set_scale(NuvroEngine::Vector3{2.0f, -1.0f, 0.5f});
    const Vector3f& stored = m_System->GetModules().shape.m_Scale;
    EXPECT_EQ(stored.x, 2.0f);
    EXPECT_EQ(stored.y, -1.0f);
    EXPECT_EQ(stored.z, 0.5f);
    const NuvroEngine::Vector3 read = shape.scale();
    EXPECT_EQ(read.x, 2.0f);
    EXPECT_EQ(read.y, -1.0f);
    EXPECT_EQ(read.z, 0.5f);

    // Views made by hand: the writes raise, the scale reads as zero.
    const char* expected = "Do not create your own module instances, get them from a ParticleSystem instance";
    EXPECT_EQ(MessageRaisedBy([] { NuvroEngine::ParticleSystem::EmissionModule{}.set_enabled(false); }), expected);
    EXPECT_EQ(MessageRaisedBy([] { NuvroEngine::ParticleSystem::EmissionModule{}.set_burstCount(2); }), expected);
    EXPECT_EQ(MessageRaisedBy([] { NuvroEngine::ParticleSystem::ShapeModule{}.set_scale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f}); }), expected);
    const NuvroEngine::Vector3 none = NuvroEngine::ParticleSystem::ShapeModule{}.scale();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_TRUE(m_System->GetModules().emission.GetEnabled());
    EXPECT_EQ(m_System->GetModules().emission.GetData().burstCount, 0);
}

TEST_F(ParticleSystemScriptsTest, TheRendererCountsItsMeshes)
{
    ParticleSystemRenderer* renderer = Add<ParticleSystemRenderer>(MakeGameObject("renderer"));
    Ref<NuvroEngine::ParticleSystemRenderer> script = ScriptRuntime::New<NuvroEngine::ParticleSystemRenderer>();
    script->m_CachedPtr = renderer;
    EXPECT_EQ(script->Internal_GetMeshCount(), 0);

    // A wrapper of another kind of object, or of none, is a null reference.
    script->m_CachedPtr = m_System;
    EXPECT_THROW(script->Internal_GetMeshCount(), ScriptRuntime::ScriptException);
    script->m_CachedPtr = nullptr;
    EXPECT_THROW(script->Internal_GetMeshCount(), ScriptRuntime::ScriptException);
}
