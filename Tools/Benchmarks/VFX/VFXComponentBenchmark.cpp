// The effect component's frame beside its systems' own work: 100 effects through
// VFXManager::UpdateWithDeltaTime beside a bare loop calling the same systems' Update,
// for light effects (two spawners of one constant-rate block) and typical ones (four
// spawners of a constant rate, a periodic burst and a variable rate); the renderer taking 1,000 render items from ten systems beside
// collecting and stable-sorting the same items into a vector; the animation binding
// resolving the last component of the last of 100 properties beside computing the 500
// CRC-32s that resolution needs.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestComputeShaders.h"
#include "Modules/VFX/VisualEffectAnimationBinding.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Both sides of a pair walk the same group, so one iteration covers 200 spawner systems with 200
// blocks in the light case (100 x 2 x 1) and 400 systems with 1,200 blocks in the typical one (100
// x 4 x 3).
constexpr int kEffects = 100;
constexpr int kItemSystems = 10;
constexpr int kItemsPerSystem = 100;
// Keep this even: BuildProperties makes odd-numbered properties Vector4f, and the attribute under
// test asks for the last one's w. With 99 properties the last would be P98, a Float, and the
// attribute would name a component it does not have.
constexpr int kProperties = 100;

// Handed to the object model as a callback by Fixture's constructor, so the classes are known
// before the constructor body makes its first NewObject or AddManager call.
void RegisterClasses()
{
    RegisterComputeShaderClass();
    RegisterRendererClass();
    RegisterVisualEffectAssetClass();
    RegisterVisualEffectClass();
    RegisterVFXRendererClass();
    RegisterVFXManagerClass();
}

// What the index counts depends on the list the mapping goes into: a CPU buffer for a system's
// buffers, an expression for a task's values and for the exposed properties.
VFXMapping Mapping(const char* name, int32_t index)
{
    return {GetPropertyNameID(name), index};
}

// Builds an input expression, op 1 like the first two in VFXBenchmark.cpp: it computes nothing and
// stands for the value starting at word valueIndex. The type goes into data[3], and the other data
// slots keep what the constructor gave them.
VFXExpression Value(int32_t valueIndex, int32_t type)
{
    VFXExpression expression;
    expression.op = 1;
    expression.valueIndex = valueIndex;
    expression.data[3] = type;
    return expression;
}

// Overrides nothing, so IAnimation's own implementations answer whatever is asked of it.
class NoAnimation : public IAnimation
{
};

// Ten systems of 100 items each, priorities scattered over a few values.
class ItemSystem : public VFXSystem
{
public:
    ItemSystem(IVFXSystemOwner& owner, int seed) : VFXSystem(owner, 0), m_Seed(seed) {}
    void Init() override {}
    void Update(const VFXFrameData&, VFXCommandList&, VFXCommandList&) override {}
    // The unsigned product wraps, and its top three bits give 0 to 7, shifted to priorities -4 to
    // 3. For seed 0, item 0 gets -4, item 1 gets 0 (2654435761 >> 29 is 4) and item 2 gets -3. The
    // seed adds at most 9 * 131 = 1179, tiny beside the 2^29 step, so the systems yield nearly the
    // same sequence and ties across systems are plentiful. Items are appended, never cleared here,
    // which lets a caller gather several systems into one array.
    void CollectRenderItems(dynamic_array<VFXRenderItem>& items) override
    {
        for (int i = 0; i < kItemsPerSystem; ++i)
            items.push_back({nullptr, int32_t(uint32_t(m_Seed * 131 + i * 2654435761u) >> 29) - 4, this, uint32_t(i)});
    }

private:
    int m_Seed;
};

