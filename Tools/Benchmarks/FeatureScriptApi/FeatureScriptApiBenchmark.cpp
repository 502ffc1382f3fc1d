// The script layer's own cost on the feature modules' busiest calls:
//   Animator.SetFloat(int, float)   vs the same native function called by pointer
//   Animator.Play(string)           vs hashing the name and calling the native Play by pointer
//   AudioExtensionManager.Update    over 64 tracked companions of playing sources, vs a bare
//                                   loop that asks each source and updates each companion
// The natives are plain functions registered under the calls' names, so both sides of a
// pair run the same native code; the script side adds its resolved slot, the string
// handling of the name and, for the update, the manager's listener query and retirement slice.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace FeatureBench
{
// A companion whose update does a little work, as a plug-in's would.
class BenchCompanion : public NuvroEngine::AudioSourceExtension
{
public:
    // The direct benchmark calls this on the companions itself, while the script benchmark leaves
    // it to the manager's Update.
    void OnUpdate() override { ++m_Updates; }
    int64_t m_Updates;
};
} // namespace FeatureBench

NUVRO_SCRIPT_CLASS(FeatureBench::BenchCompanion, NuvroEngine::AudioSourceExtension, "FeatureScriptApiBenchmark.dll", "Bench", "BenchCompanion")
{
    c.Method("OnUpdate", &FeatureBench::BenchCompanion::OnUpdate).Virtual();
}

