#pragma once
// Test support: variant card panels that install themselves for their lifetime and record
// each show as "<figure id> <item id>" ("none" for an emptied panel).

#include <string>
#include <vector>

#include "Game/Missions/Rewards/VariantCardPanels.h"

namespace Game::Missions
{
class TestVariantCardPanels final : public VariantCardPanels
{
public:
    TestVariantCardPanels() { Install(this); }
    ~TestVariantCardPanels() override
    {
        if (Current() == this)
            Install(nullptr);
    }
    TestVariantCardPanels(const TestVariantCardPanels&) = delete;
    TestVariantCardPanels& operator=(const TestVariantCardPanels&) = delete;

    void Show(const ScriptRuntime::Ref<NuvroEngine::GameObject>&, const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition,
              const ScriptRuntime::Ref<Game::Figures::FigureUnlockable>& variant) override
    {
        if (definition.Get() == nullptr || variant.Get() == nullptr)
            shown.push_back("none");
        else
            shown.push_back(std::to_string(definition->Id) + " " + std::to_string(variant->Id));
    }

    std::vector<std::string> shown;
};
} // namespace Game::Missions