// Holds everything the benchmarks share, built once. Global setters receive the addresses of its
// device, scene and animation members, so a Fixture must neither move nor die while benchmarks
// run.
struct Fixture
{
    Fixture() : model(&RegisterClasses)
    {
        RunStaticInitializers();
        GetGraphicsCaps().hasComputeShaders = true;
        device.SetRenderer(kGfxRendererMetal);
        // Both device globals get the same recording device, already set to report its renderer.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetRendererScene(&scene);
        manager = model.AddManager<VFXManager>(kVFXManager);
        manager->SetShaders(MakeShader("Indirect", {"CSVFXIndirectArgs"}), MakeShader("Copy", {"CSVFXCopyBuffer", "CSVFXInitDeadListBuffer", "CSVFXZeroInitBuffer"}),
                            MakeShader("Sort", {"BitonicSort128", "BitonicSort1024", "BitonicSort4096", "BitonicPrePass", "MergePass", "MergeFinalPass"}));
        // The three builders are independent of one another but all create objects, so they come
        // after the class registration, the devices and the manager.
        BuildEffects();
        BuildItems();
        BuildProperties();
    }

    ComputeShader* MakeShader(const char* name, std::initializer_list<const char*> kernels) { return MakeVFXTestComputeShader(name, kernels); }

    // An asset of `spawners` spawner systems, each with the blocks given, playing on
    // "OnPlay", and 100 effects of it on game objects of their own.
    struct Group
    {
        VisualEffectAsset* asset = nullptr;
        std::vector<GameObject*> gameObjects;
        std::vector<VisualEffect*> effects;
    };
    // Builds the asset completely before the first effect refers to it. All 100 effects share that
    // one asset by instance ID, while each has its own game object and transform.
    Group BuildGroup(int spawners, std::initializer_list<int32_t> blocks)
    {
        Group group;
        group.asset = NewObject<VisualEffectAsset>();
        VisualEffectInfo& infos = group.asset->GetInfos();
        infos.m_UpdateMode = 1;
        // Expression 0 is a float in word 0 and expression 1 a Vector2f in words 1 and 2. The
        // property sheet entries below supply their values, 40 and (10, 50).
        infos.m_Expressions.m_Expressions.push_back(Value(0, VFXValueType::kFloat));
        infos.m_Expressions.m_Expressions.push_back(Value(1, VFXValueType::kVector2f));
        infos.m_PropertySheet.m_Float.push_back({40.0f, 0u});
        infos.m_PropertySheet.m_Vector2f.push_back({Vector2f(10.0f, 50.0f), 1u});
        infos.m_Expressions.CountBakes();
        VFXEventDesc& play = infos.m_Events.emplace_back();
        play.name = GetPropertyNameID("OnPlay");
        for (int s = 0; s < spawners; ++s)
        {
            // One buffer is added per spawner, so buffer s belongs to system s and the
            // "spawner_output" mapping below can use s as its index. Adding another buffer
            // elsewhere in this loop would break that match.
            VFXCPUBufferDesc& output = infos.m_CPUBuffers.emplace_back();
            VFXLayoutElementDesc& count = output.layout.emplace_back();
            count.name = GetPropertyNameID("spawnCount");
            count.type = VFXValueType::kFloat;
            output.capacity = 1;
            output.stride = 1;
            VFXSystemDesc& system = group.asset->GetSystems().emplace_back();
            system.type = kVFXSystemSpawner;
            system.buffers.push_back(Mapping("spawner_output", s));
            for (int32_t block : blocks)
            {
                // Each task gets all five names whatever its block type, so one list serves every
                // kind of block. Rate leads to expression 0, the other four to the Vector2f in
                // expression 1.
                VFXTaskDesc& task = system.tasks.emplace_back();
                task.type = block;
                task.values.push_back(Mapping("Rate", 0));
                task.values.push_back(Mapping("Count", 1));
                task.values.push_back(Mapping("Delay", 1));
                task.values.push_back(Mapping("nb", 1));
                task.values.push_back(Mapping("period", 1));
            }
            // The event lists systems by index; a spawner left out of this list would not be among
            // those OnPlay starts.
            play.playSystems.push_back(uint32_t(s));
        }
        for (int i = 0; i < kEffects; ++i)
        {
            GameObject* gameObject = NewObject<GameObject>();
            gameObject->ResetToDefaults();
            gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
            Transform* transform = NewObject<Transform>();
            transform->ResetToDefaults();
            gameObject->InsertComponentFirst(transform);
            VisualEffect* effect = NewObject<VisualEffect>();
            effect->SetAssetInstanceID(group.asset->GetInstanceID());
            gameObject->AppendComponent(effect);
            group.gameObjects.push_back(gameObject);
            group.effects.push_back(effect);
        }
        return group;
    }
    void BuildEffects()
    {
        light = BuildGroup(2, {kVFXSpawnerConstantRate});
        typical = BuildGroup(4, {kVFXSpawnerConstantRate, kVFXSpawnerPeriodicBurst, kVFXSpawnerVariableRate});
    }
    // Only the group's effects are registered, enabled (which plays them) and seen.
    void Activate(Group& group)
    {
        // The other group is switched off first, since both groups live in the same fixture and an
        // earlier benchmark may have left its effects active. Otherwise the manager's time would
        // include effects that the bare loop does not visit.
        for (Group* other : {&light, &typical})
            if (other != &group)
                for (GameObject* gameObject : other->gameObjects)
                    gameObject->SetActive(false);
        for (size_t i = 0; i < group.gameObjects.size(); ++i)
        {
            group.gameObjects[i]->SetActive(true);
            group.effects[i]->SetCulled(false);
        }
    }

