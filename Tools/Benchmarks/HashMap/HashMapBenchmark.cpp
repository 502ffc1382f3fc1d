// Find and insert of int32 -> pointer maps: the engine's hash_map beside
// std::unordered_map and abseil's flat_hash_map, from one run. The keys are the
// negative even instance IDs the object registry stores. The engine's times relative
// to abseil's are printed at the end, and, for the hits, those of abseil's table with the
// engine's six-step hash relative to abseil's own, and the engine's relative to abseil's
// table with that same hash (the hits' fair pair: the same hash, the tables alone differ).

#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Utilities/HashMap.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
std::vector<int32_t> MakeKeys(int64_t count)
{
    std::vector<int32_t> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        keys.push_back(static_cast<int32_t>(-12 - 2 * i));
    return keys;
}

struct EngineMap
{
    hash_map<int32_t, void*> map;
    void Insert(int32_t key, void* value) { map.insert(key, value); }
    void* Find(int32_t key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
};

struct StdMap
{
    std::unordered_map<int32_t, void*> map;
    void Insert(int32_t key, void* value) { map.emplace(key, value); }
    void* Find(int32_t key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
};

struct AbslMap
{
    absl::flat_hash_map<int32_t, void*> map;
    void Insert(int32_t key, void* value) { map.emplace(key, value); }
    void* Find(int32_t key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
};

// Informative only, not a competitor: abseil's table with the engine's six-step int32 hash
// as its hasher, so that its find rows beside abseil's own say how much of the engine's
// ratio the hash accounts for (the engine's int32 tables are built on that hash; abseil's
// own mixes the key with one multiply).
struct SixStepHasher
{
    size_t operator()(int32_t key) const { return core::IntHash()(key); }
};
// These rows time the hash the engine's rows run: should the engine's int32 maps change hash,
// this stops the build before the rows time one the engine no longer uses.
static_assert(std::is_same_v<decltype(EngineMap::map)::hasher, core::IntHash>);

struct AbslSixStepMap
{
    absl::flat_hash_map<int32_t, void*, SixStepHasher> map;
    void Insert(int32_t key, void* value) { map.emplace(key, value); }
    void* Find(int32_t key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
};

// Untimed set-up: a map holding the keys.
template<typename Map>
void Fill(Map& map, const std::vector<int32_t>& keys)
{
    for (int32_t key : keys)
        map.Insert(key, &map);
}

// Untimed, once a row: the map holds each key with its value and nothing else, so that
// every map's row does the same work: the hits find, the misses do not.
template<typename Map>
bool HoldsExactly(Map& map, const std::vector<int32_t>& keys, benchmark::State& state)
{
    bool holds = map.map.size() == keys.size();
    for (int32_t key : keys)
        holds = holds && map.Find(key) == &map && map.Find(-key) == nullptr;
    if (!holds)
        state.SkipWithError("the map does not hold exactly the keys inserted");
    return holds;
}

template<typename Map>
void BM_Insert(benchmark::State& state)
{
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    // One untimed fill first: the first map of the process would otherwise pay alone for
    // the first touch of the heap's pages, which the maps after it find ready.
    {
        Map map;
        Fill(map, keys);
        if (!HoldsExactly(map, keys, state))
            return;
    }
    for (auto _ : state)
    {
        Map map;
        for (int32_t key : keys)
            map.Insert(key, &map);
        benchmark::DoNotOptimize(map.map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template<typename Map>
void BM_FindHit(benchmark::State& state)
{
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    Map map;
    Fill(map, keys);
    if (!HoldsExactly(map, keys, state))
        return;
    for (auto _ : state)
    {
        for (int32_t key : keys)
            benchmark::DoNotOptimize(map.Find(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Present keys in a fixed pseudo-random order, 2^20 lookups long: unlike the in-order
// loop over a thousand keys, no branch predictor can learn the sequence, so a branch that
// guesses where a key sits is paid for as it would be in a game.
template<typename Map>
void BM_FindHitRandom(benchmark::State& state)
{
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    Map map;
    Fill(map, keys);
    if (!HoldsExactly(map, keys, state))
        return;
    std::mt19937 random(23);
    std::vector<int32_t> lookups(size_t(1) << 20);
    for (int32_t& lookup : lookups)
        lookup = keys[random() % keys.size()];
    for (auto _ : state)
    {
        for (int32_t key : lookups)
            benchmark::DoNotOptimize(map.Find(key));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups.size()));
}

template<typename Map>
void BM_FindMiss(benchmark::State& state)
{
    const std::vector<int32_t> keys = MakeKeys(state.range(0));
    Map map;
    Fill(map, keys);
    if (!HoldsExactly(map, keys, state))
        return;
    for (auto _ : state)
    {
        // Positive keys are never present.
        for (int32_t key : keys)
            benchmark::DoNotOptimize(map.Find(-key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

const std::vector<int64_t> kCounts = {1000, 100000};

#define NUVRO_HASHMAP_ROW(Operation, Map) {#Operation "<" #Map ">", &Operation<Map>}

// The engine's rows and abseil's run in alternating rounds, each standing for the median of
// its rounds. A table of 100,000 keys lives in the level-3 cache, which the machine's other
// work shares: as that work comes and goes, the same find there took 4 ns in one round and
// over 30 ns in the next, so rows run far apart compare the machine's moments as much as the
// maps. std::unordered_map's rows run once each, after them.
const bool s_RowsRegistered = [] {
    RegisterAlternatingRounds({NUVRO_HASHMAP_ROW(BM_Insert, EngineMap), NUVRO_HASHMAP_ROW(BM_Insert, AbslMap),
                                  NUVRO_HASHMAP_ROW(BM_FindHit, EngineMap), NUVRO_HASHMAP_ROW(BM_FindHit, AbslMap),
                                  NUVRO_HASHMAP_ROW(BM_FindHitRandom, EngineMap), NUVRO_HASHMAP_ROW(BM_FindHitRandom, AbslMap),
                                  NUVRO_HASHMAP_ROW(BM_FindMiss, EngineMap), NUVRO_HASHMAP_ROW(BM_FindMiss, AbslMap),
                                  NUVRO_HASHMAP_ROW(BM_FindHit, AbslSixStepMap), NUVRO_HASHMAP_ROW(BM_FindHitRandom, AbslSixStepMap)},
        5, kCounts);
    RegisterAlternatingRounds({NUVRO_HASHMAP_ROW(BM_Insert, StdMap), NUVRO_HASHMAP_ROW(BM_FindHit, StdMap), NUVRO_HASHMAP_ROW(BM_FindHitRandom, StdMap),
                                  NUVRO_HASHMAP_ROW(BM_FindMiss, StdMap)},
        1, kCounts);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    // The engine's tables come from its own allocators, as in the player.
    GetMemoryManager().InitializeMainThread();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* operation : {"BM_Insert", "BM_FindHit", "BM_FindHitRandom", "BM_FindMiss"})
            for (int64_t count : kCounts)
            {
                const std::string suffix = ">/" + std::to_string(count);
                reporter.PrintPair(std::string(operation) + "<EngineMap" + suffix, std::string(operation) + "<AbslMap" + suffix);
            }
        // Abseil's table with the six-step hash over abseil's with its own: what that hash
        // costs a table other than the engine's.
        for (const char* operation : {"BM_FindHit", "BM_FindHitRandom"})
            for (int64_t count : kCounts)
            {
                const std::string suffix = ">/" + std::to_string(count);
                reporter.PrintPair(std::string(operation) + "<AbslSixStepMap" + suffix, std::string(operation) + "<AbslMap" + suffix);
            }
        // The engine's table over abseil's with the same six-step hash: the fair pair of the
        // hits, both tables finding by the hash the engine's int32 tables must use.
        for (const char* operation : {"BM_FindHit", "BM_FindHitRandom"})
            for (int64_t count : kCounts)
            {
                const std::string suffix = ">/" + std::to_string(count);
                reporter.PrintPair(std::string(operation) + "<EngineMap" + suffix, std::string(operation) + "<AbslSixStepMap" + suffix);
            }
    });
}
