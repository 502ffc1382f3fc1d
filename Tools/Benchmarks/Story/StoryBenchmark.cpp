// The map story and the dialogue box, each beside its anchor in one run:
//   a refresh storm: one player-data event (the owned figures changed) raised to 150
//   story objects of 8 states each, every state with one figure-count condition (level at
//   least a minimum) over the player's 200 figures; each object tries its states from the
//   last, which holds
//       vs the bare condition walk: all 150 x 8 counts of 200 levels in plain loops
//   150 story objects subscribing to and unsubscribing from the hub, the guide and the
//   player data (fifteen events each)
//       vs a plain vector of 150 x 15 handlers filled and emptied
//   DialogueBox::SetText of 500 characters (the text set, the one layout and the box's
//   sizes)
//       vs the layout alone on the same text
//   10,000 hits through the first battle walkthrough's shield on a figure's damage event
//       vs the same hits through the bare event with a handler that does nothing
// On the script tests' player-loop fixture, started once; no frame runs. Before the timed
// runs the program prints the layouts one SetText makes and how many objects hear the
// storm's event.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Story/Dialogue/DialogueBox.h"
#include "Game/Story/Dialogue/TestLaidOutText.h"
#include "Game/Story/Map/MapStoryObject.h"
#include "Game/Story/Tutorial/BattleWalkthroughLesson.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace StoryBench
{
// A story object that applies nothing, so that the storm measures the choice of state.
class QuietStoryObject : public Game::Story::MapStoryObject
{
public:
    ScriptRuntime::Ref<StateList> GetStates() override { return states; }
    ScriptRuntime::Ref<StateList> states;
};

// The anchor's handler of a figure's damage event: it does nothing with the hit.
class BareHitHandler : public ScriptRuntime::Object
{
public:
    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { benchmark::DoNotOptimize(info.Get()); }
};
} // namespace StoryBench

NUVRO_SCRIPT_CLASS(StoryBench::BareHitHandler, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "StoryBench", "BareHitHandler")
{
    c.Method("OnDamageIncoming", &StoryBench::BareHitHandler::OnDamageIncoming);
}

NUVRO_SCRIPT_CLASS(StoryBench::QuietStoryObject, Game::Story::MapStoryObject, "ScriptLoop.Tests.dll", "StoryBench", "QuietStoryObject")
{
    c.Field("states", &StoryBench::QuietStoryObject::states);
    c.Method("GetStates", &StoryBench::QuietStoryObject::GetStates).Virtual();
}