    // Creates the systems behind the renderer pair. They are plain objects held by itemSystems and
    // tied to itemOwner, not systems of a playing effect.
    void BuildItems()
    {
        itemAsset = NewObject<VisualEffectAsset>();
        itemOwner = std::make_unique<VFXSystemOwnerFixture>(*itemAsset);
        for (int i = 0; i < kItemSystems; ++i)
        {
            itemSystems.push_back(std::make_unique<ItemSystem>(*itemOwner, i));
            // Borrowed pointers, in seed order; both the renderer and the hand-written sort read
            // the systems in this order.
            systemList.push_back(itemSystems.back().get());
        }
        renderer = NewObject<VFXRenderer>();
    }

    // Properties P0 .. P99, alternately Float and Vector4f; the attribute names the last
    // one's w.
    void BuildProperties()
    {
        propertyAsset = NewObject<VisualEffectAsset>();
        VisualEffectInfo& infos = propertyAsset->GetInfos();
        int32_t word = 0;
        for (int i = 0; i < kProperties; ++i)
        {
            // Each Float and Vector4f pair takes five words: P0 is at word 0, P1 at 1 to 4, P2 at
            // 5. P98 lands on word 245 and P99 on 246 to 249, so the w being looked up is word 249
            // of 250.
            const int32_t type = i % 2 == 0 ? VFXValueType::kFloat : VFXValueType::kVector4f;
            names.push_back("P" + std::to_string(i));
            infos.m_Expressions.m_Expressions.push_back(Value(word, type));
            infos.m_ExposedExpressions.push_back(Mapping(names.back().c_str(), i));
            word += type == VFXValueType::kFloat ? 1 : 4;
        }
        infos.m_Expressions.CountBakes();
        propertyEffect = NewObject<VisualEffect>();
        propertyEffect->SetAssetInstanceID(propertyAsset->GetInstanceID());
        // This effect sits on no game object, so no activation registers it and it is done by
        // hand.
        propertyEffect->RegisterWithManager();
        SetIAnimation(&animation);
        RegisterVisualEffectAnimationBinding();
        // With 100 properties this is "P99.w".
        attribute = names.back() + ".w";
    }

