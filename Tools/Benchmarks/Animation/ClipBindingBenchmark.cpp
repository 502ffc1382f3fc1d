// Clip binding, each figure beside its competitor from the same run:
//   the binding set of 50 clips of 200 bindings each (transform and float bindings, half of
//   them shared by all clips), vs an std::unordered_map merge of the same records keyed by
//   their identity, a sort of the unique ones and per-clip index maps;
//   reading one clip's curve values into a value array of the set's 5,000 slots through
//   its maps, with the written-value mask, vs a plain gather loop over the same maps
//   writing the same mask;
//   binding a curve set of 1,000 transform curves to a hierarchy of 250 transforms, vs a
//   plain loop that finds each curve's transform by its path and picks the value by name.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/CurveSetBinding.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Evaluation/Clip.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kClips = 50;
// The first half of each clip's bindings is shared and the second half is its own, so the 10,000
// records hold 100 + 50 * 100 = 5,100 distinct bindings.
constexpr int kBindingsPerClip = 200;
constexpr int32_t kTransformTypeID = 4;
constexpr int32_t kFloatTypeID = 114;

GenericBinding MakeBinding(uint32_t path, uint32_t attribute, int32_t type)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.typeID = type;
    return binding;
}

// How many consecutive floats a binding takes in its clip's curve array. The test for attribute 2
// must come before the range test, which would otherwise give a rotation 3 values instead of 4.
// Bindings of any other type take one.
uint32_t ValueCount(const GenericBinding& binding)
{
    return binding.typeID != kTransformTypeID ? 1 : binding.attribute == 2 ? 4 : binding.attribute <= 4 ? 3 : 1;
}

// 50 compiled clips: each animates 100 shared values (positions, rotations and floats of
// the same paths) and 100 of its own, all from streamed curves.
struct ClipScene
{
    // Declared first, so it is built before the clips and destroyed after them.
    BenchmarkObjectModel objects{&RegisterAnimationClipClasses};
    std::vector<AnimationClip*> clips;
    std::vector<const AnimationClip*> clipList;
    kolvex::memory::HeapAllocator allocator{kMemAnimation};

    ClipScene()
    {
        for (int c = 0; c < kClips; ++c)
        {
            AnimationClip* clip = NewObject<AnimationClip>();
            uint32_t values = 0;
            for (int b = 0; b < kBindingsPerClip; ++b)
            {
                const bool shared = b < kBindingsPerClip / 2;
                // A shared path serves three bindings in a row: b = 3, 4 and 5 give path 1001 a
                // position, a rotation and a float. An own path includes the clip index, so clip 2
                // with b = 150 gets 102150, which no other clip uses.
                const uint32_t path = shared ? uint32_t(1000 + b / 3) : uint32_t(100000 + c * 1000 + b);
                const GenericBinding binding = b % 3 == 2 ? MakeBinding(path, uint32_t(7000 + b), kFloatTypeID) : MakeBinding(path, b % 3 == 0 ? 1u : 2u, kTransformTypeID);
                clip->m_ClipBindingConstant.genericBindings.push_back(binding);
                // Each clip ends up with 67 positions, 67 rotations and 66 floats: 67 * 3 + 67 * 4
                // + 66 = 535 values.
                values += ValueCount(binding);
            }
            kolvex::memory::ChainedAllocator& clipAllocator = clip->GetMuscleClipAllocator();
            kolvex::ClipMuscleConstant* muscle = kolvex::CreateClipMuscleConstant(clipAllocator);
            kolvex::Clip* data = kolvex::CreateClip(clipAllocator);
            // Only the count is filled in, with no key data behind it. These clips serve for
            // binding and must not be sampled; ReadScene supplies curve values of its own.
            data->m_StreamedClip.curveCount = values;
            muscle->m_Clip.Set(data);
            clip->SetMuscleClip(muscle, 0);
            clips.push_back(clip);
            clipList.push_back(clip);
        }
    }
    ~ClipScene()
    {
        for (AnimationClip* clip : clips)
            Object::DestroyPersistentAware(clip);
    }
};

// Destroying the set is timed along with creating it. The competitor pays the same way, since its
// map and vectors are local to the loop body.
void BM_CreateClipBindingSet(benchmark::State& state)
{
    ClipScene scene;
    for (auto _ : state)
    {
        kolvex::ClipBindingSet* set = kolvex::CreateClipBindingSet(scene.clipList.data(), uint32_t(scene.clipList.size()), scene.allocator);
        benchmark::DoNotOptimize(set);
        kolvex::DestroyClipBindingSet(set, scene.allocator);
    }
}

