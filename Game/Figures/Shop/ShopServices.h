#pragma once
// What the shop asks of the subsystems above the figures: the shop list of the game's
// configuration, the missions' view of a figure or a box (whether it advances an open
// objective, and whether the mission wants the box shown before it is handed over), the
// mission pop-up that is offered a bought figure or item, the dialogue player of the
// shop's conversations, the district the map shows with its record's voice lines and its
// scene, the missions' requirement keys, and the shop tutorial while one runs.
// The application layer installs its services; while none is installed there is no shop
// list, no mission wants anything, offers go nowhere and the district is 0.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace NuvroEngine
{
class Component;
class GameObject;
class Object;
} // namespace NuvroEngine

namespace Game::Items
{
class ItemDefinition;
} // namespace Game::Items

namespace Game::Figures
{
class FigureInstance;
} // namespace Game::Figures

namespace Game::Figures::Shop
{
class FigureBox;
class ShopList;

// The voice-line sets of the district record that the shop plays from.
enum class DistrictLineSet
{
    Greeting,
    Basket,
};

// What the shop reads of the shop tutorial while one runs.
class ShopTutorialLink
{
public:
    virtual ~ShopTutorialLink() = default;
    virtual std::string CurrentStepName() const = 0;
    virtual int32_t CurrentStep() const = 0;
    // The held box's information panel stays hidden.
    virtual bool HidesInfoPanel() const { return false; }
    // The counter took the payment.
    virtual void OnPaid() {}
    // The continue control after a reveal: true when the tutorial took it over (moving
    // on from the reveal it waited for), false when the counter goes on itself.
    virtual bool OnRevealContinue() { return false; }
};

// The first open mission objective a box fulfils, when there is one.
struct MissionWish
{
    bool wanted = false;
    // The box is revealed and offered through the confirmation pop-up; when clear it goes
    // to the mission pop-up at once.
    bool needsConfirmation = false;
};

class ShopServices
{
public:
    virtual ~ShopServices() = default;

    virtual ScriptRuntime::Ref<ShopList> Shops() const { return nullptr; }
    // Whether a figure of the id and level would advance an objective of an active
    // mission not yet met.
    virtual bool FigureFulfilsOpenMission(int32_t figureId, int32_t level) const { return (void)figureId, (void)level, false; }
    virtual MissionWish WishFor(const FigureBox& box) const { return (void)box, MissionWish{}; }
    virtual void OfferFigure(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure) { (void)figure; }
    virtual void OfferItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item) { (void)item; }
    virtual int32_t CurrentDistrict() const { return 0; }
    // The names of the district record's toss voice lines: the first list, or the second
    // one of the tutorial's every fourth toss.
    virtual std::vector<std::string> DistrictTossLines(bool tutorial) const { return (void)tutorial, std::vector<std::string>(); }
    // The requirement key of a mission of the list; empty for an unknown mission.
    virtual std::string MissionRequirementKey(int32_t missionId) const { return (void)missionId, std::string(); }
    // The live shop tutorial, or none.
    virtual ShopTutorialLink* Tutorial() const { return nullptr; }
    // A line drawn from the set of the current district's record; empty for none.
    virtual std::string PickDistrictLine(DistrictLineSet set) const { return (void)set, std::string(); }
    // Starts the conversation on the dialogue pop-up's player, spoken to the component;
    // the player switches the pop-up off when the conversation ends.
    virtual void StartDialogue(const ScriptRuntime::Ref<NuvroEngine::GameObject>& popup, const ScriptRuntime::Ref<NuvroEngine::Component>& listener,
                               const ScriptRuntime::Ref<NuvroEngine::Object>& conversation, bool flag)
    {
        (void)popup, (void)listener, (void)conversation, (void)flag;
    }
    // The figures of the catalogue the player can collect.
    virtual int32_t CountCollectibleFigures() const { return 0; }
    // The scene of the district map the game context is in.
    virtual std::string MapSceneName() const { return {}; }

    // The installed services, or ones that answer nothing.
    static ShopServices& Current();
    // Installs the services (null removes them); the caller keeps ownership.
    static void Install(ShopServices* services);
};
} // namespace Game::Figures::Shop
