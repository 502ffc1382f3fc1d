// The GI front end's hot paths beside a plain anchor over the same data, from one run.
// Each case runs as "Engine/<case>" and "Anchor/<case>"; after the console output the
// ratio engine / anchor of the real time per iteration is printed for every case.
//   Dilation: one dilation pass over a 1024 x 1024 albedo image with scattered covered
//     texels, beside a plain 3x3 box filter over the same image.
//   SortedKeys: 10k random keys into a GuidSortedVector, beside pushing them into a
//     std::vector and sorting it once with std::sort.
//   StreamReads: a 1 MiB file read as 4-byte fields through NuvroGeoStream, beside pread
//     of 4096-byte blocks with the fields copied out.
//   UnchangedScene: what the realtime GI manager compares each frame of a scene that does
//     not change (1000 realtime lights made into records and compared with the kit's, the
//     256 systems of the mapping made into the wanted set and compared with the
//     registered ones), beside hashing the keys of the same sets and comparing the hashes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIFileTestSupport.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/Math/Color.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "Runtime/GI/Enlighten/GuidCollections.h"
#include "Runtime/GI/Enlighten/TestEnlightenRuntimeServices.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/GI/Enlighten/NuvroGeoStream.h"
#include "Runtime/GI/Enlighten/TexelDilation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int32_t kImageSide = 1024;
constexpr size_t kKeyCount = 10000;
constexpr size_t kFileSize = size_t(1) << 20;

std::vector<uint8_t> MakeImage()
{
    std::vector<uint8_t> image(size_t(kImageSide) * kImageSide * 4, 0);
    std::mt19937 random(12345);
    for (size_t texel = 0; texel < size_t(kImageSide) * kImageSide; ++texel)
    {
        if (random() % 3 != 0)
            continue;
        for (int c = 0; c < 4; ++c)
            image[texel * 4 + size_t(c)] = uint8_t(random() % 255 + 1);
    }
    return image;
}

void BM_DilationEngine(benchmark::State& state)
{
    std::vector<uint8_t> image = MakeImage();
    std::vector<uint8_t> target(image.size(), 0);
    for (auto _ : state)
    {
        uint8_t* source = image.data();
        uint8_t* destination = target.data();
        DilateTexels8(source, destination, kImageSide, kImageSide, kImageSide, nullptr);
        benchmark::DoNotOptimize(source);
    }
}

void BM_DilationAnchor(benchmark::State& state)
{
    std::vector<uint8_t> image = MakeImage();
    std::vector<uint8_t> target(image.size(), 0);
    for (auto _ : state)
    {
        for (int32_t y = 0; y < kImageSide; ++y)
        {
            for (int32_t x = 0; x < kImageSide; ++x)
            {
                unsigned sum[4] = {0, 0, 0, 0};
                unsigned count = 0;
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, kImageSide - 1); ++ny)
                    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, kImageSide - 1); ++nx, ++count)
                        for (int c = 0; c < 4; ++c)
                            sum[c] += image[(size_t(ny) * kImageSide + size_t(nx)) * 4 + size_t(c)];
                for (int c = 0; c < 4; ++c)
                    target[(size_t(y) * kImageSide + size_t(x)) * 4 + size_t(c)] = uint8_t(sum[c] / count);
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
}

std::vector<Geo::GeoGuid> MakeKeys()
{
    std::mt19937_64 random(777);
    std::vector<Geo::GeoGuid> keys(kKeyCount);
    for (Geo::GeoGuid& key : keys)
        key = Geo::GeoGuid{random(), random()};
    return keys;
}

void BM_SortedKeysEngine(benchmark::State& state)
{
    const std::vector<Geo::GeoGuid> keys = MakeKeys();
    for (auto _ : state)
    {
        GuidSortedVector sorted;
        for (const Geo::GeoGuid& key : keys)
            sorted.Insert(key);
        // Walked once, as the anchor's result is sorted once.
        benchmark::DoNotOptimize(sorted.begin());
        benchmark::DoNotOptimize(sorted.size());
    }
}