// One distinct binding of the competitor's merge; slot stays -1 until the sort has given the
// record its place.
struct MergedRecord
{
    GenericBinding binding;
    int32_t slot = -1;
};

void BM_UnorderedMapMergeAndSort(benchmark::State& state)
{
    ClipScene scene;
    for (auto _ : state)
    {
        std::unordered_map<uint64_t, MergedRecord> merged;
        merged.reserve(1024);
        // try_emplace keeps the first record of each key, so a binding shared by 50 clips is
        // stored once. The key's fields don't overlap for these bindings: attributes stay below
        // bit 20, the type takes bits 20 to 26 and the path starts at bit 32. Larger attributes or
        // types could make two bindings collide. The lookup further down must build the key the
        // same way.
        for (const AnimationClip* clip : scene.clipList)
            for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
                merged.try_emplace((uint64_t(binding.path) << 32) ^ uint64_t(binding.attribute) ^ (uint64_t(binding.typeID) << 20), MergedRecord{binding, -1});
        std::vector<MergedRecord*> sorted;
        sorted.reserve(merged.size());
        // The pointers lead into the map's nodes, which stay put as long as nothing is erased.
        for (auto& entry : merged)
            sorted.push_back(&entry.second);
        // Type, attribute and path together tell any two records apart, so the slots don't depend
        // on the map's iteration order. Positions come first, then rotations, then floats.
        std::sort(sorted.begin(), sorted.end(), [](const MergedRecord* a, const MergedRecord* b) {
            if (a->binding.typeID != b->binding.typeID)
                return a->binding.typeID < b->binding.typeID;
            if (a->binding.attribute != b->binding.attribute)
                return a->binding.attribute < b->binding.attribute;
            return a->binding.path < b->binding.path;
        });
        // Written through the pointer into the map itself, so the lookups below find the slot by
        // key.
        for (size_t i = 0; i < sorted.size(); ++i)
            sorted[i]->slot = int32_t(i);
        std::vector<std::vector<int16_t>> maps(scene.clipList.size());
        for (size_t c = 0; c < scene.clipList.size(); ++c)
        {
            // One entry per slot of the whole set, where -1 means that this clip doesn't drive the
            // slot.
            maps[c].assign(sorted.size(), -1);
            // The offset follows the clip's own binding order, not the sorted one: the first four
            // bindings of a clip start at 0, 3, 7 and 8. The total of 535 fits easily into 16
            // bits.
            int16_t offset = 0;
            for (const GenericBinding& binding : scene.clipList[c]->m_ClipBindingConstant.genericBindings)
            {
                // Always found, because the same bindings were merged above.
                const auto found = merged.find((uint64_t(binding.path) << 32) ^ uint64_t(binding.attribute) ^ (uint64_t(binding.typeID) << 20));
                maps[c][size_t(found->second.slot)] = offset;
                offset = int16_t(offset + ValueCount(binding));
            }
        }
        benchmark::DoNotOptimize(maps.data());
    }
}

// One clip's values read through its entry.
struct ReadScene : ClipScene
{
    kolvex::ClipBindingSet* set = nullptr;
    std::vector<float> curveValues;
    std::vector<kolvex::float4> positions, rotations, scales;
    std::vector<float> floats;
    std::vector<int32_t> integers;
    std::vector<uint8_t> maskStorage;
    // These hold only pointers into the vectors above, which must therefore not be resized once
    // the constructor has set them.
    kolvex::ValueArray defaults, output;
    kolvex::ValueArrayMask mask;

