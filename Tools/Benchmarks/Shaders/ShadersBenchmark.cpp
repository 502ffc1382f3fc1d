// Interning known property names (FastPropertyName) and tag words (ShaderTag::GetTagID) on
// 1 and 4 reader threads, each beside a std::unordered_map lookup of the same strings; and
// reading one shader's programs (decompressing its platform entry and reading every
// sub-program entry) beside raw LZ4 decoding of the same compressed bytes; and a compute
// dispatch's set-up (filling unset values from a property sheet, validation and the three
// device calls of binding) beside the same three recording-device calls made directly; and
// a pass application on a cached state record with a selection cache hit per draw beside
// one std::unordered_map lookup of the same keyword-set key.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobTestSupport.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Both the timed loops (i % kNameCount) and the two tables they read use this count, so an index
// never passes the end of Names() and each name asked for has an entry in StdMap().
constexpr int kNameCount = 256;
// The blob is built with this many entries and BM_ShaderProgramsLoad reads entries 0 to
// kEntryCount - 1, so the two loops have to share the constant.
constexpr int kEntryCount = 64;

const std::vector<std::string>& Names()
{
    // Built once by the first caller and constant afterwards, so reader threads can share the
    // strings without a lock. The factor keeps the names distinct while varying their digits:
    // _Property0, _Property7919, _Property15838 and so on.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (int i = 0; i < kNameCount; ++i)
            result.push_back("_Property" + std::to_string(i * 7919));
        return result;
    }();
    return names;
}

// The map is filled from Names() itself, so a lookup of one of those names finds an entry and
// BM_StdUnorderedMapLookup may dereference the iterator without comparing it with end().
const std::unordered_map<std::string, int32_t>& StdMap()
{
    static const std::unordered_map<std::string, int32_t> map = [] {
        std::unordered_map<std::string, int32_t> result;
        for (int i = 0; i < kNameCount; ++i)
            result.emplace(Names()[size_t(i)], i);
        return result;
    }();
    return map;
}

void Setup()
{
    // A local static runs its initializer once: with four reader threads the first one in does the
    // work and the others wait until it has finished. Every name is interned here, so the timed
    // loops look up known names and do not measure insertion.
    static const bool done = [] {
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        for (const std::string& name : Names())
        {
            GetPropertyNameID(name.c_str());
            ShaderTag::GetTagID(name.c_str());
        }
        return true;
    }();
    (void)done;
}

void BM_FastPropertyNameIntern(benchmark::State& state)
{
    Setup();
    const std::vector<std::string>& names = Names();
    // Each thread starts 31 names after the one before it (0, 31, 62 and 93 for four threads), so
    // threads running in step ask for different names instead of all reading the same entry.
    size_t i = size_t(state.thread_index()) * 31;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetPropertyNameID(names[i % kNameCount].c_str()));
        ++i;
    }
}
BENCHMARK(BM_FastPropertyNameIntern)->Threads(1)->Threads(4);

void BM_ShaderTagGetTagID(benchmark::State& state)
{
    Setup();
    const std::vector<std::string>& names = Names();
    size_t i = size_t(state.thread_index()) * 31;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ShaderTag::GetTagID(names[i % kNameCount].c_str()));
        ++i;
    }
}
BENCHMARK(BM_ShaderTagGetTagID)->Threads(1)->Threads(4);

// The strings arrive as C strings in both cases, as the engine's callers pass them.
void BM_StdUnorderedMapLookup(benchmark::State& state)
{
    // Fetched before the loop so that building the map, which the first call does, is not timed.
    const std::unordered_map<std::string, int32_t>& map = StdMap();
    const std::vector<std::string>& names = Names();
    size_t i = size_t(state.thread_index()) * 31;
    for (auto _ : state)
    {
        // The map's key is a std::string, so each lookup first builds a temporary from the C
        // string, and that cost is part of the figure. The longest name, _Property2019345, has 16
        // characters.
        benchmark::DoNotOptimize(map.find(std::string(names[i % kNameCount].c_str()))->second);
        ++i;
    }
}
BENCHMARK(BM_StdUnorderedMapLookup)->Threads(1)->Threads(4);

// One platform's programs: 64 entries with keywords, a constant buffer and textures.
struct CompressedPrograms
{
    dynamic_array<uint8_t> compressed{kMemTempAlloc};
    // An LZ4 block does not record its decompressed size, so the length travels beside the bytes.
    // Both decoders need it to size their output.
    uint32_t decompressedLength = 0;
};

