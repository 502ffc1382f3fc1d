// The save record's stream beside a bare encoding of the same data:
//   a record of 1,000 entries (500 texts, 500 ints) written to its stream and read back
//   vs a loop writing the same keys and values length-prefixed into a byte buffer
// and, beside the same loop, the writing half alone.
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Core/Services/SaveData.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int kEntriesOfEachKind = 500;

Ref<Game::Core::SaveData> MakeRecord()
{
    Ref<Game::Core::SaveData> record = ScriptRuntime::New<Game::Core::SaveData>();
    for (int i = 0; i < kEntriesOfEachKind; ++i)
    {
        record->SetObject(System::String::New("figure_" + std::to_string(i) + "_record"), System::String::New("value text " + std::to_string(i * 7)));
        record->SetInt(System::String::New("counter_" + std::to_string(i)), i * 31 - 4000);
    }
    return record;
}

void BM_SaveRecordStreamRoundTrip(benchmark::State& state)
{
    Ref<Game::Core::SaveData> record = MakeRecord();
    const ScriptRuntime::SerializableClassList classes = Game::Core::GameSerializableClasses();
    const ScriptRuntime::BinaryFormatter formatter(classes, ScriptRuntime::LibraryMatch::kNameAlone);
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = formatter.Serialize(record.Get());
        Ref<ScriptRuntime::Object> read = formatter.Deserialize(bytes);
        benchmark::DoNotOptimize(read.Get());
    }
}

void BM_SaveRecordStreamWrite(benchmark::State& state)
{
    Ref<Game::Core::SaveData> record = MakeRecord();
    const ScriptRuntime::SerializableClassList classes = Game::Core::GameSerializableClasses();
    const ScriptRuntime::BinaryFormatter formatter(classes, ScriptRuntime::LibraryMatch::kNameAlone);
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = formatter.Serialize(record.Get());
        benchmark::DoNotOptimize(bytes.data());
    }
}

void AppendText(std::vector<uint8_t>& out, const System::String* text)
{
    const std::string utf8 = text->ToUtf8();
    const uint32_t length = static_cast<uint32_t>(utf8.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    out.insert(out.end(), utf8.begin(), utf8.end());
}

void BM_LengthPrefixedLoop(benchmark::State& state)
{
    Ref<Game::Core::SaveData> record = MakeRecord();
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        for (Ref<Game::Core::SaveObjectEntry>& entry : *record->ObjectEntries.Get())
        {
            AppendText(out, entry->key.Get());
            AppendText(out, static_cast<System::String*>(entry->value.Get()));
        }
        for (Ref<Game::Core::SaveIntEntry>& entry : *record->IntEntries.Get())
        {
            AppendText(out, entry->key.Get());
            out.insert(out.end(), reinterpret_cast<const uint8_t*>(&entry->value), reinterpret_cast<const uint8_t*>(&entry->value) + 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterAlternatingRounds({{"BM_SaveRecordStreamRoundTrip", &BM_SaveRecordStreamRoundTrip},
                               {"BM_LengthPrefixedLoop", &BM_LengthPrefixedLoop},
                               {"BM_SaveRecordStreamWrite", &BM_SaveRecordStreamWrite}});
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_SaveRecordStreamRoundTrip", "BM_LengthPrefixedLoop");
        reporter.PrintPair("BM_SaveRecordStreamWrite", "BM_LengthPrefixedLoop");
    });
    ScriptRuntime::Shutdown();
    return result;
}
