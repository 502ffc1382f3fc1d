// A configuration object (an array of 100 nested entries of 10 fields each: numbers, a
// boolean, a string and two arrays; 10^3 fields in all) on the engine's JSON paths, each
// beside its anchor in the same run:
//   ToJson (write transfer and compact text, op list cached)
//       vs the same document built and written with bare RapidJSON
//   FromJson (in-place parse and read transfer, op list cached)
//       vs the same text parsed with bare RapidJSON (the same parse flags) into plain structs
//   the stream read of the object's bytes vs a memcpy of those bytes
// The op-list build of both JSON kinds, which the script utility pays on every call, is
// timed apart. After the usual table, a summary prints each pair and its ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/JsonReadTransfer.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace JsonBench
{
// Measures turning one script object, a Config with 100 entries, into JSON text and filling it
// from JSON text and from a byte stream, each beside RapidJSON or memcpy on the same data. main
// starts the object model and the script runtime, acquires the field cache for Config, and then
// fills the file-level inputs: the script object, its plain copy, the text and the bytes. The
// benchmark functions only read these, so all of that must come before RunBenchmarks. The text
// comes from the engine's own writer, so both parsers get identical characters. The teardown lets
// go of the object and the cache before the runtime shuts down.
constexpr const char* kImage = "Bench.Json.dll";
constexpr int kEntries = 100;
constexpr int kValues = 4;

class Entry : public ScriptRuntime::Object
{
public:
    int32_t m_A;
    int32_t m_B;
    int32_t m_C;
    float m_D;
    float m_E;
    float m_F;
    bool m_G;
    ScriptRuntime::Ref<System::String> m_Name;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Values;
    ScriptRuntime::Ref<ScriptRuntime::Array<float>> m_Weights;
};
class Config : public ScriptRuntime::Object
{
public:
    // An array of references, so each entry is an object of its own and a read has to produce 100
    // of them besides the array.
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<Entry>>> m_Entries;
};

// The anchor's plain records.
struct NativeEntry
{
    // MakeConfig fills this struct by position in a braced list, so the members must keep the
    // order of Entry's fields.
    int32_t a, b, c;
    float d, e, f;
    bool g;
    std::string name;
    std::vector<int32_t> values;
    std::vector<float> weights;
};
} // namespace JsonBench

NUVRO_SCRIPT_CLASS(JsonBench::Entry, ScriptRuntime::Object, JsonBench::kImage, "Bench", "Entry")
{
    using JsonBench::Entry;
    c.Flags(ScriptRuntime::kClassSerializable);
    // These names become the keys in the text, and the RapidJSON side spells them out again when
    // it writes and parses. After a rename here alone, MemberOf would no longer find the field and
    // would quietly return a zero value.
    c.Field("m_A", &Entry::m_A);
    c.Field("m_B", &Entry::m_B);
    c.Field("m_C", &Entry::m_C);
    c.Field("m_D", &Entry::m_D);
    c.Field("m_E", &Entry::m_E);
    c.Field("m_F", &Entry::m_F);
    c.Field("m_G", &Entry::m_G);
    c.Field("m_Name", &Entry::m_Name);
    c.Field("m_Values", &Entry::m_Values);
    c.Field("m_Weights", &Entry::m_Weights);
}
NUVRO_SCRIPT_CLASS(JsonBench::Config, ScriptRuntime::Object, JsonBench::kImage, "Bench", "Config")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // BM_RapidJsonParse looks this key up with operator[], which requires the member to exist.
    c.Field("m_Entries", &JsonBench::Config::m_Entries);
}

