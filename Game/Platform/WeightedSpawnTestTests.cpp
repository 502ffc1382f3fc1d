// The weighted-choice test scene on a seeded random state: ten thousand quads shared out by
// weight (none for a weight of 0), stacked in their entries' columns and counted on their
// labels; a reset request clears the stacks and draws again while the labels keep counting.

#include "Game/Platform/WeightedSpawnTest.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Platform::WeightedSpawnEntry;
using Game::Platform::WeightedSpawnTest;
using ScriptRuntime::Ref;

// Holds one scene and the entries that feed it. m_Scene and its entries list must be set before
// AddEntry is called, and the tests read the outcome back through the spawned list, the entries'
// counts and m_PrimitiveTypes.
class WeightedSpawnTestTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<Ref<ScriptRuntime::Object>(int32_t)>("NuvroEngine.GameObject::CreatePrimitive(NuvroEngine.PrimitiveType)", [this](int32_t type) {
            m_PrimitiveTypes.push_back(type);
            return Ref<ScriptRuntime::Object>(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("quad")));
        }).Static();
        // A fixed seed gives the same draws in each run, which lets the test hold the shares to a
        // margin.
        NuvroEngine::Random::InitState(20270104);
    }
    void TearDown() override
    {
        // The fixture lets go of its scene before the game objects are destroyed and the base
        // class takes down the rest.
        m_Scene = nullptr;
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // The two counts are left as New gives them; the test compares them with each other and with
    // the totals.
    Ref<WeightedSpawnEntry> AddEntry(int32_t column, int32_t weight)
    {
        Ref<WeightedSpawnEntry> entry = ScriptRuntime::New<WeightedSpawnEntry>();
        entry->column = column;
        entry->weight = weight;
        entry->label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("label"))->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Scene->entries->Add(entry);
        return entry;
    }
    // The highest quad of a column.
    float TopOf(int32_t column)
    {
        // Stacks start at height 0, so -1 lies below all of them and is what an empty column
        // returns. The exact comparison of x holds because small whole numbers have an exact float
        // form.
        float top = -1;
        for (int32_t i = 0; i < m_Scene->spawned->Count(); ++i)
        {
            const NuvroEngine::Vector3 position = (*m_Scene->spawned)[i]->transform()->position();
            if (position.x == static_cast<float>(column) && position.y > top)
                top = position.y;
        }
        return top;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<int32_t> m_PrimitiveTypes;
    Ref<WeightedSpawnTest> m_Scene;
};

TEST_F(WeightedSpawnTestTest, DrawsAreSharedByWeightAndStackedInTheirColumns)
{
    m_Scene = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("spawn test"))->AddComponent<WeightedSpawnTest>();
    m_Scene->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<WeightedSpawnEntry>>>();
    Ref<WeightedSpawnEntry> light = AddEntry(0, 1);
    Ref<WeightedSpawnEntry> never = AddEntry(1, 0);
    Ref<WeightedSpawnEntry> heavy = AddEntry(2, 3);
    // The entries are in place before this frame because the draws happen within it.
    m_Loop.Frame();

    // Fatal on a mismatch, since the checks below index the first quad.
    ASSERT_EQ(WeightedSpawnTest::kDraws, m_Scene->spawned->Count());
    // Comparing whole vectors checks the number of calls and the type of each at once.
    EXPECT_EQ(std::vector<int32_t>(WeightedSpawnTest::kDraws, static_cast<int32_t>(NuvroEngine::PrimitiveType::Quad)), m_PrimitiveTypes) << "one start";
    EXPECT_EQ(WeightedSpawnTest::kDraws, light->get_PlacedCount() + heavy->get_PlacedCount());
    EXPECT_EQ(0, never->get_PlacedCount());
    // A quarter and three quarters, within a margin no seeded run comes near.
    EXPECT_NEAR(2500, light->get_PlacedCount(), 250);
    for (const Ref<WeightedSpawnEntry>& entry : {light, heavy})
    {
        SCOPED_TRACE(entry->column);
        EXPECT_EQ(entry->get_PlacedCount(), entry->get_LabelCount());
        EXPECT_EQ(std::to_string(entry->get_LabelCount()), entry->label->Text().Text());
        // The first quad lies at 0, so a stack of 2500 has its top at 2499 * 0.2 = 499.8.
        EXPECT_FLOAT_EQ(static_cast<float>(entry->get_PlacedCount() - 1) * WeightedSpawnTest::kStackStep, TopOf(entry->column));
    }
    EXPECT_EQ(-1, TopOf(1)) << "nothing in the column of weight 0";
    const NuvroEngine::Vector3 scale = (*m_Scene->spawned)[0]->transform()->localScale();
    EXPECT_FLOAT_EQ(0.1f, scale.x);
    EXPECT_FLOAT_EQ(0.1f, scale.y);
    EXPECT_FLOAT_EQ(0.1f, scale.z);

    const int32_t firstLabel = light->get_LabelCount();
    // Held across the reset, so that the later comparison with nullptr tells of the destroyed
    // object and not of a changed list.
    const Ref<NuvroEngine::GameObject> oldQuad = (*m_Scene->spawned)[0];
    m_Loop.Frame();
    EXPECT_EQ(static_cast<size_t>(WeightedSpawnTest::kDraws), m_PrimitiveTypes.size()) << "no reset without the request";
    m_Scene->resetRequested = true;
    m_Loop.Frame();
    // The second frame shows that one request is served once: a request left standing would bring
    // the total to 30000 instead of 20000.
    m_Loop.Frame();
    EXPECT_FALSE(m_Scene->resetRequested);
    EXPECT_EQ(static_cast<size_t>(2 * WeightedSpawnTest::kDraws), m_PrimitiveTypes.size());
    EXPECT_TRUE(oldQuad == nullptr) << "the earlier quads are destroyed";
    ASSERT_EQ(WeightedSpawnTest::kDraws, m_Scene->spawned->Count());
    EXPECT_EQ(WeightedSpawnTest::kDraws, light->get_PlacedCount() + heavy->get_PlacedCount()) << "the stacks start again";
    // With 2500 placed at first and 2510 after the reset, the label would stand at 5010 while the
    // placed count reads 2510.
    EXPECT_EQ(firstLabel + light->get_PlacedCount(), light->get_LabelCount()) << "the labels keep counting";
}
} // namespace
