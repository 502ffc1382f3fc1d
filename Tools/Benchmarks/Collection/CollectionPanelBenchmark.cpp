// The collection panel beside its anchor in the same run:
//   the panel's refresh of its first tab over 1,000 owned figures of 100 definitions
//   (a new list of the owned figures sorted by the definitions' sort order, handed to the
//   figure list grouped, which compares it with the shown one, groups the copies into
//   stacks and binds the visible page of twelve cards, twice: once for the list and once
//   for the refresh of the visible cards; the reveals it starts are stopped again)
//       vs copying the same 1,000 records, sorting them by the same order and grouping them
//          into one entry per definition with its number of copies
// The panel lives on the real player loop of the widget tests' fixture, started once.
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/FigureCollectionPanel.h"

namespace
{
using Game::Collection::DragSlotController;
using Game::Collection::FigureCard;
using Game::Collection::FigureCollectionPanel;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

constexpr int kFigures = 1000;
constexpr int kDefinitions = 100;
constexpr int kCards = 12;

struct Group
{
    const FigureDefinition* definition;
    int copies;
};

// The widget tests' fixture, started and stopped by hand.
class PanelBench : public Game::Collection::CollectionWidgetTest
{
public:
    void TestBody() override {}
    void Start()
    {
        AddText(FigureCard::kLevelPrefixKey, "Lv");
        SetUp();
    }
    void Stop()
    {
        m_Records.clear();
        m_List = nullptr;
        TearDown();
    }

    void MakePanel()
    {
        std::vector<Ref<FigureDefinition>> definitions;
        for (int d = 0; d < kDefinitions; ++d)
        {
            Ref<FigureDefinition> definition = m_Figures.Definition(d, d % 8);
            // Sort orders that the owned order does not follow.
            definition->CollectionNumber = (d * 37) % kDefinitions;
            definitions.push_back(definition);
        }
        Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
        for (int i = 0; i < kFigures; ++i)
        {
            Ref<FigureInstance> figure = m_Figures.Owned(definitions[static_cast<size_t>((i * 7) % kDefinitions)], i + 1);
            data->CollectionB()->Add(figure);
            m_Records.push_back(figure);
        }

        m_Panel = &AddInactiveWidget<FigureCollectionPanel>("panel");
        Ref<NuvroEngine::GameObject> listObject = MakeObject("figure list");
        listObject->SetActive(false);
        listObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_List = listObject->AddComponent<DragSlotController>();
        m_List->Rows = 1;
        m_List->Columns = kCards;
        m_List->ContentRoot = listObject->transform();
        m_List->PageToggleGroup = MakeObject("page dots")->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        Ref<NuvroEngine::GameObject> page = MakeObject("page");
        page->SetActive(false);
        m_List->PagePrefab = page->AddComponent<Game::Collection::CardPage>();
        Ref<FigureCard> prefab = MakeCard();
        prefab->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        prefab->gameObject()->SetActive(false);
        m_List->CardPrefab = prefab;
        listObject->SetActive(true);
        m_Panel->m_FigureList = m_List;
        Ref<NuvroEngine::GameObject> tabs = MakeObject("tabs");
        m_Tabs = tabs->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        m_Tabs->m_Toggles = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::ToggleButtonComponent>>(5);
        for (int32_t i = 0; i < 5; ++i)
            (*m_Tabs->m_Toggles)[i] = MakeObject("tab")->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
        m_Tabs->Select(0);
        m_Panel->m_Tabs = m_Tabs;
        Activate();
        m_Panel->SetPlayerData(data);
        m_Loop.Frame(1.0 / 60.0);
    }
    Ref<FigureCard> MakeCard()
    {
        Ref<NuvroEngine::GameObject> object = MakeObject("card");
        object->SetActive(false);
        Ref<FigureCard> card = object->AddComponent<FigureCard>();
        card->m_PictureComponent = MakeObject("picture")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        card->m_PictureComponent->Sprite().SetSprite(&m_Sprites, 0);
        card->m_EquippedIconComponent = MakeObject("equipped")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        card->m_EquippedIconComponent->Sprite().SetSprite(&m_Sprites, 0);
        card->m_XpBarComponent = MakeObject("xp")->AddComponent<Sprite2DToolkit::BarComponent>();
        card->m_LevelTextComponent = MakeObject("level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        card->m_CountTextComponent = MakeObject("count")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        for (FigureCard::GameObjectRef* part : {&card->m_TeamMark, &card->m_XpBarBackground, &card->m_XpBarObject, &card->m_LevelTextObject, &card->m_Overlay,
                                                &card->m_FavouriteStar, &card->m_EquippedIconObject, &card->m_EquippedIconFrame, &card->m_NewBadge, &card->m_CountBadge})
            *part = MakeObject("part");
        card->m_BarLength = 40.0f;
        object->SetActive(true);
        return card;
    }
    void Refresh()
    {
        m_Panel->Refresh(m_Tabs, false);
        // The reveals the refresh starts on the visible cards would wait for frames that
        // never come here: they are stopped, so that they do not pile up.
        m_Panel->StopAllCoroutines();
    }
    void SortAndGroup()
    {
        std::vector<const FigureInstance*> sorted;
        sorted.reserve(m_Records.size());
        for (const Ref<FigureInstance>& figure : m_Records)
            sorted.push_back(figure.Get());
        std::sort(sorted.begin(), sorted.end(),
                  [](const FigureInstance* a, const FigureInstance* b) { return a->Definition->CollectionNumber < b->Definition->CollectionNumber; });
        m_Groups.clear();
        m_GroupAt.clear();
        for (const FigureInstance* figure : sorted)
        {
            const auto [at, added] = m_GroupAt.try_emplace(figure->Definition.Get(), m_Groups.size());
            if (added)
                m_Groups.push_back(Group{figure->Definition.Get(), 1});
            else
                ++m_Groups[at->second].copies;
        }
        benchmark::DoNotOptimize(m_Groups.data());
    }

private:
    FigureCollectionPanel* m_Panel = nullptr;
    Ref<DragSlotController> m_List;
    Ref<Sprite2DToolkit::ToggleGroupComponent> m_Tabs;
    std::vector<Ref<FigureInstance>> m_Records;
    std::vector<Group> m_Groups;
    std::unordered_map<const FigureDefinition*, size_t> m_GroupAt;
};

PanelBench* s_Bench = nullptr;

void BM_PanelRefresh(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Refresh();
    state.SetItemsProcessed(state.iterations() * kFigures);
}

void BM_SortAndGroup(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->SortAndGroup();
    state.SetItemsProcessed(state.iterations() * kFigures);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<PanelBench>();
    s_Bench = bench.get();
    bench->Start();
    bench->MakePanel();
    RegisterAlternatingRounds({{"BM_PanelRefresh", &BM_PanelRefresh}, {"BM_SortAndGroup", &BM_SortAndGroup}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PanelRefresh", "BM_SortAndGroup");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