namespace
{
using namespace JsonBench;

// Holds a script object from file scope, so main sets it to null before the script runtime is shut
// down.
ScriptRuntime::Ref<Config> s_Config;
std::vector<NativeEntry> s_Native;
// Acquired once in main and passed to each conversion, so the timed loops do not include building
// the op lists.
NovaScriptCache* s_Cache = nullptr;
std::string s_Text;

// Fills the script object and its plain twin with values that depend only on the index. Entry 3
// gets m_B = -21, m_C = 3000, m_D = 1.5, m_G = true, the name "entry 3", values 3 to 6 and weights
// 0, 0.25, 0.5 and 0.75.
void MakeConfig()
{
    s_Config = ScriptRuntime::New<Config>();
    s_Config->m_Entries = ScriptRuntime::NewArray<ScriptRuntime::Ref<Entry>>(kEntries);
    for (int i = 0; i < kEntries; ++i)
    {
        auto entry = ScriptRuntime::New<Entry>();
        entry->m_A = i;
        entry->m_B = -i * 7;
        entry->m_C = i * 1000;
        entry->m_D = 0.5f * static_cast<float>(i);
        // Adding 3 keeps the divisor above zero for entry 0. Unless i + 3 is a power of two, the
        // quotient has no exact binary form, so its text needs more digits than m_D or m_F.
        entry->m_E = 1.0f / static_cast<float>(i + 3);
        entry->m_F = 100.25f;
        entry->m_G = (i & 1) != 0;
        entry->m_Name = System::String::New(("entry " + std::to_string(i)).c_str());
        entry->m_Values = ScriptRuntime::NewArray<int32_t>(kValues);
        entry->m_Weights = ScriptRuntime::NewArray<float>(kValues);
        for (int k = 0; k < kValues; ++k)
        {
            (*entry->m_Values)[k] = i + k;
            (*entry->m_Weights)[k] = 0.25f * static_cast<float>(k);
        }
        (*s_Config->m_Entries)[i] = entry;
        // The plain record is read back from the script object instead of being computed again, so
        // the two sides cannot drift apart when a formula above changes.
        NativeEntry native{entry->m_A, entry->m_B, entry->m_C, entry->m_D, entry->m_E, entry->m_F, entry->m_G, entry->m_Name->ToUtf8(), {}, {}};
        for (int k = 0; k < kValues; ++k)
        {
            native.values.push_back((*entry->m_Values)[k]);
            native.weights.push_back((*entry->m_Weights)[k]);
        }
        s_Native.push_back(native);
    }
}

// Runs the whole write path: the object goes into a fresh transfer, the transfer is turned into
// text, and the text is copied into a std::string. main also calls it once, untimed, to produce
// the text that both parsers read.
std::string EngineToJson()
{
    JsonWriteTransfer transfer;
    WriteScriptObjectToJson(transfer, s_Config.Get(), ScriptRuntime::ClassOf<Config>(), s_Cache);
    core::string text;
    transfer.OutputToString(text, false);
    return std::string(text.c_str(), text.size());
}

void BM_EngineToJson(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineToJson());
    // 100 entries of 10 fields count as 1,000 items per iteration. The RapidJSON side and both
    // parse benchmarks use the same count, so their item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kEntries * 10);
}
BENCHMARK(BM_EngineToJson);

void BM_RapidJsonWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The document is local to the iteration, so building the tree and releasing its memory
        // are timed, as the transfer is on the engine's side.
        rapidjson::Document document;
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        document.SetObject();
        rapidjson::Value entries(rapidjson::kArrayType);
        for (const NativeEntry& native : s_Native)
        {
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("m_A", native.a, allocator);
            entry.AddMember("m_B", native.b, allocator);
            entry.AddMember("m_C", native.c, allocator);
            // Widening a float to double is exact, but the writer then prints digits for the
            // double: entry 0's 1/3 comes out as about 0.3333333432674408.
            entry.AddMember("m_D", static_cast<double>(native.d), allocator);
            entry.AddMember("m_E", static_cast<double>(native.e), allocator);
            entry.AddMember("m_F", static_cast<double>(native.f), allocator);
            entry.AddMember("m_G", native.g, allocator);
            // Passing the allocator makes RapidJSON copy the characters. The keys are string
            // literals, which it only refers to.
            entry.AddMember("m_Name", rapidjson::Value(native.name.c_str(), static_cast<rapidjson::SizeType>(native.name.size()), allocator), allocator);
            rapidjson::Value values(rapidjson::kArrayType);
            for (int32_t value : native.values)
                values.PushBack(value, allocator);
            // AddMember moves the value and leaves the source null, so the arrays and the entry
            // are created anew on each pass.
            entry.AddMember("m_Values", values, allocator);
            rapidjson::Value weights(rapidjson::kArrayType);
            for (float weight : native.weights)
                weights.PushBack(static_cast<double>(weight), allocator);
            entry.AddMember("m_Weights", weights, allocator);
            entries.PushBack(entry, allocator);
        }
        document.AddMember("m_Entries", entries, allocator);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        // Copying the buffer into a std::string matches the last step of EngineToJson, so both
        // sides pay for it.
        benchmark::DoNotOptimize(std::string(buffer.GetString(), buffer.GetSize()));
    }
    state.SetItemsProcessed(state.iterations() * kEntries * 10);
}
BENCHMARK(BM_RapidJsonWrite);

