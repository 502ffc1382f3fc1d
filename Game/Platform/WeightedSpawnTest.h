#pragma once
// A test scene of weighted random choice: ten thousand draws over the entries' weights, each
// stacking a small quad in its entry's column and counting it on the entry's label. A reset
// request clears the stacks and draws again.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class WeightedSpawnEntry : public ScriptRuntime::Object
{
public:
    int32_t get_PlacedCount() const { return placedCount; }
    void set_PlacedCount(int32_t value) { placedCount = value; }
    int32_t get_LabelCount() const { return labelCount; }
    void set_LabelCount(int32_t value) { labelCount = value; }

    int32_t column;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> label;
    int32_t placedCount;
    int32_t labelCount;
    int32_t weight;
};

class WeightedSpawnTest : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kDraws = 10000;
    static constexpr float kStackStep = 0.2f;
    static constexpr float kQuadScale = 0.1f;

    void Start();
    void Update();
    void Spawn();
    void Reset();

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<WeightedSpawnEntry>>> entries;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> spawned;
    bool resetRequested;
};
} // namespace Game::Platform