    ReadScene()
    {
        set = kolvex::CreateClipBindingSet(clipList.data(), uint32_t(clipList.size()), allocator);
        const kolvex::ValueArrayCounts& counts = set->clipSet->slotCounts;
        // 1,000 values are more than the 535 a clip can address. They run from 0.5 to 1.46, so
        // none is zero.
        for (uint32_t i = 0; i < 1000; ++i)
            curveValues.push_back(float(i % 97) * 0.01f + 0.5f);
        // The extra element keeps an array non-empty when its count is 0, as for scales, which no
        // clip here binds.
        positions.assign(counts.count[kolvex::kValuePosition] + 1, kolvex::float4{0, 0, 0, 0});
        rotations.assign(counts.count[kolvex::kValueRotation] + 1, kolvex::float4{0, 0, 0, 1});
        scales.assign(counts.count[kolvex::kValueScale] + 1, kolvex::float4{1, 1, 1, 0});
        floats.assign(counts.count[kolvex::kValueFloat] + 1, 0.0f);
        integers.assign(counts.count[kolvex::kValueInteger] + 1, 0);
        // The 5 is one spare flag for each value kind, matching the count + 1 step in the loop
        // below. Another kind would need another byte here.
        maskStorage.assign(counts.Total() + 5, 0);
        // Both arrays share one storage: a slot the clip doesn't drive is copied onto itself, and
        // a driven slot replaces the default in place.
        for (kolvex::ValueArray* values : {&defaults, &output})
        {
            values->counts = counts;
            values->positions = positions.data();
            values->rotations = rotations.data();
            values->scales = scales.data();
            values->floats = floats.data();
            values->integers = integers.data();
        }
        mask.counts = counts;
        // The flags live in bytes because std::vector<bool> packs its elements and has no bool
        // array to point into.
        bool* flags = reinterpret_cast<bool*>(maskStorage.data());
        for (int kind = 0; kind < kolvex::kValueKindCount; ++kind)
        {
            mask.kinds[kind] = flags;
            flags += counts.count[kind] + 1;
        }
    }
    // Runs before the base destructor, so the set is freed while its clips and the allocator still
    // exist.
    ~ReadScene() { kolvex::DestroyClipBindingSet(set, allocator); }
};

void BM_ValuesFromClip(benchmark::State& state)
{
    ReadScene scene;
    // Clip 0's entry, as in the plain loop, so both sides read through identical maps.
    const kolvex::ClipSetEntry& entry = scene.set->clipSet->entries[0];
    for (auto _ : state)
    {
        kolvex::ValuesFromClip(scene.defaults, scene.curveValues.data(), *scene.set->clipSet, entry, scene.output, scene.mask, false);
        benchmark::DoNotOptimize(scene.output.positions);
    }
}

// The gather written out by hand. It covers positions, rotations and floats alone, since ClipScene
// makes no other bindings; a new kind there would need its own loop here to keep the work equal.
void BM_PlainGatherLoop(benchmark::State& state)
{
    ReadScene scene;
    const kolvex::ClipSetEntry& entry = scene.set->clipSet->entries[0];
    const kolvex::ValueArrayCounts& counts = scene.set->clipSet->slotCounts;
    const float* V = scene.curveValues.data();
    bool* const* written = scene.mask.kinds;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < counts.count[kolvex::kValuePosition]; ++i)
        {
            // k is the index of the value's first float, or negative if the clip doesn't drive the
            // slot. With k = 8 a position takes V[8], V[9] and V[10]. The clip has 200 of the
            // 5,100 distinct bindings, so the default branch is the usual one.
            const int k = entry.positionMap[i];
            scene.output.positions[i] = k < 0 ? scene.defaults.positions[i] : kolvex::float4{V[k], V[k + 1], V[k + 2], 0};
            written[kolvex::kValuePosition][i] = k >= 0;
        }
        for (uint32_t i = 0; i < counts.count[kolvex::kValueRotation]; ++i)
        {
            const int k = entry.quaternionMap[i];
            // Takes four floats as they stand, without normalising them.
            scene.output.rotations[i] = k < 0 ? scene.defaults.rotations[i] : kolvex::float4{V[k], V[k + 1], V[k + 2], V[k + 3]};
            written[kolvex::kValueRotation][i] = k >= 0;
        }
        for (uint32_t i = 0; i < counts.count[kolvex::kValueFloat]; ++i)
        {
            const int k = entry.floatMap[i];
            scene.output.floats[i] = k < 0 ? scene.defaults.floats[i] : V[k];
            written[kolvex::kValueFloat][i] = k >= 0;
        }
        benchmark::DoNotOptimize(scene.output.positions);
    }
}

// 250 transforms under a root (10 chains of 25), four curves each.
struct HierarchyScene
{
    // The callback is empty because this scene needs no classes beyond those the object model sets
    // up itself.
    BenchmarkObjectModel objects{[] {}};
    std::vector<GameObject*> gameObjects;
    std::vector<std::string> paths;
    Transform* root = nullptr;
    kolvex::CurveIDSet curves;
    kolvex::TypeTreeCache cache;
    // Each path gets all four, which makes 250 * 4 = 1,000 curves.
    static constexpr const char* kAttributes[4] = {"m_LocalPosition", "m_LocalRotation", "m_LocalScale", "m_LocalEuler"};

