// The visitor spawner's Spawn beside its anchor in the same run:
//   VisitorSpawner.Spawn over 6 catalogue characters and 40 spots of one slot each (the
//   characters in turn, two looks each, one of them a priority look), with the six
//   visitors standing from the first Spawn, so each run plans, moves and reconfigures them
//       vs a plain nested loop over the same records in vectors: the entry found by id,
//          the same two passes over the looks (with the same shuffle on a plain generator),
//          the one-place-per-character rule, the plan, and each planned visitor found and
//          placed again
// The spawner lives on the map tests' scene fixture, started once.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MapHub/VisitorSpawner.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Missions::CharacterCatalog;
using Game::Missions::CharacterEntry;
using Game::Missions::VisitorAppearance;
using Game::Missions::VisitorSlot;
using Game::Missions::VisitorSpawner;
using Game::Missions::VisitorSpot;
using Game::Missions::VisitorTrigger;
using ScriptRuntime::Ref;

constexpr int kCharacters = 6;
constexpr int kSpots = 40;

struct PlainLook
{
    int32_t slotKey;
    bool priority;
    int32_t requiredEntryId;
    std::string key;
    std::string replaceKey;
};
// The looks vector is not touched once Start has filled it, since plan records keep pointers into
// it.
struct PlainCharacter
{
    int32_t entryId;
    int32_t characterId;
    std::vector<PlainLook> looks;
};
struct PlainSpot
{
    float x;
    int32_t entryId;
    int32_t slotKey;
};
// One record per character, reused by each run of Plain. The character pointer serves as its
// identity when a planned visitor is looked up.
struct PlainVisitor
{
    const PlainCharacter* character;
    float x;
    std::string key;
};
// Both pointers are borrowed from m_PlainCharacters, so a plan stays valid only while that vector
// and its looks keep their storage.
struct PlainPlanned
{
    const PlainCharacter* character;
    float x;
    const PlainLook* look;
};

// Used outside a test runner: main calls Start, then the benchmarks call Spawn and Plain, then
// main calls Stop. The engine objects and the plain records are built side by side in Start, so a
// change to one set has to be made to the other or the pair no longer measures the same work.
class SpawnBench : public Game::Map::MapSceneTest
{
public:
    // The fixture's test body has to be defined for the class to be instantiated. It stays empty
    // because the work is driven through Start and Stop.
    void TestBody() override {}
    void Start()
    {
        m_MoreImages.push_back("Game.Missions.dll");
        SetUp();
        RegisterScriptableObjectInternalCalls();
        // A fixed seed makes draws from the engine's generator repeat from one program run to the
        // next. The plain loop draws from its own m_State instead.
        NuvroEngine::Random::InitState(17);
        MakeContext();
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<CharacterCatalog>();
        for (int c = 0; c < kCharacters; ++c)
        {
            Ref<CharacterEntry> entry = ScriptRuntime::New<CharacterEntry>();
            // Entry ids run 1 to 6 and character ids 10 to 15. The spots refer to the entry id,
            // while the repeat rule in Plain tests the character id.
            entry->entryId = c + 1;
            entry->characterId = c + 10;
            entry->objectName = System::String::New("Visitor" + std::to_string(c));
            PlainCharacter plain{c + 1, c + 10, {}};
            for (const bool priority : {true, false})
            {
                Ref<VisitorAppearance> look = ScriptRuntime::New<VisitorAppearance>();
                look->appearanceKey = System::String::New(priority ? "Priority" : "Plain");
                look->trigger = ScriptRuntime::New<VisitorTrigger>();
                look->trigger->priority = priority;
                // The priority look asks for a mission entry the player lacks.
                look->trigger->requiredEntryId = priority ? 900 : -1;
                entry->appearances->Add(look);
                plain.looks.push_back({0, priority, priority ? 900 : -1, priority ? "Priority" : "Plain", ""});
            }
            m_Catalog->entries->Add(entry);
            m_PlainCharacters.push_back(std::move(plain));
        }
        Ref<NuvroEngine::GameObject> object = Make("Spawner");
        // The object stays inactive until the catalogue, the parent and all spots are assigned, so
        // the spawner is not activated half configured.
        object->SetActive(false);
        m_Spawner = object->AddComponent<VisitorSpawner>();
        m_Spawner->catalog = m_Catalog;
        m_Spawner->visitorParent = Make("Visitors")->transform();
        for (int s = 0; s < kSpots; ++s)
        {
            Ref<VisitorSpot> spot = Make("Spot " + std::to_string(s))->AddComponent<VisitorSpot>();
            spot->transform()->set_position({static_cast<float>(s), 0.0f, 0.0f});
            Ref<VisitorSlot> slot = ScriptRuntime::New<VisitorSlot>();
            // Characters are dealt out in turn: spot 0 gets entry 1, spot 5 entry 6, spot 6 entry
            // 1 again. With 40 spots, entries 1 to 4 have seven spots each and entries 5 and 6
            // have six.
            slot->entryId = s % kCharacters + 1;
            spot->slots->Add(slot);
            m_Spawner->spots->Add(spot);
            m_PlainSpots.push_back({static_cast<float>(s), s % kCharacters + 1, 0});
        }
        object->SetActive(true);
        m_Loop.Frame(1.0 / 30.0);
        m_Loop.Frame(1.0 / 30.0);
        // This spawn happens before timing, so the timed calls meet visitors that already stand.
        m_Spawner->Spawn();
        // Taking addresses is sound only here, after the last push_back to m_PlainCharacters;
        // growing that vector later would leave these pointers dangling. The start position -1
        // matches no spot, as spots begin at 0.
        for (const PlainCharacter& character : m_PlainCharacters)
            m_PlainVisitors.push_back({&character, -1.0f, ""});
    }
    // The spawner reference and the catalogue are let go before TearDown ends the fixture they
    // were made under.
    void Stop()
    {
        m_Spawner = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Catalog.Get());
        m_Catalog = nullptr;
        TearDown();
    }
    void Spawn() { m_Spawner->Spawn(); }
    int Visitors() const { return m_Spawner->registry->entries->Count(); }

    // The same plan and placement over plain records.
    int Plain()
    {
        // Starts empty on each call, so the one-place rule holds within a single plan and not
        // across runs.
        std::vector<const PlainCharacter*> chosen;
        m_Plan.clear();
        for (const PlainSpot& spot : m_PlainSpots)
        {
            const PlainCharacter* character = nullptr;
            for (const PlainCharacter& candidate : m_PlainCharacters)
                if (candidate.entryId == spot.entryId)
                {
                    character = &candidate;
                    break;
                }
            if (character == nullptr)
                continue;
            const PlainLook* choice = nullptr;
            // A character already chosen is refused unless its id is 5. The ids here are 10 to 15,
            // so the exception never applies and spots 6 to 39 get no visitor.
            auto mayPick = [&] {
                for (const PlainCharacter* taken : chosen)
                    if (taken == character)
                        return character->characterId == 5;
                return true;
            };
            // The first look taken blocks later ones for the same character, because mayPick then
            // finds it in chosen. Both passes ignore the result and go on through the remaining
            // looks.
            auto take = [&](const PlainLook& look) {
                if (!mayPick())
                    return false;
                chosen.push_back(character);
                choice = &look;
                return true;
            };
            // The priority look passes the first tests with its required id 900, but HasEntry
            // answers false, so this pass walks the looks without taking one.
            for (const PlainLook& look : character->looks)
                if (look.slotKey == spot.slotKey && look.priority && look.requiredEntryId >= 0 && HasEntry(look.requiredEntryId))
                    take(look);
            m_Shuffled.assign(character->looks.begin(), character->looks.end());
            // Each position swaps with a random one from itself to the end. For two looks, k = 0
            // picks index 0 or 1, and k = 1 can only pick itself but still uses up a draw.
            for (size_t k = 0; k < m_Shuffled.size(); ++k)
                std::swap(m_Shuffled[k], m_Shuffled[k + Next() % (m_Shuffled.size() - k)]);
            for (const PlainLook& look : m_Shuffled)
                if (look.slotKey == spot.slotKey && !look.priority && look.requiredEntryId == -1)
                    take(look);
            if (choice != nullptr)
            {
                // The shuffled copy is rewritten per spot: keep the look of the character.
                for (const PlainLook& own : character->looks)
                    if (own.key == choice->key)
                        m_Plan.push_back({character, spot.x, &own});
            }
        }
        for (const PlainPlanned& planned : m_Plan)
            for (PlainVisitor& visitor : m_PlainVisitors)
                if (visitor.character == planned.character)
                {
                    if (visitor.key != planned.look->replaceKey)
                    {
                        visitor.x = planned.x;
                        visitor.key = planned.look->key;
                    }
                    break;
                }
        // With this data the plan holds six records, one per character, all from the first six
        // spots.
        return static_cast<int>(m_Plan.size());
    }

