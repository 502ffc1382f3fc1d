// The figure card beside its anchor in the same run:
//   binding 200 cards to owned figures (each card to the other of its two figures every
//   time, so that every binding redraws)
//       vs a loop setting the same picture sprite ids, level texts and colours, bar
//          lengths, icon sprites and positions and shown parts of the same 200 cards
//          directly, from values worked out beforehand
// The cards live on the real player loop of the widget tests' fixture, started once.
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/FigureCard.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Collection::FigureCard;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// A test fixture is started by hand and fills 200 cards, each with two figures and, for each
// figure, the finished look that the direct loop writes. Both benchmarks change the same cards and
// flip between the two figures on every call, each with a turn counter of its own. The looks are
// taken once during set-up, so any change to a figure or to the card's layout values has to be
// made before LookOf reads them. main keeps the fixture alive until the benchmarks have ended and
// then stops it.
constexpr int kCards = 200;

// What one binding shows, worked out beforehand for the direct loop.
struct CardLook
{
    int spriteId;
    std::string levelText;
    Sprite2D::Color levelColor;
    float barLength;
    bool favourite;
    bool wornSkin;
    std::string iconName;
    Vector3 iconPosition;
    Vector3 framePosition;
    bool unseen;
};

// The drawing parts are owned here, while the card gets only raw pointers to them. They therefore
// have to live as long as the card uses them.
struct CardParts
{
    std::unique_ptr<Sprite2D::Sprite> picture;
    std::unique_ptr<Sprite2D::Bar> bar;
    std::unique_ptr<Sprite2D::TextMesh> level;
    std::unique_ptr<Sprite2D::Sprite> icon;
    std::unique_ptr<Sprite2D::TextMesh> count;
    // Not owned: the widget is made through the fixture.
    FigureCard* card = nullptr;
    // Entry k of figures and entry k of looks belong together: binding the one should show what
    // writing the other shows.
    Ref<FigureInstance> figures[2];
    CardLook looks[2];
};

// The widget tests' fixture, started and stopped by hand.
class CardBench : public Game::Collection::CollectionWidgetTest
{
public:
    // The test base class declares this as pure virtual, so the fixture could not be created
    // without it.
    void TestBody() override {}
    void Start()
    {
        // The prefix has to match the "Lv " that LookOf writes, or the two sides would set
        // different level texts.
        AddText(FigureCard::kLevelPrefixKey, "Lv");
        SetUp();
    }
    void Stop() { TearDown(); }

