// Per-draw memory of the Metal backend: 1,000 scratch allocations of 256 bytes a frame,
// each filled with a memcpy, beside the memcpy alone into one buffer; one dynamic buffer
// written once a frame with one frame in flight, beside the memcpy alone; and a hit in
// the lock-free double cache (the lookup of every draw's pipeline and depth-stencil
// state) on 1 to 8 threads, beside a std::unordered_map lookup under a std::mutex.

#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Each Metal path is timed beside a plain counterpart doing the same job on the same data. The
// scratch and dynamic-buffer loops advance the frame counters on every iteration, so their memory
// is handed out under the rule of one frame in flight, while the memcpy loops reuse one
// destination. The two cache benchmarks look up the same keys and get pointers into one shared
// value table; both containers are built on first use and only read afterwards, which lets several
// threads share them. main fills the source bytes and then prints the pairs by name.
constexpr int kDrawsPerFrame = 1000;
constexpr uint32_t kDrawBytes = 256;
constexpr int kCacheKeys = 200;

uint8_t s_Source[kDrawBytes];

// The GPU is always one frame behind.
void NextFrame()
{
    MetalFrameCounters& counters = GetMetalFrameCounters();
    const int32_t frame = counters.frame.fetch_add(1) + 1;
    // With the counter going from 6 to 7, frame 5 is stored as completed and frame 6 stays in
    // flight.
    counters.lastCompleted.store(frame - 2);
}