namespace
{
using Game::Story::FigureCountCondition;
using Game::Story::MapStoryState;
using ScriptRuntime::Ref;

ScriptRuntime::Object* NoResource(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return nullptr;
}

constexpr int kObjects = 150;
constexpr int kStates = 8;
constexpr int kFigures = 200;
constexpr int kEventsPerObject = 15;
constexpr int kTextLength = 500;
constexpr int kHits = 10000;

class StoryBenchLoop : public ScriptLoopTest
{
public:
    StoryBenchLoop()
    {
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Map.dll");
    }
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterQuaternionInternalCalls();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &NoResource);
        m_Host.AddTable("EN", "Common", "<texts/>");
        m_Host.Install();
        Game::Figures::PlayerData::ResetStatics();
        m_Player = Game::Figures::PlayerData::Instance();
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(1);
        for (int i = 0; i < kFigures; ++i)
        {
            m_Player->Figures->Add(m_Figures.Owned(definition, 1000 + i, 1 + i % 3));
            m_Levels.push_back(1 + i % 3);
        }
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("story"));
            holder->SetActive(false);
            Ref<StoryBench::QuietStoryObject> object = holder->AddComponent<StoryBench::QuietStoryObject>();
            object->states = ScriptRuntime::New<Game::Story::MapStoryObject::StateList>();
            for (int s = 0; s < kStates; ++s)
            {
                Ref<MapStoryState> state = ScriptRuntime::New<MapStoryState>();
                state->enabled = true;
                state->useFigureCounts = true;
                state->figureCounts = ScriptRuntime::New<MapStoryState::List<FigureCountCondition>>();
                Ref<FigureCountCondition> condition = ScriptRuntime::New<FigureCountCondition>();
                condition->kind = 2;
                condition->comparison = 3;
                condition->count = 1 + s;
                condition->minimumValue = 1 + s % 3;
                state->figureCounts->Add(condition);
                object->states->Add(state);
                m_Minimums.push_back(condition->minimumValue);
                m_Counts.push_back(condition->count);
            }
            holder->SetActive(true);
            // Initialise subscribes the object and applies its state once.
            object->Initialise();
            m_Objects.push_back(object);
            m_Holders.push_back(holder);
        }

        Ref<NuvroEngine::GameObject> boxHolder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("box"));
        m_Box = boxHolder->AddComponent<Game::Story::DialogueBox>();
        m_Box->background = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("background"))->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        m_Body = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("body"))->AddComponent<Game::Story::TestLaidOutText>();
        m_Box->body = m_Body;
        m_Holders.push_back(boxHolder);
        m_Text = System::String::New(std::string(kTextLength, 'a'));

        // Two figures at 50 of 100 health, one shielded as the walkthrough shields the
        // player's; a hit of 10 passes the shield untouched, so every hit takes its whole
        // test.
        using Game::Figures::FigureStats;
        for (Ref<FigureStats>* record : {&m_Shielded, &m_Bare})
        {
            *record = ScriptRuntime::New<FigureStats>(1);
            (*(*record)->Stats.Get())[Game::Figures::kStatHealth] = 100;
            (*record)->CurrentHealth = 50;
        }
        m_Filter = ScriptRuntime::New<Game::Story::WalkthroughHitFilter>(m_Shielded, false);
        m_Shielded->add_DamageIncoming(FigureStats::DamageHandler(m_Filter, &Game::Story::WalkthroughHitFilter::OnDamageIncoming));
        m_BareHandler = ScriptRuntime::New<StoryBench::BareHitHandler>();
        m_Bare->add_DamageIncoming(FigureStats::DamageHandler(m_BareHandler, &StoryBench::BareHitHandler::OnDamageIncoming));
        m_Hit = ScriptRuntime::New<Game::Battle::DamageInfo>(10, 0, Game::Battle::DamageInfo::kNoType, Ref<FigureStats>(), m_Shielded);
    }
    void Stop()
    {
        for (const Ref<NuvroEngine::GameObject>& holder : m_Holders)
            NuvroEngine::Object::DestroyImmediate(holder.Get());
        m_Holders.clear();
        m_Objects.clear();
        m_Box = nullptr;
        m_Body = nullptr;
        m_Player = nullptr;
        m_Hit = nullptr;
        m_Filter = nullptr;
        m_BareHandler = nullptr;
        m_Shielded = nullptr;
        m_Bare = nullptr;
        Game::Figures::PlayerData::ResetStatics();
        m_Figures.Clear();
        Game::Core::LocalizationService::SetHost(nullptr);
        TearDown();
    }

    void Storm() { m_Player->m_CollectionChanged.Invoke(); }
    // What the storm's objects decide, in plain loops over the same numbers.
    int BareWalk()
    {
        int chosen = 0;
        for (int o = 0; o < kObjects; ++o)
        {
            int last = -1;
            for (int s = 0; s < kStates; ++s)
            {
                const size_t index = size_t(o * kStates + s);
                int count = 0;
                for (int level : m_Levels)
                    count += level >= m_Minimums[index] ? 1 : 0;
                if (count >= m_Counts[index])
                    last = s;
            }
            chosen += last;
        }
        return chosen;
    }
    void SubscribeAll(bool subscribe)
    {
        for (const Ref<StoryBench::QuietStoryObject>& object : m_Objects)
            subscribe ? object->Subscribe() : object->Unsubscribe();
    }
    void PlainHandlers()
    {
        m_Plain.reserve(size_t(kObjects * kEventsPerObject));
        for (int i = 0; i < kObjects * kEventsPerObject; ++i)
            m_Plain.emplace_back([] {});
        m_Plain.clear();
    }
    void SetText() { m_Box->SetText(m_Text); }
    void LayoutOnly()
    {
        m_Body->set_text(m_Text);
        m_Body->RebuildMeshNow();
    }
    int Layouts() const { return m_Body->layouts; }
    void ShieldedHits()
    {
        for (int i = 0; i < kHits; ++i)
            m_Shielded->m_DamageIncoming.Invoke(m_Hit);
    }
    void BareHits()
    {
        for (int i = 0; i < kHits; ++i)
            m_Bare->m_DamageIncoming.Invoke(m_Hit);
    }
    // What the shield leaves of one hit of the amount on the shielded figure.
    int32_t HitLeft(int32_t amount)
    {
        Ref<Game::Battle::DamageInfo> hit =
            ScriptRuntime::New<Game::Battle::DamageInfo>(amount, 0, Game::Battle::DamageInfo::kNoType, Ref<Game::Figures::FigureStats>(), m_Shielded);
        m_Shielded->m_DamageIncoming.Invoke(hit);
        return hit->Total();
    }
    size_t StormListeners() const { return m_Player->m_CollectionChanged.Count(); }