const CompressedPrograms& Programs()
{
    static const CompressedPrograms programs = [] {
        std::vector<std::vector<uint8_t>> entries;
        for (int i = 0; i < kEntryCount; ++i)
        {
            program_blob_test::EntryBytes entry;
            entry.Header(kSubProgramBlobEntrySeparateSamplerAfter + 1, 9, {"FOG_LINEAR", "SHADOWS_SCREEN"});
            // Each entry's code is one letter repeated 1500 times, and the letters come round
            // again after 26 entries (entry 26 is 'a' like entry 0). Such data compresses very
            // well, so both LZ4 figures are for long matches rather than for typical program code.
            entry.Code(std::string(1500, char('a' + i % 26)));
            entry.Word(0x7).Word(2).Word(0).Word(0).Word(3).Word(1);
            entry.Word(2).String("").Word(0).Word(1).Uniform("_Color", 0, 1, 4, false, 1, 0).Word(0);
            entry.String("PerDraw").Word(128).Word(2).Uniform("_Object2World", 0, 4, 4, true, 1, 0).Uniform("_Params", 0, 1, 4, false, 1, 64).Word(0);
            entry.Word(2).String("_MainTex").Word(0).Word(0).Word(0).Word(4).String("PerDraw").Word(1).Word(0).Word(0);
            entries.push_back(entry.data);
        }
        const std::vector<uint8_t> blob = program_blob_test::ProgramBlob(entries);
        CompressedPrograms result;
        result.decompressedLength = uint32_t(blob.size());
        // LZ4_compressBound gives the worst-case size, so compression cannot run out of room here.
        std::vector<char> compressed(size_t(LZ4_compressBound(int(blob.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()), compressed.data(), int(blob.size()), int(compressed.size()));
        // Only the bytes written are kept, not the whole worst-case buffer: LZ4_decompress_safe
        // must be given the exact compressed size.
        result.compressed.assign(compressed.begin(), compressed.begin() + length);
        return result;
    }();
    return programs;
}

void BM_ShaderProgramsLoad(benchmark::State& state)
{
    Setup();
    const CompressedPrograms& programs = Programs();
    // Made once outside the loop, so its creation is not timed. It is destroyed after the loop
    // with the same memory label it was created with.
    IDecompressor* decompressor = CreateDecompressor(3, kMemTempAlloc);
    for (auto _ : state)
    {
        // The blob is a fresh array in each iteration, so its allocation and release are timed.
        // BM_RawLz4Decode reuses one output buffer, so the ratio of the two includes this cost as
        // well as the parsing.
        dynamic_array<uint8_t> blob(kMemShader);
        DecompressShaderBlob(*decompressor, programs.compressed, blob, programs.decompressedLength, uint32_t(programs.compressed.size()), 0);
        for (uint32_t index = 0; index < kEntryCount; ++index)
        {
            const uint8_t* entry = nullptr;
            uint32_t length = 0;
            GetProgramBlobEntry(blob, index, &entry, &length);
            size_t codeOffset = 0;
            // The entry pointers lead into the blob, which therefore has to outlive this loop.
            // Each sub-program is freed at the end of its turn, so the time covers building and
            // destroying it.
            std::unique_ptr<SerializedSubProgram> subProgram(ReadSubProgramBlobEntry(entry, entry + length, &codeOffset));
            benchmark::DoNotOptimize(subProgram.get());
        }
    }
    DestroyDecompressor(decompressor, kMemTempAlloc);
}
BENCHMARK(BM_ShaderProgramsLoad)->Unit(benchmark::kMicrosecond);

void BM_RawLz4Decode(benchmark::State& state)
{
    const CompressedPrograms& programs = Programs();
    std::vector<char> output(programs.decompressedLength);
    for (auto _ : state)
    {
        const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(programs.compressed.data()), output.data(), int(programs.compressed.size()),
                                                 int(output.size()));
        benchmark::DoNotOptimize(produced);
    }
}
BENCHMARK(BM_RawLz4Decode)->Unit(benchmark::kMicrosecond);

// A recording device whose compute programs are real handles.
class ComputeBenchDevice : public RecordingGfxDevice
{
public:
    // The code bytes are ignored, so the single byte that ComputeBenchSetup stores as the kernel's
    // code is enough to get a program.
    ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t, const char*) override { return 1; }
};

// A kernel with four textures, two input buffers, one output and a constant buffer of
// four vectors, all left to the property sheet.
struct ComputeBenchSetup
{
    // SetGfxDevice receives this member's address, which stays valid because the setup object is a
    // function-local static. PassBenchSetup later makes its own device the current one; the
    // compute benchmarks are registered before the pass benchmarks.
    ComputeBenchDevice device;
    ComputeShader* shader = nullptr;
    ShaderPropertySheet sheet{kMemShader};