void BM_MetalScratchFrame(benchmark::State& state)
{
    ResetMetalFrameCounters();
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    MetalScratchBuffer scratch(*device, 0, 0x400000, 16, 4);
    for (auto _ : state)
    {
        NextFrame();
        // Follows NextFrame, so the scratch frame starts under the new frame number. The 1,000
        // allocations after it come to 256,000 bytes.
        scratch.BeginFrame();
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            void* memory = scratch.Allocate(kDrawBytes, nullptr, 16);
            std::memcpy(memory, s_Source, kDrawBytes);
            benchmark::DoNotOptimize(memory);
        }
    }
}
BENCHMARK(BM_MetalScratchFrame)->Name("Metal/Scratch1000Draws")->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state)
{
    // The vector zero-fills its memory here, so the pages have been touched before timing begins.
    std::vector<uint8_t> destination(size_t(kDrawsPerFrame) * kDrawBytes);
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            uint8_t* memory = destination.data() + size_t(i) * kDrawBytes;
            std::memcpy(memory, s_Source, kDrawBytes);
            benchmark::DoNotOptimize(memory);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Name("Memcpy/Scratch1000Draws")->Unit(benchmark::kMicrosecond);

void BM_MetalDynamicBufferWrite(benchmark::State& state)
{
    ResetMetalFrameCounters();
    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    MetalBufferContext context;
    // A plain pointer; device is declared before buffer and so lives longer than it.
    context.device = device.get();
    GfxBufferDesc desc;
    desc.size = kDrawBytes;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferMetal buffer(desc, context);
    buffer.Initialize(s_Source, false);
    for (auto _ : state)
    {
        // Puts each write in a frame of its own while the frame before it is still in flight.
        // Without it all the writes would fall in one frame.
        NextFrame();
        void* memory = buffer.BeginWrite(0, kDrawBytes);
        std::memcpy(memory, s_Source, kDrawBytes);
        // Closes the BeginWrite of this iteration. After it only the pointer's value is used, not
        // the memory behind it.
        buffer.EndWrite();
        benchmark::DoNotOptimize(memory);
    }
}
BENCHMARK(BM_MetalDynamicBufferWrite)->Name("Metal/DynamicBufferWrite")->Unit(benchmark::kNanosecond);

void BM_MemcpyWrite(benchmark::State& state)
{
    uint8_t destination[kDrawBytes];
    for (auto _ : state)
    {
        std::memcpy(destination, s_Source, kDrawBytes);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyWrite)->Name("Memcpy/DynamicBufferWrite")->Unit(benchmark::kNanosecond);

// A key of the size of the depth-stencil key.
struct CacheKey
{
    uint32_t words[6];
    // Comparing raw bytes is exact here: six 32-bit words fill the struct's 24 bytes and leave no
    // padding.
    bool operator==(const CacheKey& other) const { return std::memcmp(words, other.words, sizeof(words)) == 0; }
};
struct CacheKeyHash
{
    size_t operator()(const CacheKey& key) const { return GfxGenericHash<CacheKey>()(key); }
};
struct CacheValue
{
    int value;
};

// Word 0 holds i itself, so different indices give different keys. Key 31 has 31 in word 0 and 217
// in word 3. The memset matters because comparing reads all six words.
CacheKey KeyOf(int i)
{
    CacheKey key;
    std::memset(&key, 0, sizeof(key));
    key.words[0] = uint32_t(i);
    key.words[3] = uint32_t(i * 7);
    return key;
}

// Both containers store addresses of these elements, so the vector must never be resized. Being
// shared, it gives both look-ups the same pointers to return.
std::vector<CacheValue>& Values()
{
    static std::vector<CacheValue> values(kCacheKeys);
    return values;
}

// Built by the first caller; the language makes other threads wait until the static is
// initialised. It is never deleted, so no destructor runs at exit.
GfxDoubleCache<CacheKey, CacheValue>& DoubleCache()
{
    static GfxDoubleCache<CacheKey, CacheValue>* cache = [] {
        auto* made = new GfxDoubleCache<CacheKey, CacheValue>();
        for (int i = 0; i < kCacheKeys; ++i)
            made->Insert(KeyOf(i), &Values()[size_t(i)]);
        return made;
    }();
    return *cache;
}

// The mutex guards the look-ups. Filling the map takes no lock, since no other thread can reach it
// until the static in Locked is initialised.
struct LockedMap
{
    std::mutex mutex;
    std::unordered_map<CacheKey, CacheValue*, CacheKeyHash> map;
};
LockedMap& Locked()
{
    static LockedMap* locked = [] {
        auto* made = new LockedMap();
        for (int i = 0; i < kCacheKeys; ++i)
            made->map.emplace(KeyOf(i), &Values()[size_t(i)]);
        return made;
    }();
    return *locked;
}

void BM_DoubleCacheHit(benchmark::State& state)
{
    // Fetched before the loop, so building the 200 entries is not timed.
    GfxDoubleCache<CacheKey, CacheValue>& cache = DoubleCache();
    // Spreads the threads over the keys: thread 0 starts at key 0, thread 1 at 31, and thread 7 at
    // 217, which wraps to 17.
    int i = int(state.thread_index()) * 31;
    for (auto _ : state)
    {
        // The remainder stays within the 200 inserted keys, so this is a hit; the lambda that
        // makes a missing value only has to satisfy the signature.
        CacheValue* value = cache.Get(KeyOf(i % kCacheKeys), [](const CacheKey&) { return static_cast<CacheValue*>(nullptr); });
        benchmark::DoNotOptimize(value);
        ++i;
    }
}
// UseRealTime reports wall-clock time, which also counts the time a thread spends blocked. CPU
// time would hide waiting on the mutex in the paired benchmark.
BENCHMARK(BM_DoubleCacheHit)->Name("Metal/CacheHit")->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_LockedMapHit(benchmark::State& state)
{
    LockedMap& locked = Locked();
    int i = int(state.thread_index()) * 31;
    for (auto _ : state)
    {
        CacheValue* value;
        {
            std::lock_guard<std::mutex> lock(locked.mutex);
            // Dereferenced without a test against end() because every key asked for was inserted.
            // The pointer stays good after the lock is released, as the map is not changed again.
            value = locked.map.find(KeyOf(i % kCacheKeys))->second;
        }
        benchmark::DoNotOptimize(value);
        ++i;
    }
}
BENCHMARK(BM_LockedMapHit)->Name("Std/CacheHit")->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The cast keeps the low eight bits: i = 20 gives 260, stored as 4.
    for (uint32_t i = 0; i < kDrawBytes; ++i)
        s_Source[i] = uint8_t(i * 13);
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Metal/Scratch1000Draws", "Memcpy/Scratch1000Draws");
        reporter.PrintPair("Metal/DynamicBufferWrite", "Memcpy/DynamicBufferWrite");
        // Must list the thread counts registered above.
        for (int threads : {1, 2, 4, 8})
        {
            // The library appends these parts to the registered name, giving for example
            // Metal/CacheHit/real_time/threads:4.
            const std::string suffix = "/real_time/threads:" + std::to_string(threads);
            reporter.PrintPair("Metal/CacheHit" + suffix, "Std/CacheHit" + suffix);
        }
    });
}
