// The battle's visuals beside their anchors in the same run:
//   200 hits a frame shown through the hit presenter (popups from the pool, placed over the
//   figure through its side camera, filled and shown, then handed back)
//       vs a bare spawn, show and immediate release of the same 200 popups from the pool
//   a figure's named layer weight set on its four animators
//       vs the same four animators' weights set directly by the layer's index
// Both run on the battle visuals' test scene (the real player loop, the fakes' camera and
// animator tables), started once. After the usual table, a summary prints each pair's
// times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"

namespace
{
using Game::Battle::BattleFigure;
using Game::Battle::BattleHitPresenter;
using Game::Battle::DamagePopup;
using Game::Battle::HitResult;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kHitsPerFrame = 200;
// The fakes record every call; their record is emptied this often, outside the timing.
constexpr int kCallsBetweenClears = 256;

class BattleBench : public BattleVisualsTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildVisualBattle();
        m_Battle->m_SplitView->set_Locked(true);
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(MakePopupTemplate(), kHitsPerFrame);
        m_Figure = m_Battle->FirstFigure();
        m_Figure->m_EffectAnchor = Made("effectAnchor", m_Figure->gameObject())->transform();
        m_Presenter = BattleHitPresenter::Instance();
        m_Hit = ScriptRuntime::New<HitResult>(12, 2, true);
        m_Hit->flagA = false;
        m_PopupPath = Text(Game::Battle::VisualTexts::kDamagePopupPath);
        MakeLayeredFigure();
    }
    void Stop()
    {
        m_Layered = nullptr;
        m_Figure = nullptr;
        m_Presenter = nullptr;
        m_Hit = nullptr;
        m_PopupPath = nullptr;
        m_Parts.clear();
        TearDown();
    }

    void ShowHits()
    {
        for (int i = 0; i < kHitsPerFrame; ++i)
            m_Presenter->ShowHit(m_Hit, m_Figure);
        ReleaseShown();
    }
    void SpawnBare()
    {
        for (int i = 0; i < kHitsPerFrame; ++i)
        {
            Ref<DamagePopup> popup = Game::Core::ObjectPool::Spawn<DamagePopup>(m_PopupPath, Vector3{0, 0, 0}, false);
            popup->gameObject()->SetActive(true);
        }
        ReleaseShown();
    }
    void SetNamedWeight()
    {
        m_Weight = m_Weight == 0.0f ? 1.0f : 0.0f;
        m_Layered->SetLayerWeightByName(m_LayerName, m_Weight);
        CountCall();
    }
    void SetWeightsDirectly()
    {
        m_DirectWeight = m_DirectWeight == 0.0f ? 1.0f : 0.0f;
        for (const Ref<NuvroEngine::Animator>& part : m_Parts)
            part->SetLayerWeight(1, m_DirectWeight);
        CountCall();
    }
    void ClearRecordsWhenDue(benchmark::State& state)
    {
        if (m_CallsSinceClear < kCallsBetweenClears)
            return;
        state.PauseTiming();
        m_Animators->Fakes().ClearCalls();
        m_Animators->Of(m_Layered->m_Animator.Get()).weightSets.clear();
        for (const Ref<NuvroEngine::Animator>& part : m_Parts)
            m_Animators->Of(part.Get()).weightSets.clear();
        m_CallsSinceClear = 0;
        state.ResumeTiming();
    }

private:
    void ReleaseShown()
    {
        Ref<ScriptRuntime::Array<Ref<DamagePopup>>> popups = NuvroEngine::Object::FindObjectsOfType<DamagePopup>();
        for (const Ref<DamagePopup>& popup : *popups.Get())
            Game::Core::ObjectPool::Release(popup->gameObject(), true);
    }
    void MakeLayeredFigure()
    {
        GameObjectRef root = Made("layered");
        root->SetActive(false);
        for (const char* name : {"model", "extra", "fourth", "third"})
        {
            Ref<NuvroEngine::Animator> part = Made(name, root)->AddComponent<NuvroEngine::Animator>();
            m_Animators->SetLayers(part.Get(), {"Base", Game::Battle::VisualTexts::kLayerA});
            m_Parts.push_back(part);
        }
        m_Layered = root->AddComponent<BattleFigure>();
        m_Layered->m_Animator = m_Parts[0];
        m_Layered->m_ExtraAnimator = m_Parts[1];
        m_Layered->m_FourthAnimator = m_Parts[2];
        m_Layered->m_ThirdAnimator = m_Parts[3];
        root->SetActive(true);
        m_LayerName = Text(Game::Battle::VisualTexts::kLayerA);
    }
    void CountCall() { ++m_CallsSinceClear; }

    Ref<BattleFigure> m_Figure;
    Ref<BattleFigure> m_Layered;
    Ref<BattleHitPresenter> m_Presenter;
    Ref<HitResult> m_Hit;
    Ref<System::String> m_PopupPath;
    Ref<System::String> m_LayerName;
    std::vector<Ref<NuvroEngine::Animator>> m_Parts;
    float m_Weight = 0.0f;
    float m_DirectWeight = 0.0f;
    int m_CallsSinceClear = 0;
};

BattleBench* s_Bench = nullptr;

void BM_ShowHits(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->ShowHits();
    state.SetItemsProcessed(state.iterations() * kHitsPerFrame);
}

void BM_BarePoolSpawns(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->SpawnBare();
    state.SetItemsProcessed(state.iterations() * kHitsPerFrame);
}

void BM_NamedLayerWeight(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->SetNamedWeight();
        s_Bench->ClearRecordsWhenDue(state);
    }
}

void BM_DirectLayerWeights(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->SetWeightsDirectly();
        s_Bench->ClearRecordsWhenDue(state);
    }
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<BattleBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_ShowHits", &BM_ShowHits}, {"BM_BarePoolSpawns", &BM_BarePoolSpawns}});
    RegisterAlternatingRounds({{"BM_NamedLayerWeight", &BM_NamedLayerWeight}, {"BM_DirectLayerWeights", &BM_DirectLayerWeights}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ShowHits", "BM_BarePoolSpawns");
        reporter.PrintPair("BM_NamedLayerWeight", "BM_DirectLayerWeights");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
