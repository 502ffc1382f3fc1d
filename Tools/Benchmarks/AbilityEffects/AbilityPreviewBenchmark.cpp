// The slots' effect previews and a multi-hit use beside their anchors in one run:
//   eight preview refreshes of a team damage ability on three opponents (the targets
//   walked round the opposing team, both amounts from the battle's formulas, the colour
//   and layout of five labels, the shares written as text)
//       vs the same walk, amounts and share arithmetic over plain arrays, no labels (a
//          floor)
//       vs that plain arithmetic with the labels' reads a refresh that changes nothing
//          must make through the script API: each label's colour, its object's active
//          flag, a shown label's local position and a number label's text compared
//   one use of a four-hit ability by the multi-hit behaviour (made by name, set up, its
//   coroutine run, four hit events, finished), counting the engine's allocations per use
//       vs the same total, split and four hits' health arithmetic written inline
// Both run on the ability behaviours' test battle (the real player loop), started once.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/MultiHitBehaviours.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int kRefreshes = 8;

class PreviewBench : public AbilityBehaviourTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildAbilityBattle(1, 3);
        m_UserAnimator = GiveAnimator(m_Battle->m_FirstFigure, {"Strike"});
        m_TeamHit = Ability(0, 30, 2, 1);
        m_MultiHit = Ability(0, 10, 1, 1);
        m_MultiHit->m_SecondMinimum = 4;
        m_MultiHit->m_AnimationState = Text("Strike");
        GameObjectRef panel = Made("preview");
        panel->SetActive(false);
        m_Preview = panel->AddComponent<Game::Abilities::AbilityEffectPreview>();
        Ref<RichText::RichTextBase>* labels[] = {&m_Preview->ValueLabel1, &m_Preview->ValueLabel2, &m_Preview->ValueLabel3, &m_Preview->Separator1,
                                                 &m_Preview->Separator2};
        for (Ref<RichText::RichTextBase>* label : labels)
            *label = Made("label", panel)->AddComponent<RichText::RecordingRichText>();
        panel->SetActive(true);
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        // The harness's graphics fakes answer the camera calls without writing each one
        // down as text, which the engine's own calls never do.
        m_Graphics->SetRecording(false);
        // The harness's resource table likewise answers every load without keeping its path.
        Game::Core::TestResourceTable::SetRecording(false);
        // The animator fakes likewise: they still answer every call, without its text.
        m_Animators->Fakes().SetRecording(false);
        for (Ref<RichText::RichTextBase>* label : labels)
            m_Labels.push_back({*label, (*label)->gameObject(), (*label)->transform()});
        // The user and the battle as the preview takes them, held once as a slot holds its
        // record, so that a refresh does not count a converted copy of each at the call.
        m_User = First();
        m_BattleObject = m_Battle;
    }
    void Stop()
    {
        m_Preview = nullptr;
        m_UserAnimator = nullptr;
        m_Labels.clear();
        m_User = nullptr;
        m_BattleObject = nullptr;
        TearDown();
    }
    void Refresh() { m_Preview->Show(m_TeamHit, m_User, m_BattleObject, 0.0f); }
    void MultiHitUse()
    {
        Ref<Game::AbilityEffects::AbilityBehaviour> use = Game::AbilityEffects::AbilityBehaviourRegistry::Create("MultiHitBehaviour");
        use->Setup(m_MultiHit, m_Battle->m_FirstFigure, m_Battle->m_SecondFigure, m_Battle->m_FirstTeam, m_Battle->m_SecondTeam, 0.0f);
        ScriptRuntime::IEnumerator run = use->Run();
        while (run->MoveNext())
        {
        }
        for (const Ref<NuvroEngine::AnimationEvent>& event : m_Events)
            use->OnAnimationEvent(event);
        use->Finish();
        Second()->CurrentHealth = kMaxHealth;
        m_Records->m_Log.clear();
        // Nothing reads the graphics fakes' calls here; kept, they would grow the heap.
        m_Graphics->ClearCalls();
        m_Animators->Of(m_UserAnimator.Get()).plays.clear();
    }
    void MakeEvents()
    {
        for (const char* word : {"MinorHit", "MinorHit", "MinorHit", "Hit"})
            m_Events.push_back(Event(word));
    }
    using AbilityBehaviourTest::First;
    using AbilityBehaviourTest::Second;

    Ref<AbilityDefinition> m_TeamHit;
    Ref<AbilityDefinition> m_MultiHit;
    Ref<NuvroEngine::Animator> m_UserAnimator;
    Ref<Game::Abilities::AbilityEffectPreview> m_Preview;
    Ref<ScriptRuntime::Object> m_User;
    Ref<ScriptRuntime::Object> m_BattleObject;
    std::vector<Ref<NuvroEngine::AnimationEvent>> m_Events;
    struct PlainLabel
    {
        Ref<RichText::RichTextBase> label;
        Ref<NuvroEngine::GameObject> object;
        Ref<NuvroEngine::Transform> transform;
    };
    // The preview's five labels (three numbers, two separators), their objects and
    // transforms found once, as the preview keeps them.
    std::vector<PlainLabel> m_Labels;
};

PreviewBench* s_Bench = nullptr;

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

void BM_PreviewRefreshes(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
            s_Bench->Refresh();
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}

