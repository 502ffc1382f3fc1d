#pragma once
// Test support: shop services that install themselves for their lifetime and answer from
// what the test sets: the shop list, the figures (id, level) that advance an open mission
// objective, the wishes of boxes by the box's object name, the district and the map's
// scene; the offers to
// the mission pop-up, the dialogues started and every mission question asked are recorded
// in order.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Items/ItemDefinition.h"

namespace Game::Figures::Shop
{
// A shop tutorial at a step of the test's choice, counting the payments and continues it
// is told of.
class TestShopTutorial final : public ShopTutorialLink
{
public:
    std::string CurrentStepName() const override { return stepName; }
    int32_t CurrentStep() const override { return step; }
    bool HidesInfoPanel() const override { return hidesInfoPanel; }
    void OnPaid() override { ++payments; }
    // Takes the continue control over at the reveal's step, moving to the next.
    bool OnRevealContinue() override
    {
        ++continues;
        if (step != revealStep)
            return false;
        ++step;
        return true;
    }

    std::string stepName;
    int32_t step = 0;
    bool hidesInfoPanel = false;
    int payments = 0;
    int32_t revealStep = 9;
    int continues = 0;
};

class TestShopServices final : public ShopServices
{
public:
    TestShopServices() { Install(this); }
    ~TestShopServices() override
    {
        if (&Current() == this)
            Install(nullptr);
    }
    TestShopServices(const TestShopServices&) = delete;
    TestShopServices& operator=(const TestShopServices&) = delete;

    ScriptRuntime::Ref<ShopList> Shops() const override { return shops; }
    bool FigureFulfilsOpenMission(int32_t figureId, int32_t level) const override
    {
        missionQuestions.push_back({figureId, level});
        return wantedFigures.count({figureId, level}) > 0;
    }
    MissionWish WishFor(const FigureBox& box) const override
    {
        const auto found = wishes.find(System::String::Utf8Of(const_cast<FigureBox&>(box).gameObject()->name()));
        return found != wishes.end() ? found->second : MissionWish{};
    }
    void OfferFigure(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure) override { offeredFigures.push_back(figure); }
    void OfferItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item) override { offeredItems.push_back(item); }
    int32_t CurrentDistrict() const override { return district; }
    int32_t CountCollectibleFigures() const override { return collectibleFigures; }
    std::string MapSceneName() const override { return mapScene; }
    void StartDialogue(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup, const ScriptRuntime::Ref<NuvroEngine::Component>& listener,
                       const ScriptRuntime::Ref<NuvroEngine::Object>& conversation, bool flag) override
    {
        (void)listener, (void)flag;
        dialogues.push_back({popup, conversation});
    }
    std::vector<std::string> DistrictTossLines(bool tutorial) const override { return tutorial ? tutorialTossLines : tossLines; }
    std::string MissionRequirementKey(int32_t missionId) const override
    {
        const auto found = requirementKeys.find(missionId);
        return found != requirementKeys.end() ? found->second : std::string();
    }
    ShopTutorialLink* Tutorial() const override { return tutorial; }
    std::string PickDistrictLine(DistrictLineSet set) const override
    {
        const auto found = districtLines.find(set);
        return found != districtLines.end() ? found->second : std::string();
    }

    ScriptRuntime::Ref<ShopList> shops;
    std::set<std::pair<int32_t, int32_t>> wantedFigures;
    std::map<std::string, MissionWish> wishes;
    int32_t district = 0;
    int32_t collectibleFigures = 0;
    std::string mapScene;
    // The line each set gives.
    std::map<DistrictLineSet, std::string> districtLines;
    std::vector<std::string> tossLines;
    std::vector<std::string> tutorialTossLines;
    std::map<int32_t, std::string> requirementKeys;
    ShopTutorialLink* tutorial = nullptr;
    mutable std::vector<std::pair<int32_t, int32_t>> missionQuestions;
    std::vector<ScriptRuntime::Ref<Game::Figures::FigureInstance>> offeredFigures;
    std::vector<ScriptRuntime::Ref<Game::Items::ItemDefinition>> offeredItems;
    struct Dialogue
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> popup;
        ScriptRuntime::Ref<NuvroEngine::Object> conversation;
    };
    std::vector<Dialogue> dialogues;
};
} // namespace Game::Figures::Shop
