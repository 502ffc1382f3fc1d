// The script API's hot paths beside their anchors, on the same inputs:
//   Quaternion product (script side)                    vs glm::quat operator*
//   Quaternion.Slerp (internal call to the engine)       vs glm::slerp
//   Quaternion.Euler (internal call to the engine)       vs glm::quat of Euler angles
//   10^6 Random.Range(int, int) draws (internal calls)   vs 10^6 bare xorshift steps
//   Debug.Log (logger, handler, internal call, record)   vs the engine's log call
// Log text goes to a print hook that drops it, on both sides. The pairs run in
// alternating rounds, each row standing for the median of its rounds; after the usual
// table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Memory/MemoryManager.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using NuvroEngine::Quaternion;

// The size must stay a power of two, because the loops below wrap their index with & (kBatch - 1):
// after entry 255, (255 + 1) & 255 gives 0.
constexpr int kBatch = 256;

// The same 256 rotations in both libraries' types, so that the two rows of a pair read equal
// inputs. The Euler angles are a separate set in degrees, not derived from the quaternions.
struct RotationSet
{
    Quaternion ours[kBatch];
    glm::quat theirs[kBatch];
    float euler[kBatch][3];

    RotationSet()
    {
        for (int i = 0; i < kBatch; ++i)
        {
            const float f = float(i) * 0.01f;
            // The fixed y and w keep the length above zero, so the division below is defined for
            // each i. For i = 0 the parts are (0.1, -0.3, 0, 0.9) and the length is sqrt(0.91),
            // about 0.954.
            float x = 0.1f + f, y = -0.3f, z = 0.2f * f, w = 0.9f;
            const float length = std::sqrt(x * x + y * y + z * z + w * w);
            x /= length, y /= length, z /= length, w /= length;
            ours[i] = Quaternion{x, y, z, w};
            // This glm constructor takes w first, while Quaternion is filled as x, y, z, w; using
            // one order for both would give the two sides different rotations.
            theirs[i] = glm::quat(w, x, y, z);
            // As f runs from 0 to 2.55, the angles go from 10 to 86.5, from -45 to 6 and from 80
            // to 54.5 degrees.
            euler[i][0] = 10.0f + f * 30.0f;
            euler[i][1] = -45.0f + f * 20.0f;
            euler[i][2] = 80.0f - f * 10.0f;
        }
    }
};

const RotationSet& Rotations()
{
    // Built on the first call and shared by the six quaternion rows. Each row fetches it before
    // its timed loop, so the setup is not measured.
    static RotationSet set;
    return set;
}