// The same work over plain arrays: the living opponents round the team from the active
// one, the amount with and without the modifiers, the colour's comparison and the shares
// with the remainder on the first, written as text.
void BM_BareShareArithmetic(benchmark::State& state)
{
    int32_t health[3];
    for (int32_t i = 0; i < 3; ++i)
        health[i] = s_Bench->Second(i)->Health();
    const Ref<Game::Figures::FigureStats> user = s_Bench->First();
    std::string texts[3];
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
        {
            int32_t reached = 0;
            for (int32_t step = 0; step < 3; ++step)
                reached += health[step % 3] > 0 ? 1 : 0;
            const int32_t current = Game::Abilities::BattleFormulas::Damage(s_Bench->m_TeamHit, user, 0, true, true, true, false, false, 1);
            const int32_t plain = Game::Abilities::BattleFormulas::Damage(s_Bench->m_TeamHit, user, 0, true, false, false, false, false, 1);
            benchmark::DoNotOptimize(current < plain);
            const int32_t share = current / reached;
            for (int32_t t = 0; t < reached; ++t)
                texts[t] = std::to_string(t == 0 ? share + current % reached : share);
            benchmark::DoNotOptimize(texts[0].data());
        }
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}

// The plain arithmetic with the label reads of a refresh that finds nothing to change, on
// the preview's own labels after it has shown this ability: the colour compared, the
// active flag read, the position read and compared, and a number label's text compared
// with the share's text in place.
void BM_PlainLabelRefreshes(benchmark::State& state)
{
    s_Bench->Refresh();
    int32_t health[3];
    for (int32_t i = 0; i < 3; ++i)
        health[i] = s_Bench->Second(i)->Health();
    const Ref<Game::Figures::FigureStats> user = s_Bench->First();
    const std::vector<PreviewBench::PlainLabel>& labels = s_Bench->m_Labels;
    const float placed[5] = {0.0f, -16.0f, 16.0f, -8.8f, 8.8f};
    std::string texts[3];
    int32_t differences = 0;
    for (auto _ : state)
        for (int i = 0; i < kRefreshes; ++i)
        {
            int32_t reached = 0;
            for (int32_t step = 0; step < 3; ++step)
                reached += health[step % 3] > 0 ? 1 : 0;
            const int32_t current = Game::Abilities::BattleFormulas::Damage(s_Bench->m_TeamHit, user, 0, true, true, true, false, false, 1);
            const int32_t plain = Game::Abilities::BattleFormulas::Damage(s_Bench->m_TeamHit, user, 0, true, false, false, false, false, 1);
            const NuvroEngine::Color colour = current < plain ? Game::Abilities::AbilityEffectPreview::kLoweredColour
                                                              : (plain < current ? Game::Abilities::AbilityEffectPreview::kRaisedColour
                                                                                 : Game::Abilities::AbilityEffectPreview::kNeutralColour);
            const int32_t share = current / reached;
            for (int32_t t = 0; t < reached; ++t)
                texts[t] = std::to_string(t == 0 ? share + current % reached : share);
            for (size_t l = 0; l < labels.size(); ++l)
            {
                const PreviewBench::PlainLabel& shown = labels[l];
                const NuvroEngine::Color now = shown.label->color();
                differences += now.r != colour.r || now.g != colour.g || now.b != colour.b || now.a != colour.a ? 1 : 0;
                differences += shown.object->activeSelf() ? 0 : 1;
                const NuvroEngine::Vector3 at = shown.transform->localPosition();
                differences += at.x != placed[l] || at.y != 0.0f || at.z != -2.0f ? 1 : 0;
                if (l < 3)
                {
                    const std::u16string_view chars = shown.label->text()->View();
                    const std::string& text = texts[l];
                    differences += chars.size() == text.size() && std::equal(chars.begin(), chars.end(), text.begin(), [](char16_t a, char b) { return a == char16_t(b); }) ? 0 : 1;
                }
            }
            benchmark::DoNotOptimize(differences);
        }
    if (differences != 0)
        state.SkipWithError("the labels differ from what the preview shows");
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}

void BM_MultiHitUse(benchmark::State& state)
{
    AllocationCountScope allocations;
    for (auto _ : state)
        s_Bench->MultiHitUse();
    const double uses = static_cast<double>(state.iterations());
    state.counters["allocs/use"] = uses > 0 ? static_cast<double>(CountAllocations(allocations)) / uses : 0.0;
    state.SetItemsProcessed(state.iterations());
}

// The use's arithmetic alone: the total, its split into four hits and the health each hit
// takes.
void BM_BareMultiHitArithmetic(benchmark::State& state)
{
    const Ref<Game::Figures::FigureStats> user = s_Bench->First();
    for (auto _ : state)
    {
        const int32_t total = Game::Abilities::BattleFormulas::Damage(s_Bench->m_MultiHit, user, 0, true, true, true, false, false, 1);
        int32_t hits[4];
        const int32_t share = std::max(1, total / 4);
        for (int32_t i = 0; i < 4; ++i)
            hits[i] = share;
        hits[3] = total % 4 + share;
        int32_t health = 60;
        for (int32_t hit : hits)
            health = std::max(0, health - hit);
        benchmark::DoNotOptimize(health);
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<PreviewBench>();
    s_Bench = bench.get();
    bench->Start();
    bench->MakeEvents();
    RegisterAlternatingRounds(
        {{"BM_PreviewRefreshes", &BM_PreviewRefreshes}, {"BM_BareShareArithmetic", &BM_BareShareArithmetic}, {"BM_PlainLabelRefreshes", &BM_PlainLabelRefreshes}}, 3);
    RegisterAlternatingRounds({{"BM_MultiHitUse", &BM_MultiHitUse}, {"BM_BareMultiHitArithmetic", &BM_BareMultiHitArithmetic}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PreviewRefreshes", "BM_BareShareArithmetic");
        reporter.PrintPair("BM_PreviewRefreshes", "BM_PlainLabelRefreshes");
        reporter.PrintPair("BM_MultiHitUse", "BM_BareMultiHitArithmetic");
    });
    bench->m_Events.clear();
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
