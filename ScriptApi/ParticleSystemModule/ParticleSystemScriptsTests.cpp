/*
 * Drives the script-side particle classes against a live engine system and compares what scripts
 * read back with what the engine's modules hold. The base fixture creates one engine system and a
 * script wrapper that points to it; tests write through the wrapper or its views and inspect the
 * engine side directly. A derived fixture adds what curves need to travel back to scripts. Much of
 * the checking concerns limits the engine applies on the way in, and what happens with a view that
 * belongs to no system. Start-up order matters: hooks, then the script domain, then the internal
 * calls and the objects that use them.
 */
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
using ScriptRuntime::Ref;

// Pairs an engine system with a script wrapper for it. Unqualified ParticleSystem is the engine's
// class here, and NuvroEngine::ParticleSystem is the script class.
class ParticleSystemScriptsTest : public ParticleSystemComponentTest
{
protected:
    void SetUp() override
    {
        ParticleSystemComponentTest::SetUp();
        // The hooks go in before the domain starts and come out after it has shut down.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Particle System Script Tests");
        RegisterParticleSystemInternalCalls();
        m_System = MakeSystem("fx");
        m_Script = ScriptRuntime::New<NuvroEngine::ParticleSystem>();
        // This pointer is the link between the two sides: engine calls made on the wrapper act on
        // the system it holds.
        m_Script->m_CachedPtr = m_System;
    }
    void TearDown() override
    {
        // The reference is released while the script runtime is still up. The rest undoes SetUp in
        // reverse order.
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
    // Only script exceptions are turned into text; another kind passes through and fails the test.
    // An exception with an empty message would look like a normal return, so callers compare with
    // a known text or ask for a non-empty one.
    try
    {
        call();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // Assumes that the exception has a message object.
        return static_cast<System::Exception*>(exception.GetException())->m_Message->ToUtf8();
    }
    return "";
}
} // namespace

// Looks the types up by name, as registered, so a misspelt or forgotten registration shows up
// here.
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
    // Emitting by count does not start the system. The flag is cleared by Play, at the end of this
    // test.
    EXPECT_TRUE(m_System->GetState().stoppedEmitting);

    ParticleEmitParams params{};
    params.particle.position = Vector3f(0.0f, 4.0f, 0.0f);
    // Marks the position as given for this emit.
    params.positionSet = true;
    m_Script->Emit(params, 2);
    ASSERT_EQ(m_Script->particleCount(), 7);
    // The first index is the axis, 1 for y, and the second the particle. Five particles plus two
    // makes seven, so index 6 is the last one emitted.
    EXPECT_EQ(m_System->GetParticles().position[1][6], 4.0f);

    m_Script->Stop(true, NuvroEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    // The particles are gone right after the call, without a simulation step in between.
    EXPECT_EQ(m_Script->particleCount(), 0);
    EXPECT_EQ(m_System->GetState().playState, kParticleSystemStopped);
    m_Script->Play(true);
    EXPECT_EQ(m_System->GetState().playState, kParticleSystemPlaying);
    EXPECT_FALSE(m_System->GetState().stoppedEmitting);
}