    void MakeCards()
    {
        std::vector<Ref<FigureDefinition>> definitions;
        for (int d = 0; d < 8; ++d)
        {
            Ref<FigureDefinition> definition = m_Figures.Definition(d, d);
            definition->Name = System::String::New("Figure" + std::to_string(d));
            // The skin carries the sprite name that LookOf stores as the icon name.
            definition->Skins->Add(Game::Figures::TestFigures::Skin(1, "bolt_gold"));
            definitions.push_back(definition);
        }
        m_Parts.resize(kCards);
        for (int i = 0; i < kCards; ++i)
        {
            CardParts& parts = m_Parts[static_cast<size_t>(i)];
            parts.picture = std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0);
            parts.bar = std::make_unique<Sprite2D::Bar>();
            parts.level = std::make_unique<Sprite2D::TextMesh>();
            parts.icon = std::make_unique<Sprite2D::Sprite>(&m_Sprites, 0);
            parts.count = std::make_unique<Sprite2D::TextMesh>();
            // The card is added inactive so that its parts can all be assigned before Activate is
            // called.
            FigureCard& card = AddInactiveWidget<FigureCard>("card");
            card.m_Picture = parts.picture.get();
            card.m_XpBar = parts.bar.get();
            card.m_LevelText = parts.level.get();
            card.m_EquippedIcon = parts.icon.get();
            card.m_CountText = parts.count.get();
            card.m_TeamMark = MakeObject("team mark");
            card.m_XpBarBackground = MakeObject("xp background");
            card.m_XpBarObject = MakeObject("xp bar");
            card.m_LevelTextObject = MakeObject("level");
            card.m_Overlay = MakeObject("overlay");
            card.m_FavouriteStar = MakeObject("star");
            card.m_EquippedIconObject = MakeObject("equipped icon");
            card.m_EquippedIconFrame = MakeObject("equipped frame");
            card.m_NewBadge = MakeObject("new badge");
            card.m_CountBadge = MakeObject("count badge");
            // LookOf uses the same 40 as the full bar length, so the two must change together.
            card.m_BarLength = 40.0f;
            // Each card's star gets its own x, and LookOf derives the icon and frame positions
            // from it.
            card.m_FavouriteStar->transform()->set_position(Vector3{static_cast<float>(i), 50, 2});
            Activate();
            parts.card = &card;
            for (int k = 0; k < 2; ++k)
            {
                // Levels run from 1 to 3, and the two figures of a card always differ: card 0 gets
                // levels 1 and 2, card 2 gets 3 and 1.
                const int level = 1 + (i + k) % 3;
                // The definitions differ as well, since i and i + 1 never have the same remainder
                // by 8. The number 2 * i + k is unique: card 5 uses 10 and 11.
                Ref<FigureInstance> figure = m_Figures.Owned(definitions[static_cast<size_t>((i + k) % 8)], 2 * i + k, level, 100 * level + 20);
                // Exactly one of a card's two figures is a favourite, so the star changes whenever
                // the card goes from one to the other.
                figure->Favourite = (i + k) % 2 == 0;
                figure->Seen = (i + k) % 3 != 0;
                // Every fourth sum has a paint. Card 3 has one on its second figure only, so its
                // icon appears and disappears, while cards 1 and 2 have none on either.
                figure->PaintId = (i + k) % 4 == 0 ? 1 : 0;
                parts.figures[k] = figure;
                // The look is read last, after the favourite, seen and paint values above have
                // been set.
                parts.looks[k] = LookOf(figure, card.m_FavouriteStar->transform()->position());
            }
        }
    }
    static CardLook LookOf(const Ref<FigureInstance>& figure, Vector3 star)
    {
        CardLook look;
        look.spriteId = figure->Definition->SpriteId();
        look.levelText = "Lv " + std::to_string(figure->ValueA());
        look.levelColor = figure->IsMaxLevel() ? FigureCard::kAccentColor : FigureCard::kWhite;
        // At the highest level the bar is full and the progress is not asked for. Otherwise a
        // progress of 0.2, for example, gives a length of 8.
        look.barLength = figure->IsMaxLevel() ? 40.0f : 40.0f * figure->GetLevelProgress();
        look.favourite = figure->IsFavourite();
        look.wornSkin = figure->ValueB() > 0;
        look.iconName = "bolt_gold";
        // A favourite's star keeps its place and the icon moves 21 below it. Without a star the
        // icon takes that place. For card 3 the icon is at (3, 29, 2) or (3, 50, 2).
        look.iconPosition = look.favourite ? Vector3{star.x, star.y - 21, star.z} : star;
        // The frame shares the icon's x and y but has a z one greater, so the two do not lie at
        // the same depth.
        look.framePosition = Vector3{look.iconPosition.x, look.iconPosition.y, look.iconPosition.z + 1};
        look.unseen = !figure->IsSeen();
        return look;
    }
    void BindCards()
    {
        // The turn flips between 0 and 1, so the first call binds the second figure of every card.
        m_Turn ^= 1;
        for (CardParts& parts : m_Parts)
            parts.card->SetInstance(parts.figures[m_Turn]);
    }
    void WriteDirectly()
    {
        // A separate counter keeps this sequence independent of how many bindings ran before.
        m_DirectTurn ^= 1;
        for (CardParts& parts : m_Parts)
        {
            const CardLook& look = parts.looks[m_DirectTurn];
            FigureCard& card = *parts.card;
            // One card shows one figure here, so the count badge is hidden and the count text is
            // left alone.
            card.m_CountBadge->SetActive(false);
            parts.picture->SetSprite(look.spriteId);
            card.m_LevelTextObject->SetActive(true);
            parts.level->SetText(look.levelText);
            parts.level->SetColor(look.levelColor);
            card.m_XpBarBackground->SetActive(true);
            card.m_XpBarObject->SetActive(true);
            parts.bar->SetLength(look.barLength);
            card.m_FavouriteStar->SetActive(look.favourite);
            card.m_EquippedIconObject->SetActive(look.wornSkin);
            card.m_EquippedIconFrame->SetActive(look.wornSkin);
            // Without a worn skin the icon and frame are hidden, so their sprite and positions
            // need no write.
            if (look.wornSkin)
            {
                parts.icon->SetSprite(look.iconName);
                card.m_EquippedIconObject->transform()->set_position(look.iconPosition);
                card.m_EquippedIconFrame->transform()->set_position(look.framePosition);
            }
            card.m_NewBadge->SetActive(look.unseen);
        }
    }

private:
    std::vector<CardParts> m_Parts;
    int m_Turn = 0;
    int m_DirectTurn = 0;
};

// Benchmark functions receive only the state, so they reach the fixture through this pointer. main
// sets it before any of them runs.
CardBench* s_Bench = nullptr;

void BM_BindFigureCards(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->BindCards();
    // Counting cards instead of calls lets the report give a rate per card. The direct loop counts
    // the same way.
    state.SetItemsProcessed(state.iterations() * kCards);
}

void BM_DirectCardWrites(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->WriteDirectly();
    state.SetItemsProcessed(state.iterations() * kCards);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<CardBench>();
    s_Bench = bench.get();
    bench->Start();
    // The cards need the sprites, figures and objects of the fixture, so it has to be started
    // first.
    bench->MakeCards();
    RegisterAlternatingRounds({{"BM_BindFigureCards", &BM_BindFigureCards}, {"BM_DirectCardWrites", &BM_DirectCardWrites}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_BindFigureCards", "BM_DirectCardWrites");
    });
    // The fixture is torn down while the bench still owns the drawing parts that the cards point
    // to.
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