    ComputeBenchSetup()
    {
        InitializeObjectModelForFuzzing(&RegisterComputeShaderClass);
        GetGraphicsCaps().hasComputeShaders = true;
        device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&device);
        shader = NewObject<ComputeShader>();
        shader->SetName("Bench");
        ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
        // The same renderer as the device was given above, so the variant is one meant for the
        // current device.
        variant.targetRenderer = kGfxRendererMetal;
        // The references variant, kernel and buffer are held while the shader is filled in.
        // Appending a second element to one of their containers could move the first and leave its
        // reference dangling.
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyNameID("CSMain");
        kernel.code.push_back(1);
        auto resource = [](const std::string& name, int bindPoint) {
            ComputeShaderResource r;
            r.name = GetPropertyNameID(name.c_str());
            r.bindPoint = bindPoint;
            return r;
        };
        ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
        buffer.name = GetPropertyNameID("Params");
        // Four vectors of four floats: the parameters below lie 16 bytes apart at 0, 16, 32 and
        // 48, and the last ends at 64. BM_RecordingDeviceComputeCalls uploads the same 64 bytes,
        // so a change here needs one there too.
        buffer.byteSize = 64;
        // The kernel refers to the constant buffer by name, so this has to be the name given to
        // the buffer above.
        kernel.cbs.push_back(resource("Params", 0));
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "_Vector" + std::to_string(i);
            buffer.params.push_back(ComputeShaderParam{GetPropertyNameID(name.c_str()), 0, i * 16, 0, 1, 4});
            sheet.SetVector(GetPropertyNameID(name.c_str()), Vector4f(float(i), 1, 2, 3));
            const std::string texture = "_Texture" + std::to_string(i);
            kernel.textures.push_back(resource(texture, i));
            sheet.SetTextureWithID(GetPropertyNameID(texture.c_str()), ShaderTextureID(10 + i), 2, 0);
        }
        for (int i = 0; i < 3; ++i)
        {
            // Buffers 0 and 1 become inputs and buffer 2 the output. The bind points run on across
            // both lists, so the output sits at 2 and shares no slot with an input.
            const std::string name = "_Buffer" + std::to_string(i);
            (i < 2 ? kernel.inBuffers : kernel.outBuffers).push_back(resource(name, i));
            sheet.SetBuffer(GetPropertyNameID(name.c_str()), uint32_t(20 + i));
        }
        // Comes last, when the device is current and the variant, its kernel and its constant
        // buffer are complete.
        shader->CreateKernels();
    }
};

ComputeBenchSetup& ComputeBench()
{
    static ComputeBenchSetup setup;
    return setup;
}

// The devices record the calls made to them, so the loops clear the record after this many
// iterations to keep it from growing for the whole run. The engine and the direct compute loop use
// the same interval, so both carry the clearing in the same proportion.
constexpr int kComputeCallsBeforeClear = 4096;

void BM_ComputeDispatchSetup(benchmark::State& state)
{
    ComputeBenchSetup& setup = ComputeBench();
    int calls = 0;
    for (auto _ : state)
    {
        // The sheet already holds a value for each vector, texture and buffer the kernel names, so
        // each iteration repeats the same filling, validation and binding.
        benchmark::DoNotOptimize(setup.shader->BindKernelResources(0, &setup.sheet));
        if (++calls == kComputeCallsBeforeClear)
        {
            setup.device.ClearCalls();
            calls = 0;
        }
    }
}
BENCHMARK(BM_ComputeDispatchSetup);

void BM_RecordingDeviceComputeCalls(benchmark::State& state)
{
    ComputeBenchSetup& setup = ComputeBench();
    // The calls go through the base interface, as engine code makes them; the record is cleared
    // through setup.device because ClearCalls belongs to the recording class.
    GfxDevice& device = setup.device;
    const ComputeConstantBufferHandle handle = 0;
    uint8_t data[64] = {};
    const uint32_t size = 64, offset = 0;
    const int bindPoint = 0;
    ComputeResourceList resources;
    int calls = 0;
    for (auto _ : state)
    {
        device.UpdateComputeResources(1);
        device.UpdateComputeConstantBuffers(1, &handle, 1, sizeof(data), data, &size, &offset, &bindPoint);
        device.BindComputeResourceList(resources);
        benchmark::ClobberMemory();
        if (++calls == kComputeCallsBeforeClear)
        {
            setup.device.ClearCalls();
            calls = 0;
        }
    }
}
BENCHMARK(BM_RecordingDeviceComputeCalls);
// A shader of one pass with eight vertex and fragment variants, applied with one keyword.
struct PassBenchSetup
{
    RecordingGfxDevice device;
    RuntimeShader* shader = nullptr;
    ShaderPassContext context;
    ShaderPropertySheet material{kMemShader};
    std::unordered_map<ShaderKeywordSet, void*, ShaderKeywordSetHash> map;