TEST_F(ParticleSystemScriptsTest, TheMainModuleViewWritesThroughToItsSystem)
{
    NuvroEngine::ParticleSystem::MainModule main = m_Script->main();
    // Above the limit on purpose: 250 is stored as 100, and the getter returns the stored value.
    main.set_simulationSpeed(250.0f);
    EXPECT_EQ(main.simulationSpeed(), 100.0f);
    main.set_maxParticles(-2);
    EXPECT_EQ(main.maxParticles(), 0);
    // Nothing in this test sets the duration; 5 is what the new system starts with.
    EXPECT_EQ(main.duration(), 5.0f);

    ScriptMinMaxGradient color{};
    color.m_Mode = kMMGTwoColors;
    color.m_ColorMin = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    color.m_ColorMax = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    main.set_startColor(color);
    // A reference into the engine's module, so the checks further down see its current state and
    // not a snapshot.
    const MinMaxGradient& startColor = m_System->GetModules().initial.startColor;
    EXPECT_EQ(startColor.GetState(), kMMGTwoColors);
    EXPECT_EQ(startColor.minColor.r, 1.0f);
    EXPECT_EQ(startColor.maxColor.b, 1.0f);
    EXPECT_TRUE(m_System->GetState().proceduralInvalid);

    // No such mode exists. The test asks for some message without fixing its wording, then checks
    // that the earlier colours' mode survived.
    color.m_Mode = 9;
    EXPECT_NE(MessageRaisedBy([&] { main.set_startColor(color); }), "");
    EXPECT_EQ(startColor.GetState(), kMMGTwoColors) << "an unknown mode changes nothing";

    // A view made by hand belongs to no system.
    const NuvroEngine::ParticleSystem::MainModule own{};
    const char* expected = "Do not create your own module instances, get them from a ParticleSystem instance";
    EXPECT_EQ(MessageRaisedBy([&] { own.duration(); }), expected);
    // The colour still has mode 9 at this point, so the expected message also shows that the
    // missing system is reported ahead of the bad mode.
    EXPECT_EQ(MessageRaisedBy([&] { NuvroEngine::ParticleSystem::MainModule copy{}; copy.set_startColor(color); }), expected);
}

TEST_F(ParticleSystemScriptsTest, TheEmissionAndShapeViewsWriteThroughToTheirSystem)
{
    NuvroEngine::ParticleSystem::EmissionModule emission = m_Script->emission();
    emission.set_enabled(false);
    EXPECT_FALSE(m_System->GetModules().emission.GetEnabled());
    emission.set_enabled(true);
    EXPECT_TRUE(m_System->GetModules().emission.GetEnabled());

    // The range is 0 to 8. The last row puts the count back to 0, and the final check of this test
    // relies on that.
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
    // Refers to the engine's own scale, read without going through the script calls.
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
    // The refused writes asked for disabled and for two bursts. The real system still has emission
    // on and no bursts, so they did not land on it by mistake.
    EXPECT_TRUE(m_System->GetModules().emission.GetEnabled());
    EXPECT_EQ(m_System->GetModules().emission.GetData().burstCount, 0);
}

// The emission calls that carry curves: the script curve class for the curves they hand
// back, and the curve calls themselves.
class ParticleEmissionCurveScriptsTest : public ParticleSystemScriptsTest
{
protected:
    void SetUp() override
    {
        // The base starts the domain, which has to exist before the script curve class can be
        // asked for.
        ParticleSystemScriptsTest::SetUp();
        // Registers the remaining internal calls, among them those the script curve class needs.
        RunInternalCallRegistrars();
        // Kept so that TearDown can put it back, as the getter is shared state outside the
        // fixture.
        m_PreviousEntries = GetCoreModuleHostEntriesGetter();
        SetCoreModuleHostEntriesGetter([] {
            CoreModuleHostEntries entries;
            entries.animationCurveClass = ScriptRuntime::ClassOf<NuvroEngine::AnimationCurve>();
            return entries;
        });
    }
    void TearDown() override
    {
        // Put back before the base shuts the domain down, because the getter set above asks that
        // domain for a class.
        SetCoreModuleHostEntriesGetter(m_PreviousEntries);
        ParticleSystemScriptsTest::TearDown();
    }

    // A script curve keeps the address of its engine curve in m_Ptr. The result belongs to the
    // script object and must not be used after that object is gone.
    static const ::AnimationCurve& NativeOf(const Ref<NuvroEngine::AnimationCurve>& curve)
    {
        return *reinterpret_cast<const ::AnimationCurve*>(curve->m_Ptr);
    }

    CoreModuleHostEntriesGetter m_PreviousEntries = nullptr;
};

