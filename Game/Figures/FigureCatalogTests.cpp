// The figure catalog: the first figure of an id, the figure of a paint, random picks
// (each figure once, the blind-box pool, nothing drawn from an empty candidate list), the
// collection count, the id counters, and the enabled count taken only while playing.

#include "Game/Figures/FigureCatalog.h"

#include <gtest/gtest.h>

#include <set>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::FigureCatalog;
using Game::Figures::FigureDefinition;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

class FigureCatalogTest : public ScriptLoopTest
{
protected:
    // The internal calls have to be registered before the catalog asset is created, since creating
    // it already goes through them. The random ones are needed by the picks.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Catalog = m_Figures.Asset<FigureCatalog>();
    }
    // The catalog and the definitions are let go before the base class takes the script loop down,
    // so none of them outlives it.
    void TearDown() override
    {
        m_Catalog = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // Returns the same definition that the list holds, so a test can still change its flags after
    // adding it.
    Ref<FigureDefinition> Add(int32_t id)
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(id);
        m_Catalog->Figures->Add(definition);
        return definition;
    }
    // A set drops order and duplicates. Together with the list's count it shows that the picks are
    // distinct: four entries and four ids leave no room for a repeat.
    static std::set<int32_t> Ids(const Ref<FigureCatalog::FigureList>& figures)
    {
        std::set<int32_t> ids;
        for (const Ref<FigureDefinition>& figure : *figures.Get())
            ids.insert(figure->Id);
        return ids;
    }

    TestFigures m_Figures;
    Ref<FigureCatalog> m_Catalog;
};

// Two figures share id 7 and only the second gets the paint. The look-up by id therefore finds the
// first and the look-up by paint the second.
TEST_F(FigureCatalogTest, LookUpsAnswerTheFirstMatchOrNone)
{
    Ref<FigureDefinition> first = Add(7);
    Ref<FigureDefinition> second = Add(7);
    Add(3);
    EXPECT_EQ(first.Get(), m_Catalog->GetFigure(7).Get()) << "the first of two of one id";
    EXPECT_EQ(nullptr, m_Catalog->GetFigure(-1).Get());
    EXPECT_EQ(3, m_Catalog->Count());

    Ref<Game::Figures::FigurePaint> paint = TestFigures::Skin(4, "paint");
    second->Skins->Add(paint);
    EXPECT_EQ(second.Get(), m_Catalog->FindFigureByPaint(paint).Get());
    EXPECT_EQ(nullptr, m_Catalog->FindFigureByPaint(TestFigures::Skin(4, "paint")).Get()) << "the very record, not an equal one";
}

TEST_F(FigureCatalogTest, RandomPicksDrawEachFigureOnceAndOnlyFromTheirCandidates)
{
    // Ids 2 and 4 go into the blind-box pool, 1 and 3 stay out.
    for (int32_t id = 1; id <= 4; ++id)
        Add(id)->InBlindBoxPool = id % 2 == 0;
    NuvroEngine::Random::InitState(11);
    Ref<FigureCatalog::FigureList> all = m_Catalog->PickRandomFigures(10, false);
    EXPECT_EQ(4, all->Count()) << "no more than the catalog holds";
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4}), Ids(all));
    Ref<FigureCatalog::FigureList> pool = m_Catalog->PickRandomFigures(10, true);
    EXPECT_EQ(2, pool->Count());
    EXPECT_EQ((std::set<int32_t>{2, 4}), Ids(pool));
    EXPECT_EQ(1, m_Catalog->PickRandomFigures(1, true)->Count());

    // Seeding again with the same number before each pick makes the two draws repeat. The first
    // pick has to be read before the second seeding, and it is kept as an id for that.
    NuvroEngine::Random::InitState(11);
    const int32_t picked = m_Catalog->PickRandomFigures(2, false)->operator[](0)->Id;
    NuvroEngine::Random::InitState(11);
    EXPECT_EQ(picked, m_Catalog->PickRandomFigures(2, false)->operator[](0)->Id) << "seeded, the same pick";

    // Thirty draws between two candidates, so that both turn up; the seed set just above makes the
    // outcome the same on each run.
    std::set<int32_t> odd;
    for (int i = 0; i < 30; ++i)
        odd.insert(m_Catalog->PickRandomFigure([](const FigureDefinition& figure) { return figure.Id % 2 == 1; })->Id);
    EXPECT_EQ((std::set<int32_t>{1, 3}), odd);

    // The state is copied before two picks that have no candidates. A single draw would advance
    // the generator and show as a difference in one of the four words compared below.
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    EXPECT_EQ(nullptr, m_Catalog->PickRandomFigure([](const FigureDefinition&) { return false; }).Get());
    // Emptying the pool leaves the figures in the catalog, so the next pick fails for want of
    // candidates and not for want of figures.
    for (const Ref<FigureDefinition>& figure : *m_Catalog->Figures.Get())
        figure->InBlindBoxPool = false;
    EXPECT_EQ(0, m_Catalog->PickRandomFigures(3, true)->Count());
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << "no candidate, no draw";
}

// Figure 1 counts from the start. Once ids 2 and 3 are discovered, the exclusive 2 joins it, while
// the disabled 3 still does not, which makes 2.
TEST_F(FigureCatalogTest, TheCollectionCountsExclusiveFiguresOnlyOnceCollectedAndNeverDisabledOnes)
{
    Add(1);
    Ref<FigureDefinition> exclusive = Add(2);
    exclusive->IsExclusive = true;
    Ref<FigureDefinition> disabled = Add(3);
    disabled->IsEnabled = false;
    Ref<Game::Figures::PlayerData> player = ScriptRuntime::New<Game::Figures::PlayerData>();
    EXPECT_EQ(1, m_Catalog->CountCollectible(*player.Get()));
    player->DiscoveredFigureIds->Add(2);
    player->DiscoveredFigureIds->Add(3);
    EXPECT_EQ(2, m_Catalog->CountCollectible(*player.Get()));
}

// The two counters run independently: drawing twice from the first leaves the second at its own
// start.
TEST_F(FigureCatalogTest, TheIdCountersStartAtZeroAndOne)
{
    EXPECT_EQ(-1, m_Catalog->LastIdA);
    EXPECT_EQ(0, m_Catalog->NextIdA());
    EXPECT_EQ(1, m_Catalog->NextIdA());
    EXPECT_EQ(1, m_Catalog->NextIdB());
    EXPECT_EQ(2, m_Catalog->NextIdB());
}

TEST_F(FigureCatalogTest, BeingEnabledCountsTheEnabledFiguresOnlyWhilePlaying)
{
    Add(1);
    Add(2)->IsEnabled = false;
    Add(3);
    bool playing = false;
    ScriptRuntime::FakeInternalCalls fakes;
    // The lambda holds playing by reference, so changing the local variable below switches the
    // answer. The variable is declared before the fakes and thus outlives them.
    fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [&playing] { return playing; }).Static();
    {
        // The inner block ends this capture before the second one starts, so the two phases do not
        // share a log.
        LogCapture log;
        m_Catalog->OnEnable();
        EXPECT_EQ(0, m_Catalog->EnabledCount);
        EXPECT_FALSE(log.Contains(FigureCatalog::kEnabledCountLog));
    }
    playing = true;
    LogCapture log;
    m_Catalog->OnEnable();
    // Figures 1 and 3 are enabled, 2 is not.
    EXPECT_EQ(2, m_Catalog->EnabledCount);
    EXPECT_TRUE(log.Contains(std::string(FigureCatalog::kEnabledCountLog) + "2"));
}
} // namespace
