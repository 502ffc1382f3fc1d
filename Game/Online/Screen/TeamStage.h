#pragma once
// The three-slot stage of the preparation screen: the slots the player's team stands on
// (team order is the second slot, the first, the third), the district's environment
// spawned around them, which stands where, and the objects of the environment the screen
// and the picker show and hide.

#include <cstdint>
#include <functional>
#include <string>

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Online
{
// One place of the stage: the marker shown while it is empty, the point its figure stands
// at, the renderer shown under a figure, the figure's model and the figure, and the touch
// item the picker listens to.
class TeamSlot : public NuvroEngine::NovaBehaviour
{
public:
    bool HoldsFigure() const { return Figure.Get() != nullptr; }

    ScriptRuntime::Ref<NuvroEngine::Component> Marker;
    ScriptRuntime::Ref<NuvroEngine::Transform> StandPoint;
    ScriptRuntime::Ref<NuvroEngine::Renderer> Renderer;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Model;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TouchItem;
};

// The district's scenery around the stage: the object the opening shows, the three stand
// points, the idle object hidden while a figure is in the hand or the pop-up is open, an
// extra object, and the three slots it was given.
class StageEnvironment : public NuvroEngine::NovaBehaviour
{
public:
    void SetSlots(ScriptRuntime::Ref<TeamSlot> first, ScriptRuntime::Ref<TeamSlot> second, ScriptRuntime::Ref<TeamSlot> third);

    ScriptRuntime::Ref<NuvroEngine::GameObject> ShowObject;
    ScriptRuntime::Ref<NuvroEngine::Transform> StandA;
    ScriptRuntime::Ref<NuvroEngine::Transform> StandB;
    ScriptRuntime::Ref<NuvroEngine::Transform> StandC;
    ScriptRuntime::Ref<NuvroEngine::GameObject> IdleObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ExtraObject;
    ScriptRuntime::Ref<TeamSlot> HeldSlotA;
    ScriptRuntime::Ref<TeamSlot> HeldSlotB;
    ScriptRuntime::Ref<TeamSlot> HeldSlotC;
};

class TeamStage : public NuvroEngine::NovaBehaviour
{
public:
    using SlotArray = ScriptRuntime::Array<ScriptRuntime::Ref<TeamSlot>>;

    static constexpr const char* kEnvironmentFolder = "Stages/";
    // The environment prefab's name of a district flag; empty for a flag without one.
    static std::string EnvironmentName(int32_t district);
    // The current district's flag, which the stage picks its environment by; the map's
    // zone as a flag (1 << zone) unless a source is installed (none puts it back).
    static int32_t CurrentDistrict();
    static void SetDistrictSource(std::function<int32_t()> source);

    // Builds the stage when its scene starts.
    void Setup();
    void SetEnvironmentExtraVisible(bool visible);
    void ShowEmptySlotMarkers();
    void HideSlotMarkers();
    // The environment's idle object shown or hidden; nothing without an environment.
    void SetIdleVisible(bool visible);

    const ScriptRuntime::Ref<StageEnvironment>& get_Environment() const { return Environment; }
    void set_Environment(ScriptRuntime::Ref<StageEnvironment> value) { Environment = std::move(value); }
    const ScriptRuntime::Ref<SlotArray>& get_Slots() const { return Slots; }

    ScriptRuntime::Ref<TeamSlot> SlotA;
    ScriptRuntime::Ref<TeamSlot> SlotB;
    ScriptRuntime::Ref<TeamSlot> SlotC;
    ScriptRuntime::Ref<NuvroEngine::Renderer> SlotRendererA;
    ScriptRuntime::Ref<NuvroEngine::Renderer> SlotRendererB;
    ScriptRuntime::Ref<NuvroEngine::Renderer> SlotRendererC;
    ScriptRuntime::Ref<StageEnvironment> Environment;
    ScriptRuntime::Ref<SlotArray> Slots;
};
} // namespace Game::Online