TEST_F(ParticleEmissionCurveScriptsTest, TheRateCrossesAsConstantsOrCopiedCurvesWithinItsRange)
{
    NuvroEngine::ParticleSystem::EmissionModule emission = m_Script->emission();
    // Stays bound to the engine's curve through each write below.
    const MinMaxCurve& stored = m_System->GetModules().emission.GetData().rateOverTime;

    // Constants are kept within 0 and 1.0e7. In the fifth row a range of 4 to 3.0e7 is stored as 4
    // to 1.0e7; in the second, -3 becomes 0.
    const struct
    {
        int32_t mode;
        float constantMin, constantMax;
        float storedMin, storedMax;
    } constants[] = {
        {0, 0.0f, 5.0f, 0.0f, 5.0f},
        {0, 0.0f, -3.0f, 0.0f, 0.0f},
        {0, 0.0f, 2.0e7f, 0.0f, 1.0e7f},
        {3, -1.0f, 20.0f, 0.0f, 20.0f},
        {3, 4.0f, 3.0e7f, 4.0f, 1.0e7f},
        // An unknown mode is taken as two constants.
        {9, 1.0f, 2.0f, 1.0f, 2.0f},
    };
    for (const auto& c : constants)
    {
        NuvroEngine::ParticleMinMaxCurve value{};
        value.m_Mode = c.mode;
        value.m_ConstantMin = c.constantMin;
        value.m_ConstantMax = c.constantMax;
        emission.set_rateOverTime(value);
        // Mode 0 stays one constant. Mode 3 and the unknown mode 9 both end up as 3.
        const int32_t expectedMode = c.mode == 0 ? 0 : 3;
        EXPECT_EQ(stored.GetState(), expectedMode) << c.mode << " " << c.constantMax;
        // The scalar holds the upper constant, which is also the sole value in mode 0.
        EXPECT_EQ(stored.GetScalar(), c.storedMax) << c.mode << " " << c.constantMax;
        const NuvroEngine::ParticleMinMaxCurve read = emission.rateOverTime();
        EXPECT_EQ(read.m_Mode, expectedMode);
        EXPECT_EQ(read.m_ConstantMax, c.storedMax);
        // The lower constant has a meaning in mode 3 alone; with one constant it reads as 0.
        if (expectedMode == 3)
            EXPECT_EQ(read.m_ConstantMin, c.storedMin) << c.mode << " " << c.constantMin;
        else
            EXPECT_EQ(read.m_ConstantMin, 0.0f);
    }

    // A curve mode without a script curve gets the single key (0, 1) times the multiplier.
    NuvroEngine::ParticleMinMaxCurve missing{};
    missing.m_Mode = 1;
    missing.m_CurveMultiplier = 4.0f;
    emission.set_rateOverTime(missing);
    ASSERT_EQ(stored.GetState(), kMMCCurve);
    ASSERT_NE(stored.GetMaxBlock(), nullptr);
    ASSERT_EQ(stored.GetMaxBlock()->curve.GetKeyCount(), 1);
    EXPECT_EQ(stored.GetMaxBlock()->curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(stored.GetScalar(), 4.0f);
    // With one key the curve is flat, so its value 1 times the multiplier 4 gives 4 at any time.
    EXPECT_EQ(stored.Evaluate(0.5f, 0.0f), 4.0f);

    // Two curves are copied from the script curves; each read hands back new curve
    // objects whose curves are the reader's own.
    Ref<ScriptRuntime::Array<NuvroEngine::Keyframe>> lowKeys = ScriptRuntime::NewArray<NuvroEngine::Keyframe>(2);
    (*lowKeys)[0] = NuvroEngine::Keyframe::New(0.0f, 0.0f);
    (*lowKeys)[1] = NuvroEngine::Keyframe::New(1.0f, 2.0f);
    Ref<NuvroEngine::AnimationCurve> low = ScriptRuntime::New<NuvroEngine::AnimationCurve>();
    // New is called without keys here; the separate ctor call hands them over.
    low->ctor(lowKeys.Get());
    Ref<NuvroEngine::AnimationCurve> high = ScriptRuntime::New<NuvroEngine::AnimationCurve>();
    // Null keys make a curve that exists but has no keys. That differs from the missing curve
    // above, which was replaced by one with a single key.
    high->ctor(nullptr);
    NuvroEngine::ParticleMinMaxCurve curves{};
    curves.m_Mode = 2;
    curves.m_CurveMultiplier = 3.0f;
    curves.m_CurveMin = low;
    curves.m_CurveMax = high;
    emission.set_rateOverTime(curves);
    ASSERT_EQ(stored.GetState(), kMMCTwoCurves);
    ASSERT_EQ(stored.GetMinBlock()->curve.GetKeyCount(), 2);
    // The key keeps its own value of 2. The multiplier of 3 is stored beside the curve and is not
    // worked into the keys.
    EXPECT_EQ(stored.GetMinBlock()->curve.GetKey(1).value, 2.0f);
    EXPECT_EQ(stored.GetMaxBlock()->curve.GetKeyCount(), 0);

    const NuvroEngine::ParticleMinMaxCurve first = emission.rateOverTime();
    const NuvroEngine::ParticleMinMaxCurve second = emission.rateOverTime();
    EXPECT_EQ(first.m_Mode, 2);
    EXPECT_EQ(first.m_CurveMultiplier, 3.0f);
    ASSERT_NE(first.m_CurveMin, nullptr);
    ASSERT_NE(first.m_CurveMax, nullptr);
    ASSERT_NE(second.m_CurveMin, nullptr);
    // Two reads give two script objects, and neither is the object the script first passed in.
    EXPECT_NE(first.m_CurveMin.Get(), second.m_CurveMin.Get());
    EXPECT_NE(first.m_CurveMin.Get(), low.Get());
    // The engine curves behind the two objects differ as well, so this is no second wrapper around
    // shared data.
    EXPECT_NE(first.m_CurveMin->m_Ptr, second.m_CurveMin->m_Ptr);
    EXPECT_EQ(first.m_CurveMin->length(), 2);
    EXPECT_EQ(first.m_CurveMin->GetKey(1).m_Value, 2.0f);
    EXPECT_EQ(first.m_CurveMax->length(), 0);
    // Empties the first reader's curve behind the script's back. The next checks show that the
    // module's curve and the second reader's still have their two keys.
    const_cast<::AnimationCurve&>(NativeOf(first.m_CurveMin)).EraseKeys(0, 2);
    EXPECT_EQ(NativeOf(first.m_CurveMin).GetKeyCount(), 0);
    EXPECT_EQ(stored.GetMinBlock()->curve.GetKeyCount(), 2);
    EXPECT_EQ(second.m_CurveMin->length(), 2);

    // The system-wide setter sends a constant.
    m_Script->set_emissionRateOverTime(7.0f);
    // The constant replaces the two curves altogether, mode included.
    EXPECT_EQ(stored.GetState(), kMMCScalar);
    EXPECT_EQ(stored.GetScalar(), 7.0f);

    // A view made by hand raises on both sides of the rate.
    const char* expected = "Do not create your own module instances, get them from a ParticleSystem instance";
    EXPECT_EQ(MessageRaisedBy([] { NuvroEngine::ParticleSystem::EmissionModule{}.set_rateOverTime(NuvroEngine::ParticleMinMaxCurve::Constant(1.0f)); }),
              expected);
    EXPECT_EQ(MessageRaisedBy([] { NuvroEngine::ParticleSystem::EmissionModule{}.rateOverTime(); }), expected);
    // Neither refused call touched the real system, which still has the rate of 7.
    EXPECT_EQ(stored.GetScalar(), 7.0f);
}

TEST_F(ParticleEmissionCurveScriptsTest, BurstsAreClampedOnTheWayInAndReadBackAsScriptsWroteThem)
{
    NuvroEngine::ParticleSystem::EmissionModule emission = m_Script->emission();
    const ParticleSystemEmissionData& data = m_System->GetModules().emission.GetData();

    // Each row is a burst as a script writes it, then as the engine keeps it. Cycles are repeats
    // plus one, so 2 becomes 3, -5 ends at 0, and the largest integer stays put instead of
    // overflowing. Probability is one minus the inverse, held within 0 and 1: 0.25 gives 0.75 and
    // 1.5 gives 0. Time and count do not go below 0, nor the interval below 0.0001.
    const struct
    {
        float time;
        float count;
        int32_t repeatCount;
        float repeatInterval;
        float invProbability;
        // Stored values.
        float storedTime;
        float storedCount;
        int32_t storedCycles;
        float storedInterval;
        float storedProbability;
    } bursts[] = {
        {0.5f, 10.0f, 2, 0.25f, 0.25f, 0.5f, 10.0f, 3, 0.25f, 0.75f},
        {-1.0f, -4.0f, -5, 0.0f, -0.5f, 0.0f, 0.0f, 0, 0.0001f, 1.0f},
        {2.0f, 1.0f, 2147483647, -3.0f, 1.5f, 2.0f, 1.0f, 2147483647, 0.0001f, 0.0f},
        {0.0f, 0.0f, -1, 1.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f},
    };
    // Four rows, which is below the limit of eight, so no burst is dropped and free slots remain
    // for the checks further down.
    const int32_t count = static_cast<int32_t>(std::size(bursts));
    Ref<ScriptRuntime::Array<NuvroEngine::ParticleBurst>> records = ScriptRuntime::NewArray<NuvroEngine::ParticleBurst>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        NuvroEngine::ParticleBurst& record = (*records)[i];
        record.m_Time = bursts[i].time;
        record.m_Count = NuvroEngine::ParticleMinMaxCurve::Constant(bursts[i].count);
        record.m_RepeatCount = bursts[i].repeatCount;
        record.m_RepeatInterval = bursts[i].repeatInterval;
        record.m_InvProbability = bursts[i].invProbability;
    }
    // Takes the overload without a size, so the array's length sets the count.
    emission.SetBursts(records);
    ASSERT_EQ(data.burstCount, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystemEmissionBurst& stored = data.bursts[i];
        EXPECT_EQ(stored.time, bursts[i].storedTime) << i;
        EXPECT_EQ(stored.countCurve.GetScalar(), bursts[i].storedCount) << i;
        EXPECT_EQ(stored.cycleCount, bursts[i].storedCycles) << i;
        EXPECT_EQ(stored.repeatInterval, bursts[i].storedInterval) << i;
        EXPECT_EQ(stored.probability, bursts[i].storedProbability) << i;

        const NuvroEngine::ParticleBurst read = emission.GetBurst(i);
        EXPECT_EQ(read.m_Time, bursts[i].storedTime) << i;
        EXPECT_EQ(read.m_Count.m_Mode, 0) << i;
        EXPECT_EQ(read.m_Count.m_ConstantMax, bursts[i].storedCount) << i;
        // Reading takes the added cycle off again, so 3 cycles read as 2 repeats. Limited values
        // do not come back as written: -5 reads as -1, and the largest integer reads as one less.
        EXPECT_EQ(read.m_RepeatCount, bursts[i].storedCycles - 1) << i;
        EXPECT_EQ(read.m_RepeatInterval, bursts[i].storedInterval) << i;
        // Also turned back from the stored probability, so -0.5 reads as 0.
        EXPECT_EQ(read.m_InvProbability, 1.0f - bursts[i].storedProbability) << i;
    }

    // Past the last burst reads the last one; a negative index or no bursts read zero.
    EXPECT_EQ(emission.GetBurst(7).m_Time, bursts[count - 1].storedTime);
    // The last row's interval is 1, which tells this answer apart from the zero burst returned for
    // index -1.
    EXPECT_EQ(emission.GetBurst(1000).m_RepeatInterval, bursts[count - 1].storedInterval);
    EXPECT_EQ(emission.GetBurst(-1).m_RepeatInterval, 0.0f);

    // A count given as two constants keeps both, the lower one raised to 0.
    NuvroEngine::ParticleBurst ranged{};
    ranged.m_Count.m_Mode = 3;
    ranged.m_Count.m_ConstantMin = -2.0f;
    ranged.m_Count.m_ConstantMax = 6.0f;
    // Goes through the static form with the system passed in. Slot 1 lies within the count of
    // four, so the write takes effect.
    NuvroEngine::ParticleSystem::EmissionModule::SetBurst(m_Script.Get(), 1, ranged);
    EXPECT_EQ(data.bursts[1].countCurve.GetState(), kMMCTwoConstants);
    EXPECT_EQ(data.bursts[1].countCurve.GetMinScalar(), 0.0f);
    EXPECT_EQ(data.bursts[1].countCurve.GetScalar(), 6.0f);
    EXPECT_EQ(emission.GetBurst(1).m_Count.m_ConstantMin, 0.0f);

    // Slots outside the burst count, or beyond the eight, are never written; neither is
    // a system behind a view made by hand.
    const float lastTime = data.bursts[count].time;
    // A time of 9 appears in no row above, so it would stand out in any slot it reached.
    NuvroEngine::ParticleBurst stray{};
    stray.m_Time = 9.0f;
    // With four bursts in use, index 4 is the first free slot, 8 lies just past the storage, and
    // 100 and -1 are far outside on either side.
    for (int32_t index : {count, 8, 100, -1})
        NuvroEngine::ParticleSystem::EmissionModule::SetBurst(m_Script.Get(), index, stray);
    // A null system is ignored without an exception, unlike the view's set_burstCount, which
    // raises for one.
    NuvroEngine::ParticleSystem::EmissionModule::SetBurst(nullptr, 0, stray);
    EXPECT_EQ(data.bursts[count].time, lastTime);
    EXPECT_EQ(data.bursts[0].time, bursts[0].storedTime);
    EXPECT_EQ(NuvroEngine::ParticleSystem::EmissionModule{}.GetBurst(0).m_RepeatInterval, 0.0f);

    // Ten bursts: the count stops at eight and the last two are dropped.
    Ref<ScriptRuntime::Array<NuvroEngine::ParticleBurst>> many = ScriptRuntime::NewArray<NuvroEngine::ParticleBurst>(10);
    // Each burst's time is its index, so a time read back tells which burst sits in the slot.
    for (int32_t i = 0; i < 10; ++i)
        (*many)[i].m_Time = static_cast<float>(i);
    emission.SetBursts(many);
    EXPECT_EQ(data.burstCount, 8);
    // Index 9 falls back to the last stored burst, slot 7, whose time is 7.
    EXPECT_EQ(emission.GetBurst(9).m_Time, 7.0f);

    emission.set_burstCount(0);
    // With a count of 0 there is no last burst to fall back to, so the read gives a zero burst.
    // Slot 0 held time 0 before too, so this value alone does not tell the two apart.
    EXPECT_EQ(emission.GetBurst(0).m_Time, 0.0f);
}

// Checks the call on a new renderer, then points the same wrapper at things that are not
// renderers.
TEST_F(ParticleSystemScriptsTest, TheRendererCountsItsMeshes)
{
    ParticleSystemRenderer* renderer = Add<ParticleSystemRenderer>(MakeGameObject("renderer"));
    Ref<NuvroEngine::ParticleSystemRenderer> script = ScriptRuntime::New<NuvroEngine::ParticleSystemRenderer>();
    // Set by hand, as the fixture does for the system, because the script object was made apart
    // from the engine's renderer.
    script->m_CachedPtr = renderer;
    EXPECT_EQ(script->Internal_GetMeshCount(), 0);

    // A wrapper of another kind of object, or of none, is a null reference.
    script->m_CachedPtr = m_System;
    // The pointer is not null here, so the exception shows that the kind of the object is checked
    // as well.
    EXPECT_THROW(script->Internal_GetMeshCount(), ScriptRuntime::ScriptException);
    script->m_CachedPtr = nullptr;
    EXPECT_THROW(script->Internal_GetMeshCount(), ScriptRuntime::ScriptException);
}