void BM_EngineFromJson(benchmark::State& state)
{
    // One target serves all iterations, so every read after the first goes into an object that is
    // already filled.
    auto target = ScriptRuntime::New<Config>();
    std::vector<char> copy(s_Text.size() + 1);
    for (auto _ : state)
    {
        // Parsing in place overwrites its buffer, so each iteration needs a new copy of the text,
        // with one extra byte for the terminator. The RapidJSON side makes the same copy inside
        // its loop, so the cost falls on both.
        std::memcpy(copy.data(), s_Text.c_str(), s_Text.size() + 1);
        JsonReadTransfer reader(copy.data(), s_Text.size(), 0, true);
        ReadScriptObjectFromJson(reader, target.Get(), ScriptRuntime::ClassOf<Config>(), s_Cache);
        benchmark::DoNotOptimize(target->m_Entries.Get());
    }
    // Checks the result once, outside the timed loop. The tests run from left to right, so a
    // missing or short array is caught before the last entry is indexed; that entry's m_C must be
    // 99 * 1000 = 99000.
    if (target->m_Entries.Get() == nullptr || target->m_Entries->Length() != kEntries || (*target->m_Entries)[kEntries - 1]->m_C != (kEntries - 1) * 1000)
        state.SkipWithError("the text did not read back");
    state.SetItemsProcessed(state.iterations() * kEntries * 10);
}
BENCHMARK(BM_EngineFromJson);

// Finds a member by name and reads it through the given getter, or returns T() when the name is
// absent. The getter must suit the stored type; GetDouble also accepts a number stored as an
// integer. For GetString, T() is a null pointer, so m_Name has to be present before its result is
// assigned to a std::string.
template<typename T>
T MemberOf(const rapidjson::Value& object, const char* name, T (rapidjson::Value::*get)() const)
{
    rapidjson::Value::ConstMemberIterator it = object.FindMember(name);
    return it != object.MemberEnd() ? (it->value.*get)() : T();
}

void BM_RapidJsonParse(benchmark::State& state)
{
    std::vector<char> copy(s_Text.size() + 1);
    // Kept across iterations, so the strings and vectors inside reuse their capacity after the
    // first pass.
    std::vector<NativeEntry> entries;
    for (auto _ : state)
    {
        std::memcpy(copy.data(), s_Text.c_str(), s_Text.size() + 1);
        rapidjson::Document document;
        // The flags the engine's reader must parse with: no recursion, NaN and the infinities.
        document.ParseInsitu<rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag>(copy.data());
        // This reference and the strings below it point into the document and the parsed buffer.
        // Everything is therefore copied into the plain records before the iteration ends.
        const rapidjson::Value& list = document["m_Entries"];
        entries.resize(list.Size());
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        {
            const rapidjson::Value& entry = list[i];
            NativeEntry& native = entries[i];
            native.a = MemberOf(entry, "m_A", &rapidjson::Value::GetInt);
            native.b = MemberOf(entry, "m_B", &rapidjson::Value::GetInt);
            native.c = MemberOf(entry, "m_C", &rapidjson::Value::GetInt);
            native.d = static_cast<float>(MemberOf(entry, "m_D", &rapidjson::Value::GetDouble));
            native.e = static_cast<float>(MemberOf(entry, "m_E", &rapidjson::Value::GetDouble));
            native.f = static_cast<float>(MemberOf(entry, "m_F", &rapidjson::Value::GetDouble));
            native.g = MemberOf(entry, "m_G", &rapidjson::Value::GetBool);
            native.name = MemberOf(entry, "m_Name", &rapidjson::Value::GetString);
            const rapidjson::Value& values = entry["m_Values"];
            native.values.resize(values.Size());
            for (rapidjson::SizeType k = 0; k < values.Size(); ++k)
                native.values[k] = values[k].GetInt();
            const rapidjson::Value& weights = entry["m_Weights"];
            native.weights.resize(weights.Size());
            for (rapidjson::SizeType k = 0; k < weights.Size(); ++k)
                native.weights[k] = static_cast<float>(weights[k].GetDouble());
        }
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries * 10);
}
BENCHMARK(BM_RapidJsonParse);

