/*
 * Draws entries at random in proportion to their weights and stacks a quad in the chosen entry's
 * column for each draw. Start makes the list of quads and spawns the first batch. Update watches
 * resetRequested, and Reset destroys that batch and spawns another. The counts are kept in the
 * entries themselves, so they carry over from one draw to the next.
 */
#include "Game/Platform/WeightedSpawnTest.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Platform
{
void WeightedSpawnTest::Start()
{
    // Spawn adds to this list and Reset walks it without a null check, so it has to exist before
    // either runs.
    spawned = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>>();
    Spawn();
}

void WeightedSpawnTest::Update()
{
    if (resetRequested)
        Reset();
}

void WeightedSpawnTest::Spawn()
{
    if (entries == nullptr)
        return;
    int32_t total = 0;
    for (int32_t i = 0; i < entries->Count(); ++i)
        total += (*entries)[i]->weight;
    // Covers an empty list and weights that add up to nothing, where there is no range to draw
    // from.
    if (total <= 0)
        return;
    for (int32_t draw = 0; draw < kDraws; ++draw)
    {
        int32_t value = NuvroEngine::Random::Range(0, total);
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            WeightedSpawnEntry* entry = (*entries)[i].Get();
            // Each entry owns a stretch of the range as long as its weight. With weights 3 and 1
            // the total is 4: values 0 to 2 pick the first entry, while 3 is reduced by 3 to 0,
            // which is below 1 and picks the second.
            if (value >= entry->weight)
            {
                value -= entry->weight;
                continue;
            }
            ScriptRuntime::Ref<NuvroEngine::GameObject> quad = NuvroEngine::GameObject::CreatePrimitive(NuvroEngine::PrimitiveType::Quad);
            // The height uses the count before it is raised, so a column's first quad lies at 0
            // and the next one kStackStep higher.
            quad->transform()->set_position({static_cast<float>(entry->column), static_cast<float>(entry->placedCount) * kStackStep, 0.0f});
            quad->transform()->set_localScale({kQuadScale, kQuadScale, kQuadScale});
            spawned->Add(quad);
            ++entry->placedCount;
            // Reset does not clear labelCount, so the label shows the total over all batches,
            // while placedCount only measures the present stack.
            ++entry->labelCount;
            if (entry->label != nullptr)
                entry->label->Text().SetText(std::to_string(entry->labelCount));
            // One draw places one quad; without the break the following entries would be tested
            // with the same value.
            break;
        }
    }
}

void WeightedSpawnTest::Reset()
{
    // Cleared first, so one request causes one reset and not one in every frame.
    resetRequested = false;
    for (int32_t i = 0; i < spawned->Count(); ++i)
        NuvroEngine::Object::Destroy((*spawned)[i].Get());
    // The stacks start again from the bottom, since their quads have just been handed to Destroy.
    if (entries != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
            (*entries)[i]->placedCount = 0;
    spawned->Clear();
    Spawn();
}
} // namespace Game::Platform

// An entry is a plain script object without Start or Update of its own; WeightedSpawnTest does all
// the work on it.
NUVRO_SCRIPT_CLASS(Game::Platform::WeightedSpawnEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Platform", "WeightedSpawnEntry")
{
    using Game::Platform::WeightedSpawnEntry;
    c.Field("column", &WeightedSpawnEntry::column);
    c.Field("label", &WeightedSpawnEntry::label);
    c.Field("placedCount", &WeightedSpawnEntry::placedCount);
    c.Field("labelCount", &WeightedSpawnEntry::labelCount);
    c.Field("weight", &WeightedSpawnEntry::weight);
    c.Method("get_PlacedCount", &WeightedSpawnEntry::get_PlacedCount);
    c.Method("set_PlacedCount", &WeightedSpawnEntry::set_PlacedCount);
    c.Method("get_LabelCount", &WeightedSpawnEntry::get_LabelCount);
    c.Method("set_LabelCount", &WeightedSpawnEntry::set_LabelCount);
}

NUVRO_SCRIPT_CLASS(Game::Platform::WeightedSpawnTest, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "WeightedSpawnTest")
{
    using Game::Platform::WeightedSpawnTest;
    c.Field("entries", &WeightedSpawnTest::entries);
    c.Field("spawned", &WeightedSpawnTest::spawned);
    c.Field("resetRequested", &WeightedSpawnTest::resetRequested);
    c.Method("Start", &WeightedSpawnTest::Start);
    c.Method("Update", &WeightedSpawnTest::Update);
    c.Method("Spawn", &WeightedSpawnTest::Spawn);
    c.Method("Reset", &WeightedSpawnTest::Reset);
}