namespace
{
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int kCompanions = 64;

// The natives store their results in these globals, which gives the calls an effect that the
// benchmarks can hand to DoNotOptimize after the loop.
float g_Parameter = 0.0f;
int32_t g_PlayedHash = 0;

// Uses all its arguments, so none of them can be dropped. Id 7 is odd, so the benchmarks store
// value + 1.
void NativeSetFloat(Object* self, int32_t id, float value)
{
    if (self == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    g_Parameter = value + static_cast<float>(id & 1);
}

// CRC-32 over the UTF-8 bytes of the name, with 0 for a null name. The conversion to UTF-8 builds
// a std::string on each call, and both sides of the Play pair pay for it.
int32_t NativeStringToHash(System::String* name)
{
    if (name == nullptr)
        return 0;
    const std::string text = name->ToUtf8();
    // zlib returns an unsigned value; the cast keeps the low 32 bits, so a hash with the top bit
    // set becomes negative.
    return static_cast<int32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The direct benchmark passes layer -1 and time -INFINITY. The time test then adds 0, and the
// stored value is hash - 1.
void NativePlay(Object* self, int32_t hash, int32_t layer, float time)
{
    if (self == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    g_PlayedHash = hash + layer + static_cast<int32_t>(time == 0.0f);
}

// Answers true for any object, so the benchmark's sources count as playing for the whole run. A
// null self gives false here, where the setters above throw.
bool NativeIsPlaying(Object* self) { return self != nullptr; }
bool NativeEnabled(Object* self) { return self != nullptr; }
bool NativeSpatialize(Object*) { return false; }
Object* NativeNoListener() { return nullptr; }
// Makes a new string on each call. DetachFloating turns the reference into the raw pointer that
// the native signature returns. The function serves both plug-in name calls below.
Object* NativePluginName() { return System::String::New("Bench").DetachFloating(); }

// Owns the script domain's fakes and the objects the benchmarks work on. The fakes are declared
// first, so they are destroyed last, after the references to objects that may still call them.
struct FeatureBenchState
{
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<NuvroEngine::Animator> animator;
    Ref<System::String> stateName;
    std::vector<Ref<NuvroEngine::AudioSource>> sources;
    std::vector<Ref<FeatureBench::BenchCompanion>> companions;

    FeatureBenchState()
    {
        // The order matters: the domain comes first, then the native functions, and only then the
        // objects and strings that live in the domain and rely on those functions.
        ScriptRuntime::InitializeDomain("Feature script API benchmark");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The key is the full script signature with its parameter types. It has to match the
        // call's own name exactly, or the call will not find this function.
        fakes->AddFunction("NuvroEngine.Animator::SetFloatID(System.Int32,System.Single)", &NativeSetFloat);
        fakes->AddFunction("NuvroEngine.Animator::StringToHash(System.String)", &NativeStringToHash);
        fakes->AddFunction("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)", &NativePlay);
        fakes->AddFunction("NuvroEngine.AudioSource::get_isPlaying()", &NativeIsPlaying);
        fakes->AddFunction("NuvroEngine.Behaviour::get_enabled()", &NativeEnabled);
        fakes->AddFunction("NuvroEngine.AudioSource::get_spatializeInternal()", &NativeSpatialize);
        fakes->AddFunction("NuvroEngine.AudioExtensionManager::GetAudioListener()", &NativeNoListener);
        fakes->AddFunction("NuvroEngine.AudioSettings::GetSpatializerPluginName()", &NativePluginName);
        fakes->AddFunction("NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()", &NativePluginName);
        NuvroEngine::AddFakePropertyNameCalls(*fakes);
        NuvroEngine::AddFakeScriptableObjectCalls(*fakes);
        animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        stateName = System::String::New("Base Layer.Run");
        for (int i = 0; i < kCompanions; ++i)
        {
            sources.push_back(NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioSource>());
            companions.push_back(NuvroEngine::NewFakeEngineObject<FeatureBench::BenchCompanion>());
            // Index and source are set before TrackExtension receives the companion. -1 is no
            // valid list index, so the companion enters without a place in the update list.
            companions.back()->m_ExtensionManagerUpdateIndex = -1;
            companions.back()->m_audioSource = sources.back();
            // The manager is given a raw pointer; the companions vector holds a counted reference
            // to the same object for the whole run.
            NuvroEngine::AudioExtensionManager::TrackExtension(companions.back().Get());
        }
    }
};

// The state is built on the first call and then shared by all benchmarks. main makes that call, so
// the setup falls in no benchmark's time.
FeatureBenchState& Bench()
{
    static FeatureBenchState bench;
    return bench;
}

void BM_ScriptSetFloat(benchmark::State& state)
{
    // Bound before the loop, so the check of the static in Bench() is not timed.
    NuvroEngine::Animator& animator = *Bench().animator;
    float value = 0.0f;
    // The value changes from pass to pass, so the call cannot be treated as a repeat of the last
    // one. The direct benchmark counts up in the same way.
    for (auto _ : state)
        animator.SetFloat(7, value += 1.0f);
    benchmark::DoNotOptimize(g_Parameter);
}

void BM_DirectSetFloat(benchmark::State& state)
{
    Object* animator = Bench().animator.Get();
    // The volatile pointer has to be read again for each call, which stops the compiler from
    // inlining the native function and removing the call being measured.
    void (*volatile function)(Object*, int32_t, float) = &NativeSetFloat;
    float value = 0.0f;
    for (auto _ : state)
        function(animator, 7, value += 1.0f);
    benchmark::DoNotOptimize(g_Parameter);
}

void BM_ScriptPlayByName(benchmark::State& state)
{
    NuvroEngine::Animator& animator = *Bench().animator;
    const Ref<System::String>& name = Bench().stateName;
    // Passes only the name, so finding the hash and filling in the layer and time are part of the
    // script side's time.
    for (auto _ : state)
        animator.Play(name);
    benchmark::DoNotOptimize(g_PlayedHash);
}

void BM_DirectPlayByName(benchmark::State& state)
{
    Object* animator = Bench().animator.Get();
    System::String* name = Bench().stateName.Get();
    int32_t (*volatile hash)(System::String*) = &NativeStringToHash;
    void (*volatile play)(Object*, int32_t, int32_t, float) = &NativePlay;
    // The name is hashed on each pass, not once before the loop, to match the work of
    // Play(string).
    for (auto _ : state)
        play(animator, hash(name), -1, -INFINITY);
    benchmark::DoNotOptimize(g_PlayedHash);
}

void BM_ScriptExtensionUpdate64(benchmark::State& state)
{
    // Makes sure the companions are tracked before the first Update; the returned reference is not
    // needed.
    Bench();
    for (auto _ : state)
        NuvroEngine::AudioExtensionManager::Update();
}

// The same companion calls without the manager: each companion updated, and a slice of
// nine sources asked whether they still play.
void BM_DirectExtensionUpdate64(benchmark::State& state)
{
    FeatureBenchState& bench = Bench();
    bool (*volatile playing)(Object*) = &NativeIsPlaying;
    bool (*volatile enabled)(Object*) = &NativeEnabled;
    // Kept across passes, so the slices move through the sources. The first pass asks 0 to 8, the
    // second 9 to 17, and the eighth starts at 63 and wraps round to 0 to 7.
    size_t next = 0;
    for (auto _ : state)
    {
        for (const Ref<FeatureBench::BenchCompanion>& companion : bench.companions)
            companion->OnUpdate();
        // 64 / 8 + 1 gives nine sources per pass. This must follow the size of the manager's own
        // slice for the pair to stay comparable.
        for (int i = 0; i < kCompanions / 8 + 1; ++i)
        {
            Object* source = bench.sources[next].Get();
            // enabled is asked first and playing only if it holds. Both fakes return true for
            // these sources, so both calls are made each time.
            benchmark::DoNotOptimize(enabled(source) && playing(source));
            next = (next + 1) % bench.sources.size();
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    // All six are registered as one group, so the rounds of the three pairs alternate with one
    // another.
    RegisterAlternatingRounds({
        {"BM_ScriptSetFloat", &BM_ScriptSetFloat},
        {"BM_DirectSetFloat", &BM_DirectSetFloat},
        {"BM_ScriptPlayByName", &BM_ScriptPlayByName},
        {"BM_DirectPlayByName", &BM_DirectPlayByName},
        {"BM_ScriptExtensionUpdate64", &BM_ScriptExtensionUpdate64},
        {"BM_DirectExtensionUpdate64", &BM_DirectExtensionUpdate64},
    });
    // Script comes first and direct second, which is the order the printed ratio relies on.
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript class beside the direct native call (time per operation; ratio = script / direct)\n");
        reporter.PrintPair("BM_ScriptSetFloat", "BM_DirectSetFloat");
        reporter.PrintPair("BM_ScriptPlayByName", "BM_DirectPlayByName");
        reporter.PrintPair("BM_ScriptExtensionUpdate64", "BM_DirectExtensionUpdate64");
    });
}
