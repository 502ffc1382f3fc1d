#pragma once
// Small records and components other parts of the game use: the text of a map event, the
// reference and flag of a map or story trigger's named event, the five rarity weights of
// the figure factory, the two story chains of mission ids, and the component that
// switches two objects off (bound to an engine-side event in the scene data).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::AbilityEffects
{
class TextEventArgs : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<System::String> text) { Text = std::move(text); }
    const ScriptRuntime::Ref<System::String>& get_Text() const { return Text; }
    void set_Text(ScriptRuntime::Ref<System::String> value) { Text = std::move(value); }

    ScriptRuntime::Ref<System::String> Text;
};

class ObjectFlagEventArgs : public ScriptRuntime::Object
{
public:
    // The flag is 0 or 1.
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> reference, int32_t flag)
    {
        Reference = std::move(reference);
        Flag = flag;
    }

    ScriptRuntime::Ref<ScriptRuntime::Object> Reference;
    int32_t Flag;
};

struct RarityWeights
{
    static constexpr int32_t kRarities = 5;

    RarityWeights() = default;
    RarityWeights(int32_t rarity0, int32_t rarity1, int32_t rarity2, int32_t rarity3, int32_t rarity4)
        : Weight0(rarity0), Weight1(rarity1), Weight2(rarity2), Weight3(rarity3), Weight4(rarity4)
    {
    }
    // The weight of rarity 0 to 4; 0 for any other index.
    int32_t operator[](int32_t rarity) const
    {
        switch (rarity)
        {
        case 0: return Weight0;
        case 1: return Weight1;
        case 2: return Weight2;
        case 3: return Weight3;
        case 4: return Weight4;
        default: return 0;
        }
    }
    int32_t get_Item(int32_t rarity) const { return (*this)[rarity]; }

    int32_t Weight0 = 0;
    int32_t Weight1 = 0;
    int32_t Weight2 = 0;
    int32_t Weight3 = 0;
    int32_t Weight4 = 0;
};

// The story's two chains of mission ids, in story order.
class StoryChainConfig : public NuvroEngine::ScriptableObject
{
public:
    using IdArray = ScriptRuntime::Array<int32_t>;

    static constexpr const char* kResourcePath = "Config/StoryChainConfig";

    const ScriptRuntime::Ref<IdArray>& get_ChainA() const { return ChainA; }
    const ScriptRuntime::Ref<IdArray>& get_ChainB() const { return ChainB; }
    // The id that follows the mission in chain A (first) or B, or -1 when the mission is
    // not in it or is its last.
    int32_t NextAfter(int32_t missionId, bool first) const;

    ScriptRuntime::Ref<IdArray> ChainA;
    ScriptRuntime::Ref<IdArray> ChainB;
};

class PairDeactivator : public NuvroEngine::NovaBehaviour
{
public:
    // Switches off the objects of First and then of Second (a missing one is passed over).
    void Deactivate();

    ScriptRuntime::Ref<NuvroEngine::Component> First;
    ScriptRuntime::Ref<NuvroEngine::Component> Second;
};
} // namespace Game::AbilityEffects