    Transform* Make(const char* name, Transform* parent)
    {
        GameObject* gameObject = MakeGameObjectWithTransform();
        gameObject->SetName(name);
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (parent != nullptr)
            transform->SetParent(parent);
        // Parents are always appended before their children; the destructor relies on this order.
        gameObjects.push_back(gameObject);
        return transform;
    }
    HierarchyScene()
    {
        root = Make("Root", nullptr);
        for (int chain = 0; chain < 10; ++chain)
        {
            Transform* parent = root;
            std::string path;
            for (int link = 0; link < 25; ++link)
            {
                const std::string name = "Bone" + std::to_string(chain) + "_" + std::to_string(link);
                // Each link becomes the parent of the next, so a chain is 25 levels deep and a
                // lookup of its last bone has to pass through all of them.
                parent = Make(name.c_str(), parent);
                // Paths are relative to the root and leave out its name: the second link of chain
                // 2 is "Bone2_0/Bone2_1".
                path += (link == 0 ? "" : "/") + name;
                paths.push_back(path);
            }
        }
        curves.Reserve(2048);
        for (const std::string& path : paths)
            for (const char* attribute : kAttributes)
                curves.Insert(kolvex::MakeCurveID(path.c_str(), Transform::GetTypeStatic(), attribute, nullptr));
    }
    ~HierarchyScene()
    {
        // The cache is emptied while the objects still exist. The reverse walk then destroys
        // children before their parents.
        cache.Clear();
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
            Object::DestroyPersistentAware(*it);
    }
};

void BM_BindCurveSet(benchmark::State& state)
{
    HierarchyScene scene;
    // The result arrays, like the scene's cache, live outside the loop, so iterations after the
    // first can reuse what the earlier ones left in them.
    dynamic_array<kolvex::BoundCurve> bound;
    dynamic_array<Transform*> animated;
    for (auto _ : state)
    {
        kolvex::BindCurveSet(scene.cache, scene.curves, *scene.root, bound, animated);
        benchmark::DoNotOptimize(bound.data());
    }
}

void BM_PlainPathLookupLoop(benchmark::State& state)
{
    HierarchyScene scene;
    // Borrows its strings: path points into scene.paths, which must stay unchanged while the
    // curves are in use.
    struct Curve
    {
        const char* path;
        const char* attribute;
    };
    std::vector<Curve> curves;
    for (const std::string& path : scene.paths)
        for (const char* attribute : HierarchyScene::kAttributes)
            curves.push_back({path.c_str(), attribute});
    std::vector<const void*> addresses(curves.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < curves.size(); ++i)
        {
            // Searches from the root for every curve, so each path is looked up four times. The
            // result is used without a null check because every path was recorded while building
            // this same hierarchy.
            Transform* transform = Transform::FindRelativeTransformWithPath(scene.root, curves[i].path, false);
            const char* attribute = curves[i].attribute;
            // Euler curves share the rotation's address. Whatever is neither rotation nor scale
            // falls through to the position, so a new attribute name would need its own test. Only
            // the address is stored; no value is read.
            const bool rotation = std::strcmp(attribute, "m_LocalRotation") == 0 || std::strcmp(attribute, "m_LocalEuler") == 0;
            addresses[i] = rotation ? static_cast<const void*>(&transform->GetSerializedLocalRotation())
                           : std::strcmp(attribute, "m_LocalScale") == 0 ? static_cast<const void*>(&transform->GetSerializedLocalScale())
                                                                          : static_cast<const void*>(&transform->GetSerializedLocalPosition());
        }
        benchmark::DoNotOptimize(addresses.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Each pair is registered in a call of its own, so its two sides take turns with each other
    // and not with the other pairs.
    RegisterAlternatingRounds({{"BM_CreateClipBindingSet", &BM_CreateClipBindingSet}, {"BM_UnorderedMapMergeAndSort", &BM_UnorderedMapMergeAndSort}});
    RegisterAlternatingRounds({{"BM_ValuesFromClip", &BM_ValuesFromClip}, {"BM_PlainGatherLoop", &BM_PlainGatherLoop}});
    RegisterAlternatingRounds({{"BM_BindCurveSet", &BM_BindCurveSet}, {"BM_PlainPathLookupLoop", &BM_PlainPathLookupLoop}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The summary finds the runs by these strings, so they must equal the registered names.
        reporter.PrintPair("BM_CreateClipBindingSet", "BM_UnorderedMapMergeAndSort");
        reporter.PrintPair("BM_ValuesFromClip", "BM_PlainGatherLoop");
        reporter.PrintPair("BM_BindCurveSet", "BM_PlainPathLookupLoop");
    });
}