    // Declared first because members are constructed in declaration order, so the object model
    // exists before any other member.
    BenchmarkObjectModel model;
    RecordingGfxDevice device;
    TestRendererScene scene;
    VFXManager* manager = nullptr;
    Group light;
    Group typical;
    VisualEffectAsset* itemAsset = nullptr;
    // Declared before itemSystems, whose elements are constructed with a reference to it; the
    // reverse destruction order would then release the systems first.
    std::unique_ptr<VFXSystemOwnerFixture> itemOwner;
    std::vector<std::unique_ptr<ItemSystem>> itemSystems;
    dynamic_array<VFXSystem*> systemList{kMemTempAlloc};
    VFXRenderer* renderer = nullptr;
    VisualEffectAsset* propertyAsset = nullptr;
    VisualEffect* propertyEffect = nullptr;
    NoAnimation animation;
    std::vector<std::string> names;
    std::string attribute;
};

// The first benchmark to call this pays for the whole setup, before its timed loop starts. The
// fixture is deliberately never deleted, so the globals pointing into it stay valid through
// program exit.
Fixture& GetFixture()
{
    static Fixture* s_Fixture = new Fixture();
    return *s_Fixture;
}

// Activation happens ahead of the loop and is not timed. The benchmark library may call the
// function several times with growing iteration counts, and the effects carry their state from one
// call to the next.
void ManagerUpdates(benchmark::State& state, Fixture::Group& group)
{
    Fixture& f = GetFixture();
    f.Activate(group);
    for (auto _ : state)
    {
        f.manager->UpdateWithDeltaTime(1.0f / 60.0f);
        // Part of the timed work. Without it the recording device would keep the calls of every
        // earlier frame, and the record would grow with the iteration count.
        f.device.ClearCalls();
        // The cast relies on BuildGroup making spawner systems only, and index 1 on each group
        // having at least two of them.
        benchmark::DoNotOptimize(static_cast<VFXSpawnerSystem*>(group.effects.back()->GetSystem(1))->GetState().GetSpawnCount());
    }
}

// Uses the same active effects and the same 1/60 s step as ManagerUpdates, but calls the systems
// directly, so the difference between the two is what the manager's frame adds.
void BareSystemUpdates(benchmark::State& state, Fixture::Group& group)
{
    Fixture& f = GetFixture();
    f.Activate(group);
    VFXCommandList updates;
    VFXCommandList renders;
    // The frame only points at this array, so it has to outlive every Update call below.
    uint32_t random[4] = {1, 2, 3, 4};
    VFXFrameData frame;
    frame.deltaTime = 1.0f / 60.0f;
    frame.randomState = random;
    for (auto _ : state)
    {
        for (VisualEffect* effect : group.effects)
            for (size_t s = 0; s < effect->GetSystemCount(); ++s)
                effect->GetSystem(s)->Update(frame, updates, renders);
        benchmark::DoNotOptimize(static_cast<VFXSpawnerSystem*>(group.effects.back()->GetSystem(1))->GetState().GetSpawnCount());
    }
}

void BM_ManagerUpdatesLightEffects(benchmark::State& state)
{
    ManagerUpdates(state, GetFixture().light);
}
void BM_BareUpdatesLightEffects(benchmark::State& state)
{
    BareSystemUpdates(state, GetFixture().light);
}
void BM_ManagerUpdatesTypicalEffects(benchmark::State& state)
{
    ManagerUpdates(state, GetFixture().typical);
}
void BM_BareUpdatesTypicalEffects(benchmark::State& state)
{
    BareSystemUpdates(state, GetFixture().typical);
}

void BM_RendererSetsThousandItems(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        f.renderer->SetRenderItems(f.systemList);
        benchmark::DoNotOptimize(f.renderer->GetRenderItems().data());
    }
}