void BM_SortedKeysAnchor(benchmark::State& state)
{
    const std::vector<Geo::GeoGuid> keys = MakeKeys();
    for (auto _ : state)
    {
        std::vector<Geo::GeoGuid> sorted;
        for (const Geo::GeoGuid& key : keys)
            sorted.push_back(key);
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}

std::string StreamFilePath()
{
    static const std::string path = [] {
        std::string name = "/tmp/nuvro-gi-stream-benchmark-" + std::to_string(getpid());
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 31);
        FILE* file = std::fopen(name.c_str(), "wb");
        if (file != nullptr)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return name;
    }();
    return path;
}

void BM_StreamReadsEngine(benchmark::State& state)
{
    FileAccessor file;
    if (!file.Open(StreamFilePath().c_str(), kFileOpenRead))
    {
        state.SkipWithError("cannot open the file");
        return;
    }
    for (auto _ : state)
    {
        NuvroGeoStream stream(file);
        uint32_t sum = 0;
        uint32_t field = 0;
        for (size_t i = 0; i < kFileSize / 4; ++i)
        {
            stream.Read(&field, 4, 1);
            sum += field;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StreamReadsAnchor(benchmark::State& state)
{
    int descriptor = open(StreamFilePath().c_str(), O_RDONLY);
    if (descriptor < 0)
    {
        state.SkipWithError("cannot open the file");
        return;
    }
    uint8_t block[4096];
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (size_t offset = 0; offset < kFileSize; offset += sizeof(block))
        {
            ssize_t read = pread(descriptor, block, sizeof(block), off_t(offset));
            for (ssize_t at = 0; at + 4 <= read; at += 4)
            {
                uint32_t field;
                std::memcpy(&field, block + at, 4);
                sum += field;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    close(descriptor);
}

// The per-frame work of an unchanged scene: 256 systems and 1000 realtime lights.
constexpr int kSceneSystems = 256;
constexpr int kSceneLights = 1000;

struct UnchangedScene
{
    Geo::AnsiAllocator allocator;
    TestEnlightenRuntimeServices services;
    std::vector<SharedLightData> lights{size_t(kSceneLights)};
    GuidSortedArray<RegisteredGIItem> registered;
    std::unique_ptr<EnlightenRuntimeManager> manager;

    UnchangedScene()
    {
        Geo::SetMemoryAllocator(&allocator);
        for (int i = 0; i < kSceneSystems; ++i)
        {
            EnlightenSystemInformation system;
            system.radiositySystemHash.u64[0] = 0x5000 + uint64_t(i) * 7919;
            system.radiositySystemHash.u64[1] = uint64_t(i);
            services.mapping.m_Systems.push_back(system);
            RegisteredGIItem& item = registered.Add();
            item.dataHash = system.radiositySystemHash;
        }
        for (int i = 0; i < kSceneLights; ++i)
        {
            SharedLightData& light = lights[size_t(i)];
            light.type = i % 3 == 0 ? kLightDirectional : (i % 3 == 1 ? kLightPoint : kLightSpot);
            light.lightToWorld.Get(0, 3) = float(i);
            light.worldToLight.Get(0, 3) = -float(i);
            light.finalColor = ColorRGBAf(float(i) / float(kSceneLights), 0.5f, 0.25f, 1.0f);
            services.realtimeLights.push_back(&light);
        }
        manager = std::make_unique<EnlightenRuntimeManager>(services);
        manager->GetUpdateManager();
        manager->UpdateLights();
        manager->PeekUpdateManager()->FlushCommands();
    }
    ~UnchangedScene()
    {
        manager.reset();
        Geo::SetMemoryAllocator(nullptr);
    }
};

void BM_UnchangedSceneEngine(benchmark::State& state)
{
    UnchangedScene scene;
    for (auto _ : state)
    {
        // What the update and a scene sync compare each frame: the lights' records made
        // afresh against the kit's, the mapping's systems against the registered ones.
        scene.manager->UpdateLights();
        GuidSet wanted;
        for (const EnlightenSystemInformation& system : scene.services.mapping.m_Systems)
            wanted.Add() = HashToGuid(system.radiositySystemHash);
        GuidDifference<RegisteredGIItem, Geo::GeoGuid> difference = ComputeGuidDifference(scene.registered, wanted);
        benchmark::DoNotOptimize(difference.Count());
    }
    if (scene.manager->GetGILights().size() != size_t(kSceneLights))
        state.SkipWithError("the lights did not all reach the kit");
}

void BM_UnchangedSceneAnchor(benchmark::State& state)
{
    // The same two comparisons as bare key hashes over the keys, both sides hashed afresh.
    UnchangedScene scene;
    std::vector<Hash128> lightKeys, systemKeys;
    for (const GILightRecord200& record : scene.manager->GetGILights())
        lightKeys.push_back(record.key);
    for (const EnlightenSystemInformation& system : scene.services.mapping.m_Systems)
        systemKeys.push_back(system.radiositySystemHash);
    auto keyHash = [](const std::vector<Hash128>& keys) {
        Hash128 hash;
        for (const Hash128& key : keys)
            hash.Append(&key, 16);
        return hash;
    };
    for (auto _ : state)
    {
        const bool same = keyHash(lightKeys) == keyHash(lightKeys) && keyHash(systemKeys) == keyHash(systemKeys);
        benchmark::DoNotOptimize(same);
    }
}

// A full albedo and emission update of one system whose albedo texture is 128 x 128: the
// meta pass's images (here painted on the CPU: the GPU drawing is not timed) written into
// the record, turned into the kit's albedo and emission buffers and handed to the kit.
constexpr int32_t kAlbedoSize = 128;
constexpr double kAlbedoBudgetMs = 8.0;

class PaintingMetaPass : public GIMetaPass
{
public:
    bool RenderAlbedo(int32_t width, int32_t height, const MetaPassObject*, size_t, uint8_t* destination, const ChartIndexMap*) override
    {
        std::memset(destination, 0x80, size_t(width / 2) * size_t(height / 2) * 4);
        return true;
    }
    bool RenderEmission(int32_t width, int32_t height, const MetaPassObject*, size_t, uint16_t* destination, const ChartIndexMap*) override
    {
        std::fill(destination, destination + size_t(width / 2) * size_t(height / 2) * 4, uint16_t(0x3800));
        return true;
    }
};

struct AlbedoScene
{
    NullGfxDevice device;
    Geo::AnsiAllocator allocator;
    CountingGIFileSystem files{"gibench:"};
    TestEnlightenRuntimeServices services;
    PaintingMetaPass metaPass;
    std::unique_ptr<EnlightenRuntimeManager> manager;
    Geo::GeoGuid system{};

    AlbedoScene()
    {
        // The atlas textures are engine textures: the object model with the texture
        // classes and a device that keeps nothing.
        static bool objectModel = [] {
            InitializeObjectModel();
            RegisterCoreClasses();
            RegisterTextureClass();
            RegisterTexture2DClass();
            GetTypeRegistry()->AssignRuntimeTypeIndices();
            ManagerSlots::Resolve();
            Texture::InitializeClass();
            InstallGraphicsFormatServices(GetGfxDeviceServices());
            return true;
        }();
        (void)objectModel;
        SetGfxDevice(&device);
        Geo::SetMemoryAllocator(&allocator);
        GetFileSystem().Mount(&files);
        Hash128 guid, data;
        guid.u64[0] = 0x1000, guid.u64[1] = 0xA;
        data.u64[0] = 0xDA7A, data.u64[1] = 0x1;
        system = HashToGuid(guid);
        // The albedo texture is half the output in each direction.
        const int32_t n = kAlbedoSize * 2;
        const GISystemDescription description = MakeGISystem(system, n, n);
        const core::string folder = "gibench:/GI/Albedo/";
        auto write = [&](const char* extension, const GIFileBytes& bytes) { files.WriteFile(folder + MakeGIFilePath(data, extension), bytes); };
        write("iws.neo", WriteInputWorkspaceFile(description));
        write("vis", WriteVisibilityFile(GIFileBytes(24, 0x33)));
        write("rsc.neo", WriteRadSystemCoreFile(description));
        write("rgb", WriteRGBXTextureFile(n, n, GIFileBytes(size_t(n) * size_t(n) * 4, 0x44)));
        write("ecm", WriteChartIndexMapFile(n, n, std::vector<int32_t>(size_t(n) * size_t(n), 0)));
        write("caw", WriteClusterAlbedoFile(description));
        EnlightenSystemInformation info;
        info.inputSystemHash = guid;
        info.radiositySystemHash = data;
        services.mapping.m_Systems.push_back(info);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = n;
        services.mapping.m_SystemAtlases.push_back(atlas);
        manager = std::make_unique<EnlightenRuntimeManager>(services);
        manager->LoadSceneData(1, folder.substr(0, folder.size() - 1), services.mapping);
        manager->SyncScene(1, services.mapping);
        manager->SetMetaPass(&metaPass);
        manager->PeekUpdateManager()->FlushCommands();
    }
    ~AlbedoScene()
    {
        manager.reset();
        GetFileSystem().Unmount(&files);
        Geo::SetMemoryAllocator(nullptr);
        SetGfxDevice(nullptr);
    }
};

void BM_AlbedoUpdateEngine(benchmark::State& state)
{
    AlbedoScene scene;
    int32_t width = 0, height = 0;
    const RadiosityData* record = scene.manager->GetDataStore().FindSystem(GuidToHash(scene.system));
    if (record == nullptr)
        for (const auto& entry : scene.manager->GetSystems())
            record = scene.manager->GetDataStore().FindSystem(scene.manager->GetSystemDataHash(entry.first));
    if (record == nullptr || !record->GetAlbedoTextureSize(width, height) || width != kAlbedoSize || height != kAlbedoSize)
    {
        state.SkipWithError(("the system's albedo is " + std::to_string(width) + " x " + std::to_string(height)).c_str());
        return;
    }
    bool ok = true;
    for (auto _ : state)
    {
        ok = ok && scene.manager->RecomputeSystemAlbedo(scene.system, scene.services.mapping, true) && scene.manager->ApplyAlbedo(scene.system);
        scene.manager->PeekUpdateManager()->FlushCommands();
    }
    if (!ok)
        state.SkipWithError("the albedo update failed");
}

void BM_AlbedoUpdateAnchor(benchmark::State& state)
{
    // The same images made linear by hand: bytes and half floats to linear floats.
    const size_t texels = size_t(kAlbedoSize) * size_t(kAlbedoSize);
    std::vector<uint8_t> albedo(texels * 4, 0x80);
    std::vector<float> linear(texels * 4);
    for (auto _ : state)
    {
        std::memset(albedo.data(), 0x80, albedo.size());
        for (size_t i = 0; i < albedo.size(); ++i)
            linear[i] = GammaToLinearSpace(float(albedo[i]) / 255.0f);
        benchmark::DoNotOptimize(linear.data());
    }
}

BENCHMARK(BM_DilationEngine)->Name("Engine/Dilation")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DilationAnchor)->Name("Anchor/Dilation")->Unit(benchmark::kMillisecond);
// The sorted keys and std::sort run in seven alternating rounds, so that a slow spell of the
// host meets both sides instead of setting their ratio.
const bool s_SortedKeysRowsRegistered =
    (RegisterAlternatingRounds({{"Engine/SortedKeys", &BM_SortedKeysEngine}, {"Anchor/SortedKeys", &BM_SortedKeysAnchor}}, 7,
                               [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMicrosecond); }),
     true);
BENCHMARK(BM_UnchangedSceneEngine)->Name("Engine/UnchangedScene")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedSceneAnchor)->Name("Anchor/UnchangedScene")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlbedoUpdateEngine)->Name("Engine/AlbedoUpdate128")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlbedoUpdateAnchor)->Name("Anchor/AlbedoUpdate128")->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    CreateGlobalFileSystem();
    // The stream's field loop is bound by the instructions it issues and slows down more
    // than the anchor's reads when the host takes the core for a spell, so single runs of
    // the two could read ratios far apart: they run in turns and the pair reads its rounds.
    RegisterAlternatingRounds({{"Engine/StreamReads", &BM_StreamReadsEngine}, {"Anchor/StreamReads", &BM_StreamReadsAnchor}}, 5);
    int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Anchor");
        const double albedoNs = reporter.Time("Engine/AlbedoUpdate128");
        if (albedoNs >= 0.0)
            std::printf("AlbedoUpdate128 / %.0f ms budget: %.4f\n", kAlbedoBudgetMs, albedoNs / (kAlbedoBudgetMs * 1e6));
    });
    std::remove(StreamFilePath().c_str());
    DestroyGlobalFileSystem();
    return result;
}
