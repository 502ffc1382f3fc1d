// A figure's statuses by exact type: a derived kind is no match for its base, ending a
// status ends the first match and refreshes the figure once, ending a missing one does
// nothing and tells no one; the player's typed entries are asked the same way.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Figures/PlayerData.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::DerivedTestStatusEffect;
using Game::Abilities::TestStatusEffect;
using Game::Figures::FigureStats;
using ScriptRuntime::Ref;

class FigureStatusCounter : public ScriptRuntime::Object
{
public:
    void OnChanged() { ++changes; }
    int32_t changes;
};
} // namespace

NUVRO_SCRIPT_CLASS(FigureStatusCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Figures.Tests", "FigureStatusCounter") {}

namespace
{
using FigureStatusesTest = ScriptLoopTest;

TEST_F(FigureStatusesTest, StatusesAreFoundAndEndedByTheirExactType)
{
    Ref<FigureStats> figure = ScriptRuntime::New<FigureStats>(1);
    Ref<FigureStatusCounter> counter = ScriptRuntime::New<FigureStatusCounter>();
    figure->add_Changed(FigureStats::ChangedHandler(counter, &FigureStatusCounter::OnChanged));
    Ref<DerivedTestStatusEffect> derived = ScriptRuntime::New<DerivedTestStatusEffect>();
    Ref<DerivedTestStatusEffect> secondDerived = ScriptRuntime::New<DerivedTestStatusEffect>();
    figure->Statuses->Add(derived);
    figure->Statuses->Add(secondDerived);

    EXPECT_EQ(nullptr, figure->GetStatus<TestStatusEffect>().Get()) << "a derived kind is not its base";
    EXPECT_FALSE(figure->HasStatus<TestStatusEffect>());
    EXPECT_EQ(derived.Get(), figure->GetStatus<DerivedTestStatusEffect>().Get());

    figure->EndStatus<TestStatusEffect>();
    EXPECT_EQ(0, counter->changes) << "nothing to end, no one told";
    EXPECT_FALSE(derived->IsEnded);

    figure->EndStatus<DerivedTestStatusEffect>();
    EXPECT_TRUE(derived->IsEnded);
    EXPECT_FALSE(secondDerived->IsEnded);
    EXPECT_EQ(1, counter->changes);
}

TEST_F(FigureStatusesTest, ThePlayersEntriesAreAskedByExactType)
{
    Ref<Game::Figures::PlayerData> data = ScriptRuntime::New<Game::Figures::PlayerData>();
    EXPECT_FALSE(data->Has<TestStatusEffect>());
    data->m_Entries->Add(ScriptRuntime::New<DerivedTestStatusEffect>());
    EXPECT_FALSE(data->Has<TestStatusEffect>());
    EXPECT_TRUE(data->Has<DerivedTestStatusEffect>());
}
} // namespace
