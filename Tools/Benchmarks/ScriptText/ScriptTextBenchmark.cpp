// The script generator's cache hit beside the comparison it rests on:
//   TextGenerator.Populate (the text and settings of the last layout)   vs TextGenerationSettings.Equals
// The generator is made through the engine's own calls; its last layout had no font (and
// the size and style a font that is not dynamic keeps), so the settings of both sides
// hold a null font and no engine layout runs in the loop.
// The hit adds the result conversion, the laid-out flag and the text's identity test to
// the comparison. Each pair runs in alternating rounds and stands for the median of its
// rounds.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Modules/TextRendering/Bindings/TextRenderingBindings.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
NuvroEngine::TextGenerationSettings Settings()
{
    NuvroEngine::TextGenerationSettings settings{};
    settings.color = NuvroEngine::Color{1.0f, 0.5f, 0.0f, 1.0f};
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.richText = true;
    settings.extents = NuvroEngine::Vector2{400.0f, 200.0f};
    settings.pivot = NuvroEngine::Vector2{0.5f, 0.5f};
    return settings;
}

struct ScriptTextBench
{
    ScriptRuntime::Ref<NuvroEngine::TextGenerator> generator;
    ScriptRuntime::Ref<System::String> text;

    ScriptTextBench()
    {
        GetMemoryManager().InitializeMainThread();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script text benchmark");
        RegisterTextRenderingInternalCalls();
        generator = ScriptRuntime::New<NuvroEngine::TextGenerator>();
        generator->ctor();
        text = System::String::New("The quick brown fox jumps over the lazy dog");
        generator->Populate(text, Settings());
    }
    ~ScriptTextBench()
    {
        generator = nullptr;
        text = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
};

ScriptTextBench& Bench()
{
    static ScriptTextBench bench;
    return bench;
}

void BM_ScriptPopulateCacheHit(benchmark::State& state)
{
    ScriptTextBench& bench = Bench();
    const NuvroEngine::TextGenerationSettings settings = Settings();
    int answers = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.generator.Get());
        answers += bench.generator->Populate(bench.text, settings) ? 1 : 0;
    }
    benchmark::DoNotOptimize(answers);
}

void BM_SettingsCompare(benchmark::State& state)
{
    Bench();
    const NuvroEngine::TextGenerationSettings settings = Settings();
    NuvroEngine::TextGenerationSettings last = Settings();
    int equal = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(last);
        equal += settings.Equals(last) ? 1 : 0;
    }
    benchmark::DoNotOptimize(equal);
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_ScriptPopulateCacheHit", &BM_ScriptPopulateCacheHit},
        {"BM_SettingsCompare", &BM_SettingsCompare},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\ncache hit beside one settings compare (time per call; ratio = hit / compare)\n");
        reporter.PrintPair("BM_ScriptPopulateCacheHit", "BM_SettingsCompare");
    });
}