void BM_QuaternionProduct(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        // Each entry is multiplied by its neighbour, and the last one by entry 0. Changing inputs
        // keep the product from being computed once and reused.
        Quaternion q = Quaternion::op_Multiply(set.ours[i], set.ours[(i + 1) & (kBatch - 1)]);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

void BM_glmQuaternionProduct(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        glm::quat q = set.theirs[i] * set.theirs[(i + 1) & (kBatch - 1)];
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

void BM_QuaternionSlerp(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        // The partner lies 37 entries ahead and wraps, so entry 219 is paired with entry 0. The
        // offset and the 0.3 must match those in BM_glmSlerp.
        Quaternion q = Quaternion::Slerp(set.ours[i], set.ours[(i + 37) & (kBatch - 1)], 0.3f);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

void BM_glmSlerp(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        glm::quat q = glm::slerp(set.theirs[i], set.theirs[(i + 37) & (kBatch - 1)], 0.3f);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

void BM_QuaternionEuler(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        Quaternion q = Quaternion::Euler(set.euler[i][0], set.euler[i][1], set.euler[i][2]);
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

void BM_glmEuler(benchmark::State& state)
{
    const RotationSet& set = Rotations();
    int i = 0;
    for (auto _ : state)
    {
        // glm expects radians, so the conversion from degrees is part of the timed work. The
        // results of the two sides are not compared, only their times.
        glm::quat q(glm::radians(glm::vec3(set.euler[i][0], set.euler[i][1], set.euler[i][2])));
        benchmark::DoNotOptimize(q);
        i = (i + 1) & (kBatch - 1);
    }
}

// One benchmark iteration makes all these draws, so the printed time is for a million of them: 1
// ms per iteration means 1 ns per draw.
constexpr int kDraws = 1000000;

void BM_RandomRange(benchmark::State& state)
{
    // Reseeding at the start of each run gives every round the same sequence of draws.
    NuvroEngine::Random::InitState(1234);
    for (auto _ : state)
    {
        // Draws of at most 100 sum to at most 100,000,000, which fits an int32_t.
        int32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += NuvroEngine::Random::Range(0, 100);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_XorshiftStep(benchmark::State& state)
{
    RandomGenerator generator(1234);
    for (auto _ : state)
    {
        // Full 32-bit draws overflow this sum quickly; being unsigned, it wraps by definition.
        uint32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            sum += generator.Get();
            // Inside the inner loop, this makes the compiler produce the sum after each step, so
            // the million steps cannot be merged or dropped.
            benchmark::DoNotOptimize(sum);
        }
    }
}

// Leaves the format and its arguments unread, so neither log row pays for formatting or console
// output here.
bool DropConsoleText(LogType, const char*, va_list)
{
    return false;
}

void BM_DebugLog(benchmark::State& state)
{
    // Made once outside the loop, so the rows compare logging alone and not the creation of a
    // script string.
    ScriptRuntime::Ref<System::String> message = System::String::New("Battle turn 12 started");
    for (auto _ : state)
        NuvroEngine::Debug::Log(message);
}

void BM_EngineLog(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The record is built anew in each iteration, so filling it counts as part of the engine's
        // log call. The text matches the one in BM_DebugLog.
        LogRecord record;
        record.message = "Battle turn 12 started";
        record.file = "./Runtime/Export/Debug.bindings";
        record.line = 45;
        record.mode = kLogModeScriptingLog | kLogModeMayIgnoreLineNumber;
        LogMessage(record);
    }
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    // Slerp, Euler, Random and Debug.Log reach the engine through internal calls, so these
    // registrations and the random state must be in place before a row runs.
    RegisterMathBindingsInternalCalls();
    RegisterScriptLogInternalCalls();
    InitializeScriptingRandom();
    SetConsolePrintHook(&DropConsoleText);

    RegisterAlternatingRounds({
        {"BM_QuaternionProduct", &BM_QuaternionProduct}, {"BM_glmQuaternionProduct", &BM_glmQuaternionProduct},
        {"BM_QuaternionSlerp", &BM_QuaternionSlerp},     {"BM_glmSlerp", &BM_glmSlerp},
        {"BM_QuaternionEuler", &BM_QuaternionEuler},     {"BM_glmEuler", &BM_glmEuler},
        {"BM_RandomRange", &BM_RandomRange},             {"BM_XorshiftStep", &BM_XorshiftStep},
        {"BM_DebugLog", &BM_DebugLog},                   {"BM_EngineLog", &BM_EngineLog},
    });
    // The exit code is kept until the teardown below has run. The names given to PrintPair must
    // equal the registered ones.
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_QuaternionProduct", "BM_glmQuaternionProduct");
        reporter.PrintPair("BM_QuaternionSlerp", "BM_glmSlerp");
        reporter.PrintPair("BM_QuaternionEuler", "BM_glmEuler");
        reporter.PrintPair("BM_RandomRange", "BM_XorshiftStep");
        reporter.PrintPair("BM_DebugLog", "BM_EngineLog");
    });
    SetConsolePrintHook(nullptr);
    CleanupScriptingRandom();
    // The domain shuts down before its hooks are removed, the reverse of the order in which they
    // were set up.
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    return result;
}