// Does by hand the visible part of the renderer's job: gather 10 x 100 items, order them by
// priority and fill one material slot per item. The vectors live outside the loop and keep their
// capacity, so after the first iteration they no longer allocate; std::stable_sort may still take
// a temporary buffer.
void BM_StableSortThousandItems(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<VFXRenderItem> items;
    std::vector<int32_t> materials;
    dynamic_array<VFXRenderItem> collected(kMemTempAlloc);
    for (auto _ : state)
    {
        items.clear();
        for (VFXSystem* system : f.systemList)
        {
            // CollectRenderItems appends, so without this clear each system would hand over the
            // earlier systems' items again.
            collected.clear();
            system->CollectRenderItems(collected);
            items.insert(items.end(), collected.begin(), collected.end());
        }
        // Stability matters because only eight priorities exist for 1,000 items: equal ones stay
        // in system order, then item order.
        std::stable_sort(items.begin(), items.end(), [](const VFXRenderItem& a, const VFXRenderItem& b) { return a.sortPriority < b.sortPriority; });
        // ItemSystem gives every item a null material, so all slots end up 0; the pass is there
        // for its cost.
        materials.assign(items.size(), 0);
        for (size_t i = 0; i < items.size(); ++i)
            materials[i] = items[i].material != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(materials.data());
    }
}

// The name is turned into a record once, before the loop, so only resolving that record against
// the effect is timed. GetFixture has to come first, as building the fixture registers the binding
// fetched on the next line.
void BM_BindLastOfHundredProperties(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const VisualEffectAnimationBinding& binding = *GetVisualEffectAnimationBinding();
    KolvexAnimation::BoundCurveRecord record;
    binding.GenerateBinding(f.attribute.c_str(), false, record);
    for (auto _ : state)
    {
        int32_t word = 0;
        benchmark::DoNotOptimize(binding.GetBoundValue(f.propertyEffect, record, word));
        benchmark::DoNotOptimize(word);
    }
}

// Hashes 100 names with 5 suffixes each, the empty suffix standing for the bare property name.
void BM_FiveHundredNameHashes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const char* suffixes[5] = {"", ".x", ".y", ".z", ".w"};
    for (auto _ : state)
    {
        uint32_t combined = 0;
        for (const std::string& name : f.names)
            for (const char* suffix : suffixes)
            {
                // A CRC can be continued over pieces, so "P99" followed by ".w" gives the hash of
                // "P99.w" without building that string. The name part is hashed again for each
                // suffix rather than reused.
                const uint32_t running = CRC32::Update(CRC32::Start(), name.data(), name.size());
                // Folding every hash into one value keeps the compiler from dropping any of the
                // 500.
                combined ^= CRC32::Finish(CRC32::Update(running, suffix, std::strlen(suffix)));
            }
        benchmark::DoNotOptimize(combined);
    }
}
} // namespace

// Registering only stores function pointers; the fixture is built when the first benchmark runs.
// The strings passed to PrintPair must match the registered names exactly, as they are all that
// links a printed pair to its results.
int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_ManagerUpdatesLightEffects", &BM_ManagerUpdatesLightEffects}, {"BM_BareUpdatesLightEffects", &BM_BareUpdatesLightEffects}});
    RegisterAlternatingRounds(
        {{"BM_ManagerUpdatesTypicalEffects", &BM_ManagerUpdatesTypicalEffects}, {"BM_BareUpdatesTypicalEffects", &BM_BareUpdatesTypicalEffects}});
    RegisterAlternatingRounds({{"BM_RendererSetsThousandItems", &BM_RendererSetsThousandItems}, {"BM_StableSortThousandItems", &BM_StableSortThousandItems}});
    RegisterAlternatingRounds({{"BM_BindLastOfHundredProperties", &BM_BindLastOfHundredProperties}, {"BM_FiveHundredNameHashes", &BM_FiveHundredNameHashes}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ManagerUpdatesLightEffects", "BM_BareUpdatesLightEffects");
        reporter.PrintPair("BM_ManagerUpdatesTypicalEffects", "BM_BareUpdatesTypicalEffects");
        reporter.PrintPair("BM_RendererSetsThousandItems", "BM_StableSortThousandItems");
        reporter.PrintPair("BM_BindLastOfHundredProperties", "BM_FiveHundredNameHashes");
    });
}
