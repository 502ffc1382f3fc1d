/*
 * Times the CPU work of filling instance buffers, transforming batched vertices and packing shader
 * values, each beside a memcpy or a plain loop over the same amount of data. Both sides of a pair
 * build the same fixture before their timed loop, so only the work itself is measured. The packing
 * fixture also changes one value before every pack, on all sides alike. Before any benchmark runs,
 * main checks that the plain packing loop writes the same bytes as the engine, and afterwards it
 * prints the pairs by their registered names.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Installed as the device's name lookup and also called directly by the fixtures, so that a name
// has the same ID in the layouts, the parameter sets and the sheet.
int PropertyId(const char* name)
{
    return TestPropertyNames::Id(name);
}

// A typical instanced pass: the object matrix, a colour and a float per instance, 96 bytes.
struct InstancingFixture
{
    explicit InstancingFixture(uint32_t instances)
    {
        GetGfxDeviceServices().getPropertyNameID = PropertyId;
        // The shape is 0 for a float, 1 for a vector and 2 for a matrix, as in the sheet.Set calls
        // below. It goes into the high four bits of shapeAndFormat, so a matrix gives 32.
        auto add = [this](const char* name, int shape, int components, int offset, int builtin) {
            InstancedProperty p;
            p.nameId = PropertyId(name);
            p.builtinIndex = uint8_t(builtin);
            p.shapeAndFormat = uint8_t(shape * 16);
            p.componentCount = uint8_t(components);
            p.offset = uint16_t(offset);
            p.stride = 96;
            layout.properties.push_back(p);
        };
        // The matrix fills bytes 0 to 63 of an instance, the colour 64 to 79 and the float 80 to
        // 83. The last 12 bytes of the 96-byte stride belong to no property.
        add("nuvro_ObjectToWorldArray", 2, 16, 0, 14);
        add("_Color", 1, 4, 64, 255);
        add("_Glow", 0, 1, 80, 255);
        std::vector<float> matrices, colors, glows;
        for (uint32_t i = 0; i < instances; ++i)
        {
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0, 0, 1};
            matrices.insert(matrices.end(), m, m + 16);
            const float c[4] = {0.5f, 0.25f, float(i), 1};
            colors.insert(colors.end(), c, c + 4);
            glows.push_back(float(i) * 0.5f);
        }
        sheet.Set(PropertyId("nuvro_ObjectToWorldArray"), 2, matrices);
        sheet.Set(PropertyId("_Color"), 1, colors);
        sheet.Set(PropertyId("_Glow"), 0, glows);
        upload.resize(size_t(instances) * 96);
        source.assign(upload.size(), 1);
        // Points into upload's storage, so upload must not be resized after this, and a copy of
        // the fixture would still point at the first one's buffer.
        uploads[0] = upload.data();
    }

    InstancingLayout layout;
    TestGpuPropertyValues sheet;
    std::vector<uint8_t> upload, source;
    void* uploads[1] = {};
};

void BM_InstanceFill(benchmark::State& state)
{
    const uint32_t instances = uint32_t(state.range(0));
    InstancingFixture fixture(instances);
    const InstanceSource source(&fixture.sheet, nullptr, nullptr, nullptr, 0);
    for (auto _ : state)
    {
        FillInstanceBufferFromSource(fixture.layout, fixture.uploads, 0, instances, nullptr, source);
        // These two calls make the compiler treat the buffer as read, so it can't drop the writes
        // of an iteration whose result nobody uses.
        benchmark::DoNotOptimize(fixture.upload.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InstanceFill)->Name("Engine/InstanceFill")->Arg(1000)->Arg(10000);

// The floor for the fill: it moves the full stride of every instance, 96,000 bytes for 1,000
// instances, with no lookups and no per-property steps.
void BM_InstanceMemcpy(benchmark::State& state)
{
    const uint32_t instances = uint32_t(state.range(0));
    InstancingFixture fixture(instances);
    for (auto _ : state)
    {
        std::memcpy(fixture.upload.data(), fixture.source.data(), fixture.upload.size());
        benchmark::DoNotOptimize(fixture.upload.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InstanceMemcpy)->Name("Memcpy/InstanceFill")->Arg(1000)->Arg(10000);

// 300 vertices of position, normal and a 4-byte colour, as a dynamic batch takes them.
struct VertexFixture
{
    VertexFixture()
    {
        // A vertex is 28 bytes: 12 of position, 12 of normal and 4 of colour. The byte pattern
        // stays only in the colour, since the next loop writes real floats over the first 24
        // bytes.
        vertices.resize(300 * 28);
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = uint8_t(i * 7);
        for (size_t v = 0; v < 300; ++v)
        {
            const float p[6] = {float(v), 1, 2, 0, 1, 0};
            std::memcpy(vertices.data() + v * 28, p, sizeof(p));
        }
        out.resize(vertices.size());
        matrix.SetIdentity();
        matrix.m_Data[0] = 2.0f;
        matrix.m_Data[13] = 3.0f;
    }
    std::vector<uint8_t> vertices, out;
    Matrix4x4f matrix;
};

void BM_BatchTransform(benchmark::State& state)
{
    VertexFixture f;
    // Describes the fixture's vertex: 28-byte strides and the 4 colour bytes at offset 24, which
    // the plain loop copies by hand.
    const uint64_t layout = PackBatchSourceLayout(28, 28, 4, 24);
    for (auto _ : state)
    {
        TransformVerticesIntoStream(f.out.data(), f.matrix, f.vertices.data(), 0, 300, layout, kBatchTransformNormal);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BatchTransform)->Name("Engine/BatchTransform");

void BM_PlainTransform(benchmark::State& state)
{
    VertexFixture f;
    for (auto _ : state)
    {
        for (size_t v = 0; v < 300; ++v)
        {
            const uint8_t* in = f.vertices.data() + v * 28;
            uint8_t* to = f.out.data() + v * 28;
            Vector3f p, n;
            // The buffers are plain bytes, so the vectors are copied into locals and back instead
            // of being reached through a cast pointer.
            std::memcpy(&p, in, 12);
            std::memcpy(&n, in + 12, 12);
            p = f.matrix.MultiplyPoint3(p);
            n = f.matrix.MultiplyVector3(n);
            std::memcpy(to, &p, 12);
            std::memcpy(to + 12, &n, 12);
            std::memcpy(to + 24, in + 24, 4);
        }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTransform)->Name("Plain/BatchTransform");

// A material-like program: eight vectors, two floats, two matrices, three textures.
struct PackFixture
{
    // The name lookup is installed before any parameter is added by name. _Gloss and _Other get no
    // value in the sheet, so packing also covers parameters that are not found and come out as
    // zeros.
    PackFixture()
    {
        GetGfxDeviceServices().getPropertyNameID = PropertyId;
        for (int i = 0; i < 8; ++i)
        {
            const std::string name = "_Vector" + std::to_string(i);
            set.AddVectorParam(name.c_str(), i, 0, 0, 4, -1, -1, nullptr);
            sheet.Set(PropertyId(name.c_str()), 1, {1, 2, 3, float(i)});
        }
        set.AddVectorParam("_Cutoff", 8, 0, 0, 1, -1, -1, nullptr);
        set.AddVectorParam("_Gloss", 9, 0, 0, 1, -1, -1, nullptr);
        sheet.Set(PropertyId("_Cutoff"), 0, {0.5f});
        // A 4 x 4 matrix takes four indices, 10 to 13 here, so the next one starts at 14.
        set.AddMatrixParam("_Custom", 10, 0, 0, 4, 4, -1, -1, 1, nullptr);
        set.AddMatrixParam("_Other", 14, 0, 0, 4, 4, -1, -1, 1, nullptr);
        sheet.Set(PropertyId("_Custom"), 2, std::vector<float>(16, 1.0f));
        for (const char* texture : {"_MainTex", "_BumpMap", "_Mask"})
        {
            set.AddTextureParam(texture, 0, 0, false, 2, nullptr);
            sheet.SetTexture(PropertyId(texture), 5, 2);
        }
        // MakeReady comes before the packed size is read, and that size sets both the reservation
        // and the length of the memcpy source.
        set.MakeReady();
        out.reserve(size_t(set.GetPackedValuesSize()));
        source.assign(size_t(set.GetPackedValuesSize()), 3);
    }
    // As a game frame animates a material between its draws: one vector rewritten in
    // place, to one of two values in turn, before every pack.
    void ChangeAValue()
    {
        // The index flips before use, so the first call writes changes[1]. Those are the values
        // _Vector3 already has from the constructor, and only the second call makes the packed
        // bytes differ.
        changed ^= 1;
        sheet.Rewrite(changedId, 1, changes[changed]);
    }
    GpuProgramParamSet set;
    TestGpuPropertyValues sheet;
    // The device's draw loops pass the built-in block at every pack.
    BuiltinShaderParams builtins;
    dynamic_array<uint8_t> out;
    std::vector<uint8_t> source;
    // Set before the constructor's body runs. That works because PropertyId doesn't go through the
    // lookup the body installs.
    const int changedId = PropertyId("_Vector3");
    const std::vector<float> changes[2] = {{0.5f, 0.25f, 1, 1}, {1, 2, 3, 3}};
    int changed = 0;
};

void BM_WriteAllValues(benchmark::State& state)
{
    PackFixture f;
    for (auto _ : state)
    {
        f.ChangeAValue();
        // Emptied so that each pack starts at the front of the buffer and not behind the last one.
        f.out.clear();
        f.set.WriteAllValues(&f.sheet, nullptr, &f.builtins, f.out);
        benchmark::DoNotOptimize(f.out.data());
    }
}

void BM_PackedMemcpy(benchmark::State& state)
{
    PackFixture f;
    f.out.resize_uninitialized(f.source.size());
    for (auto _ : state)
    {
        // The memcpy doesn't read the sheet, but it pays for the change too, so the ratio compares
        // packing with copying alone.
        f.ChangeAValue();
        std::memcpy(f.out.data(), f.source.data(), f.source.size());
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}
// The packing and its memcpy run in alternating rounds, so that a slow spell of the host
// meets both sides instead of setting their ratio.
const bool s_PackRowsRegistered =
    (RegisterAlternatingRounds({{"Engine/PackValues", &BM_WriteAllValues}, {"Memcpy/PackValues", &BM_PackedMemcpy}}), true);

// The same packed bytes from a plain loop: each parameter's values asked of the sheet by
// name, then its header and elements (or zeros) appended, the textures likewise, into a
// buffer reserved for the packed size. It does the engine's lookups, without its built-in
// names, second source, patch records or growth past the reservation.
void PlainPack(const GpuProgramParamSet& set, const GpuPropertyValues& sheet, dynamic_array<uint8_t>& out)
{
    // Bytes per element, indexed by shape: a float, a vector of four floats and a 4 x 4 matrix. A
    // vector takes 16 bytes even when it has fewer components.
    static const int kElementSizes[3] = {4, 16, 64};
    // Writes go through a bare pointer with no bounds check, so the caller must have sized `out`
    // to at least the set's packed size.
    uint8_t* at = out.data();
    auto word = [&at](uint32_t value) {
        std::memcpy(at, &value, 4);
        at += 4;
    };
    const dynamic_array<GpuValueParameter>& values = set.GetValueParams();
    for (size_t position = 0; position < values.size(); ++position)
    {
        const GpuValueParameter& value = values[position];
        // Bit 0 of the flags marks a matrix. Anything else is a float when it is 1 x 1 and a
        // vector otherwise.
        const int shape = (value.flags & 1) != 0 ? 2 : (value.columns == 1 && value.rows == 1 ? 0 : 1);
        // An array size of 0 or 1 both mean one element, so five vectors take 80 bytes and a lone
        // one 16.
        const int count = value.arraySize > 1 ? value.arraySize : 1;
        const size_t bytes = size_t(count) * size_t(kElementSizes[shape]);
        const void* elements = nullptr;
        int available = 0;
        // One element at position 8 gives 0x10008.
        word((uint32_t(count) << 16) | uint32_t(position));
        size_t copied = 0;
        if (sheet.FindValues(value.nameId, shape, elements, available) && elements != nullptr && available > 0)
            copied = std::min(bytes, size_t(available) * size_t(kElementSizes[shape]));
        // A sheet with fewer elements than the parameter leaves a tail of zeros, and extra
        // elements are cut off. With three of five vectors available, 48 bytes are copied and 32
        // cleared. A value not found is cleared whole.
        if (copied != 0)
            std::memcpy(at, elements, copied);
        std::memset(at + copied, 0, bytes - copied);
        at += bytes;
    }
    // Ends the values. A header with a count of at least 1 in its high half is 0x10000 or more, so
    // it can't be mistaken for this word. For the fixture, 312 bytes precede it: 160 for the
    // vectors, 16 for the floats and 136 for the matrices.
    word(0xFFFF);
    word(uint32_t(set.GetTextureParams().size()));
    for (const GpuTextureParameter& parameter : set.GetTextureParams())
    {
        GfxTextureBinding binding;
        int dimension = 0;
        // A texture the sheet lacks still gets its record, with an empty ID, so the number of
        // records matches the count written above.
        if (!sheet.FindTexture(parameter.nameId, binding.texture, dimension))
            binding.texture = TextureID();
        binding.bindPoint = parameter.index;
        binding.samplerBindPoint = parameter.samplerIndex;
        // Taken from the parameter, not from the dimension the sheet reported.
        binding.dimension = parameter.dimension;
        std::memcpy(at, &binding, sizeof(binding));
        at += sizeof(binding);
    }
    word(0xFFFFFFFFu);
    word(0);
    out.resize_uninitialized(size_t(at - out.data()));
}

void BM_PlainPack(benchmark::State& state)
{
    PackFixture f;
    // PlainPack writes into existing storage, so the buffer needs its full size before the first
    // pass.
    f.out.resize_uninitialized(f.source.size());
    for (auto _ : state)
    {
        f.ChangeAValue();
        PlainPack(f.set, f.sheet, f.out);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPack)->Name("Plain/PackValues");

// The plain loop's bytes are the engine's, before and after a change, checked once
// outside the timing.
bool PlainPackMatches()
{
    PackFixture f;
    // Three packs are needed: the first sees the starting values, the second a rewrite with those
    // same values, and only the third a vector that differs.
    for (int pack = 0; pack < 3; ++pack)
    {
        if (pack != 0)
            f.ChangeAValue();
        dynamic_array<uint8_t> plain;
        plain.resize_uninitialized(size_t(f.set.GetPackedValuesSize()));
        PlainPack(f.set, f.sheet, plain);
        f.out.clear();
        f.set.WriteAllValues(&f.sheet, nullptr, &f.builtins, f.out);
        // The sizes are compared first, so memcmp never reads past the shorter buffer.
        if (plain.size() != f.out.size() || std::memcmp(plain.data(), f.out.data(), plain.size()) != 0)
            return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    InitFloatToHalfTable();
    // A mismatch ends the program before any timing, because a ratio between loops that write
    // different bytes would mean nothing.
    if (!PlainPackMatches())
    {
        std::fprintf(stderr, "the plain packing loop does not write the engine's bytes\n");
        return 1;
    }
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The library appends the argument to the registered name, hence the /1000 and /10000.
        reporter.PrintPair("Engine/InstanceFill/1000", "Memcpy/InstanceFill/1000");
        reporter.PrintPair("Engine/InstanceFill/10000", "Memcpy/InstanceFill/10000");
        reporter.PrintPair("Engine/BatchTransform", "Plain/BatchTransform");
        reporter.PrintPair("Engine/PackValues", "Memcpy/PackValues");
        // The same engine timing is set against two references: the bare copy as a floor, and the
        // loop that does the lookups as well.
        reporter.PrintPair("Engine/PackValues", "Plain/PackValues");
    });
}