    PassBenchSetup()
    {
        // Has to precede the SetGfxDevice call below: constructing the compute setup makes its own
        // device current, and would otherwise replace this one.
        ComputeBench(); // the object model and the registries
        Setup();
        device.SetRenderer(kGfxRendererNull);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SerializedShader description;
        description.m_Name = "Bench/Pass";
        SerializedPass& pass = description.m_SubShaders.emplace_back().m_Passes.emplace_back();
        for (int stage = 1; stage <= 2; ++stage)
        {
            // Bit n of the mask goes with m_Programs[n], so stages 1 and 2 give a mask of 6.
            pass.m_ProgramMask |= 1u << stage;
            for (int i = 0; i < 8; ++i)
            {
                SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
                variant.m_GpuProgramType = stage == 1 ? 23 : 24;
                ShaderKeywordSet::FromString(("KEYWORD_" + std::to_string(i)).c_str(), variant.m_KeywordSet);
            }
        }
        // Culling is taken from a property instead of a constant, so the state depends on the
        // material. The name has to agree in three places: here, in the declared property below
        // and in the material's SetFloat.
        pass.m_State.culling.name = GetPropertyNameID("_Cull");
        SerializedProperty& cull = description.m_PropInfo.m_Props.emplace_back();
        cull.m_Name = "_Cull";
        cull.m_Type = 2;
        dynamic_array<PPtr<Shader>> dependencies(kMemTempAlloc);
        shader = CreateRuntimeShaderChecked(description, dependencies, false, nullptr);
        // On failure the constructor stops here with shader null, the context's keywords unset and
        // the map empty. Key() and Pass() dereference shader, so callers check it first, as
        // BM_ApplyPassCached does.
        if (shader == nullptr)
            return;
        ShaderKeywordSet::FromString("KEYWORD_3", context.keywords);
        material.SetFloat(GetPropertyNameID("_Cull"), 1.0f);
        // The key is computed from the material, so _Cull has to be set before this call. The
        // state record is made here, outside the timing, for the key BM_ApplyPassCached will use.
        shader->CreateStateRecords(Key(), &material, nullptr);
        for (int i = 0; i < 64; ++i)
        {
            ShaderKeywordSet set;
            ShaderKeywordSet::FromString(("KEYWORD_" + std::to_string(i % 8)).c_str(), set);
            // Only eight keywords are used for 64 keys, so the loop index is written into one word
            // to keep them distinct: 3 and 11 both start as KEYWORD_3 but end with 3 and 11 in
            // that word.
            set.words[3] = uint64_t(i);
            map.emplace(set, nullptr);
        }
        // The key the benchmark looks up, added so that the timed find is a hit.
        map.emplace(context.keywords, this);
    }
    int Key() const { return shader->ComputeStateKey(&material, nullptr); }
    RuntimePass& Pass() const { return shader->GetSubShader(0).GetPass(0); }
};

PassBenchSetup& PassBench()
{
    static PassBenchSetup setup;
    return setup;
}

void BM_ApplyPassCached(benchmark::State& state)
{
    PassBenchSetup& setup = PassBench();
    if (setup.shader == nullptr)
    {
        state.SkipWithError("the pass could not be built");
        return;
    }
    RuntimePass& pass = setup.Pass();
    // Computed once, so the loop times applying the pass with a ready key and not the evaluation
    // of the material that yields it.
    const int key = setup.Key();
    int calls = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pass.ApplyPass(key, &setup.material, setup.context, nullptr));
        if (++calls == kComputeCallsBeforeClear)
        {
            setup.device.ClearCalls();
            calls = 0;
        }
    }
}
BENCHMARK(BM_ApplyPassCached);

void BM_StdUnorderedMapKeywordLookup(benchmark::State& state)
{
    PassBenchSetup& setup = PassBench();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.map.find(setup.context.keywords));
}
BENCHMARK(BM_StdUnorderedMapKeywordLookup);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The library appends this suffix to the names of benchmarks registered with Threads(), so
        // the strings here have to follow the registered thread counts. Each engine lookup is
        // paired with the map lookup at the same number of threads.
        for (const char* threads : {"/threads:1", "/threads:4"})
        {
            reporter.PrintPair(std::string("BM_FastPropertyNameIntern") + threads, std::string("BM_StdUnorderedMapLookup") + threads);
            reporter.PrintPair(std::string("BM_ShaderTagGetTagID") + threads, std::string("BM_StdUnorderedMapLookup") + threads);
        }
        // These benchmarks were registered without arguments or thread counts, so their reported
        // names are the bare function names.
        reporter.PrintPair("BM_ShaderProgramsLoad", "BM_RawLz4Decode");
        reporter.PrintPair("BM_ComputeDispatchSetup", "BM_RecordingDeviceComputeCalls");
        reporter.PrintPair("BM_ApplyPassCached", "BM_StdUnorderedMapKeywordLookup");
    });
}