private:
    Game::Figures::TestSaveSystem m_Saves;
    Game::Core::TestLocalizationHost m_Host;
    Game::Figures::TestFigures m_Figures;
    Ref<Game::Figures::PlayerData> m_Player;
    std::vector<Ref<StoryBench::QuietStoryObject>> m_Objects;
    std::vector<Ref<NuvroEngine::GameObject>> m_Holders;
    std::vector<int> m_Levels;
    std::vector<int> m_Minimums;
    std::vector<int> m_Counts;
    std::vector<std::function<void()>> m_Plain;
    Ref<Game::Story::DialogueBox> m_Box;
    Ref<Game::Story::TestLaidOutText> m_Body;
    Ref<System::String> m_Text;
    Ref<Game::Figures::FigureStats> m_Shielded;
    Ref<Game::Figures::FigureStats> m_Bare;
    Ref<Game::Story::WalkthroughHitFilter> m_Filter;
    Ref<StoryBench::BareHitHandler> m_BareHandler;
    Ref<Game::Battle::DamageInfo> m_Hit;
};

StoryBenchLoop* s_Story = nullptr;

void BM_RefreshStorm(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->Storm();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BareConditionWalk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Story->BareWalk());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_SubscribeCycle(benchmark::State& state)
{
    s_Story->SubscribeAll(false);
    for (auto _ : state)
    {
        s_Story->SubscribeAll(true);
        s_Story->SubscribeAll(false);
    }
    s_Story->SubscribeAll(true);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_PlainHandlerList(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->PlainHandlers();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_SetText(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->SetText();
}

void BM_LayoutOnly(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->LayoutOnly();
}

void BM_ShieldedHits(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->ShieldedHits();
    state.SetItemsProcessed(state.iterations() * kHits);
}

void BM_BareDamageEvent(benchmark::State& state)
{
    for (auto _ : state)
        s_Story->BareHits();
    state.SetItemsProcessed(state.iterations() * kHits);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<StoryBenchLoop>();
    s_Story = loop.get();
    loop->Start();
    const int before = loop->Layouts();
    loop->SetText();
    std::printf("layouts per SetText of %d characters: %d\n", kTextLength, loop->Layouts() - before);
    std::printf("story objects hearing the storm's event: %zu\n", loop->StormListeners());
    std::printf("damage left by the shield of a hit of 10 and of 60 at 50 of 100 health: %d, %d\n", loop->HitLeft(10), loop->HitLeft(60));
    RegisterAlternatingRounds({{"BM_RefreshStorm", &BM_RefreshStorm}, {"BM_BareConditionWalk", &BM_BareConditionWalk}});
    RegisterAlternatingRounds({{"BM_SubscribeCycle", &BM_SubscribeCycle}, {"BM_PlainHandlerList", &BM_PlainHandlerList}});
    RegisterAlternatingRounds({{"BM_SetText", &BM_SetText}, {"BM_LayoutOnly", &BM_LayoutOnly}});
    RegisterAlternatingRounds({{"BM_ShieldedHits", &BM_ShieldedHits}, {"BM_BareDamageEvent", &BM_BareDamageEvent}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_RefreshStorm", "BM_BareConditionWalk");
        reporter.PrintPair("BM_SubscribeCycle", "BM_PlainHandlerList");
        reporter.PrintPair("BM_SetText", "BM_LayoutOnly");
        reporter.PrintPair("BM_ShieldedHits", "BM_BareDamageEvent");
    });
    loop->Stop();
    s_Story = nullptr;
    return status;
}