private:
    static bool HasEntry(int32_t) { return false; }
    // A xorshift step. The state must never be zero, since zero would map to itself forever; the
    // start value 17 avoids that.
    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }

    Ref<CharacterCatalog> m_Catalog;
    Ref<VisitorSpawner> m_Spawner;
    std::vector<PlainCharacter> m_PlainCharacters;
    std::vector<PlainSpot> m_PlainSpots;
    std::vector<PlainVisitor> m_PlainVisitors;
    std::vector<PlainPlanned> m_Plan;
    std::vector<PlainLook> m_Shuffled;
    uint32_t m_State = 17;
};

SpawnBench* s_Bench = nullptr;

void BM_VisitorSpawn(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Spawn();
    // Items are spots, so one call counts as 40 and the rate compares directly with the plain
    // loop's.
    state.SetItemsProcessed(state.iterations() * kSpots);
}

void BM_PlainSpawnLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->Plain());
    state.SetItemsProcessed(state.iterations() * kSpots);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<SpawnBench>();
    // The benchmark functions receive only the state, so they reach the fixture through this
    // pointer. It has to be set before any of them runs.
    s_Bench = bench.get();
    bench->Start();
    // The two arguments may be evaluated in either order, which is harmless: Visitors reads the
    // spawner's registry and Plain touches only the plain records.
    std::printf("visitors after the first spawn: %d; planned by the plain loop: %d\n", s_Bench->Visitors(), s_Bench->Plain());
    RegisterAlternatingRounds({{"BM_VisitorSpawn", &BM_VisitorSpawn}, {"BM_PlainSpawnLoop", &BM_PlainSpawnLoop}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_VisitorSpawn", "BM_PlainSpawnLoop");
        // Counted after the timed rounds, when earlier spawns have already run. The callback still
        // uses the fixture, so Stop has to come after RunBenchmarks returns.
        std::printf("allocations per spawn once warm: %.2f; visitors after the runs: %d\n", AllocationsPerCall([] { s_Bench->Spawn(); }), s_Bench->Visitors());
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