// Both lists are locals, so each iteration generates them from nothing, whereas the conversion
// benchmarks reuse s_Cache. The figure has no partner and is printed on a line of its own.
void BM_JsonOpListBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        bool issued = false;
        ScriptFieldOpList write;
        GenerateScriptFieldOps(ScriptRuntime::ClassOf<Config>(), {kScriptTransferJsonWrite, 0}, write, issued);
        ScriptFieldOpList read;
        GenerateScriptFieldOps(ScriptRuntime::ClassOf<Config>(), {kScriptTransferJsonRead, 0}, read, issued);
        benchmark::DoNotOptimize(write.ops.size() + read.ops.size());
    }
}
BENCHMARK(BM_JsonOpListBuild);

// Written in main from s_Config through the same class and cache that BM_EngineStreamRead uses, so
// reader and writer agree on the layout.
std::vector<unsigned char> s_Bytes;

void BM_EngineStreamRead(benchmark::State& state)
{
    auto target = ScriptRuntime::New<Config>();
    for (auto _ : state)
    {
        // A new reader starts at the first byte on each pass. The bytes are read again every time
        // without a fresh copy, unlike the text, which in-place parsing changes.
        StreamReadTransfer reader(s_Bytes.data(), s_Bytes.size());
        TransferScriptInstance(kScriptTransferStreamRead, &reader, target.Get(), ScriptRuntime::ClassOf<Config>(), s_Cache);
        benchmark::DoNotOptimize(target->m_Entries.Get());
    }
    // Reported as bytes, not as fields, so that the rate stands directly beside memcpy's.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Bytes.size()));
}
BENCHMARK(BM_EngineStreamRead);

void BM_MemcpyBytes(benchmark::State& state)
{
    std::vector<unsigned char> copy(s_Bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), s_Bytes.data(), s_Bytes.size());
        // Exposing the pointer and then clobbering memory makes the compiler assume the copied
        // bytes are read, so it cannot drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s_Bytes.size()));
}
BENCHMARK(BM_MemcpyBytes);
} // namespace

int main(int argc, char** argv)
{
    // The order matters here: classes are registered first, then the type indices are assigned,
    // then the manager slots are resolved, and only after that is the manager created.
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    NovaManager* manager = NewObject<NovaManager>();
    // The two arrays run in parallel, one type for each assembly name. The name is the image under
    // which Entry and Config are registered above.
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string(kImage, kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->OpenAssemblies();
    manager->InitializeScriptClasses();
    // The handlers and the JSON builder are registered before the cache is acquired, so they are
    // in place when op lists are needed for it.
    RegisterScriptTransferHandlers();
    RegisterJsonTransferHandlers();
    RegisterOpListBuilder(&BuildJsonOpLists);
    s_Cache = AcquireScriptCache(ScriptRuntime::ClassOf<Config>(), nullptr, 0);
    MakeConfig();
    // Needs both the cache and the filled object, so it follows AcquireScriptCache and MakeConfig.
    s_Text = EngineToJson();
    StreamWriteTransfer writer;
    TransferScriptInstance(kScriptTransferStreamWrite, &writer, s_Config.Get(), ScriptRuntime::ClassOf<Config>(), s_Cache);
    s_Bytes = writer.GetData();

    // The result is kept until the end, so the teardown below runs whatever the benchmarks return.
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_EngineToJson", "BM_RapidJsonWrite");
        reporter.PrintPair("BM_EngineFromJson", "BM_RapidJsonParse");
        reporter.PrintPair("BM_EngineStreamRead", "BM_MemcpyBytes");
        std::printf("op lists of both JSON kinds, built per call by the script utility: %.0f ns\n", reporter.Time("BM_JsonOpListBuild"));
    });
    // The object and the cache are let go while the runtime and the transfer handlers are still
    // up. The manager is destroyed before the script runtime shuts down, and the object model,
    // which was initialized first, is cleaned up last.
    s_Config = nullptr;
    s_Cache->Release();
    UnregisterOpListBuilder(&BuildJsonOpLists);
    ReleaseScriptTransferHandlerTables();
    Object::DestroyPersistentAware(manager);
    ClearManagerContext();
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
