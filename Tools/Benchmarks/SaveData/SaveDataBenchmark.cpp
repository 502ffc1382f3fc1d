// The save record's stream beside a bare encoding of the same data:
//   a record of 1,000 entries (500 texts, 500 ints) written to its stream and read back
//   into a new record
//   vs a loop writing the same keys and values length-prefixed into a byte buffer and a
//   loop reading them back into a new record of the same script objects (the texts,
//   entries and lists the stream's reader makes)
// and the writing half alone beside the writing loop alone.
// After the usual table, a summary prints the pairs' times and their ratios.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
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

// The text's UTF-8 bytes straight into the buffer (room for three bytes a unit, cut to
// what the encoder wrote), then its 32-bit length in front: no buffer of its own per text.
void AppendText(std::vector<uint8_t>& out, const System::String* text)
{
    const size_t start = out.size();
    const size_t units = size_t(text->Length());
    out.resize(start + 4 + units * 3);
    const size_t written = ScriptRuntime::EncodeUtf8(text->Chars(), units, reinterpret_cast<char*>(out.data() + start + 4));
    const uint32_t length = static_cast<uint32_t>(written);
    std::memcpy(out.data() + start, &length, 4);
    out.resize(start + 4 + written);
}

void AppendInt(std::vector<uint8_t>& out, int32_t value)
{
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
}

// The version, the revision, then each list as its count and its entries.
std::vector<uint8_t> WriteLengthPrefixed(const Game::Core::SaveData& record)
{
    std::vector<uint8_t> out;
    AppendInt(out, record.FormatVersion);
    AppendInt(out, record.Revision);
    AppendInt(out, record.ObjectEntries->Count());
    for (Ref<Game::Core::SaveObjectEntry>& entry : *record.ObjectEntries.Get())
    {
        AppendText(out, entry->key.Get());
        AppendText(out, static_cast<System::String*>(entry->value.Get()));
    }
    AppendInt(out, record.IntEntries->Count());
    for (Ref<Game::Core::SaveIntEntry>& entry : *record.IntEntries.Get())
    {
        AppendText(out, entry->key.Get());
        AppendInt(out, entry->value);
    }
    return out;
}

// Reads what WriteLengthPrefixed wrote, each length checked against the bytes left.
class LengthPrefixedReader
{
public:
    explicit LengthPrefixedReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    Ref<Game::Core::SaveData> Read()
    {
        Ref<Game::Core::SaveData> record = ScriptRuntime::New<Game::Core::SaveData>();
        record->LoadedVersion = Int();
        record->Revision = Int();
        const int32_t objects = Int();
        record->ObjectEntries->set_Capacity(objects);
        for (int32_t i = 0; i < objects; ++i)
        {
            Ref<System::String> key = Text();
            record->ObjectEntries->Add(ScriptRuntime::New<Game::Core::SaveObjectEntry>(std::move(key), Ref<ScriptRuntime::Object>(Text().Get())));
        }
        const int32_t ints = Int();
        record->IntEntries->set_Capacity(ints);
        for (int32_t i = 0; i < ints; ++i)
        {
            Ref<System::String> key = Text();
            record->IntEntries->Add(ScriptRuntime::New<Game::Core::SaveIntEntry>(std::move(key), Int()));
        }
        return record;
    }

private:
    int32_t Int()
    {
        if (m_Bytes.size() - m_Position < 4)
            std::abort();
        int32_t value;
        std::memcpy(&value, m_Bytes.data() + m_Position, 4);
        m_Position += 4;
        return value;
    }
    Ref<System::String> Text()
    {
        const auto length = static_cast<uint32_t>(Int());
        if (m_Bytes.size() - m_Position < length)
            std::abort();
        const std::string_view text(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), length);
        m_Position += length;
        return System::String::New(text);
    }

    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
};

void BM_LengthPrefixedLoop(benchmark::State& state)
{
    Ref<Game::Core::SaveData> record = MakeRecord();
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = WriteLengthPrefixed(*record.Get());
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_LengthPrefixedRoundTrip(benchmark::State& state)
{
    Ref<Game::Core::SaveData> record = MakeRecord();
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = WriteLengthPrefixed(*record.Get());
        Ref<Game::Core::SaveData> read = LengthPrefixedReader(bytes).Read();
        benchmark::DoNotOptimize(read.Get());
    }
}
} // namespace

int main(int argc, char** argv)
{
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterAlternatingRounds({{"BM_SaveRecordStreamRoundTrip", &BM_SaveRecordStreamRoundTrip},
                               {"BM_LengthPrefixedRoundTrip", &BM_LengthPrefixedRoundTrip},
                               {"BM_SaveRecordStreamWrite", &BM_SaveRecordStreamWrite},
                               {"BM_LengthPrefixedLoop", &BM_LengthPrefixedLoop}});
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_SaveRecordStreamRoundTrip", "BM_LengthPrefixedRoundTrip");
        reporter.PrintPair("BM_SaveRecordStreamWrite", "BM_LengthPrefixedLoop");
    });
    ScriptRuntime::Shutdown();
    return result;
}
