#pragma once
// A place on the district map, a character's or a building's. What the avatar's walk reads
// of it: whether it is open by day and at night, which decides whether a stop node that
// carries the place halts the avatar in the current half of the day.
//
// Its look comes from its entry in the game's configuration (the prefab of its visual),
// its state from an ordered list of stages, the current one chosen by whoever evaluates
// them. Shown, it takes its visual (made from the prefab on the first show), enables its
// tap target, shows its children and joins the map controller's shown locations; hidden,
// it shows the current stage's stand-in object instead, hides its visual and children and
// leaves the list.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
// One state of a place: the keys that make it qualify (negative for none), whether it
// comes and goes with an effect, the object that stands in for the place while it is
// hidden, the marker it stands at and the conversation it offers.
class MapLocationStage : public ScriptRuntime::Object
{
public:
    // No keys: -1 each.
    void ctor();

    ScriptRuntime::Ref<System::String> Name;
    int32_t RequiredKey;
    int32_t ActiveEntryId;
    int32_t ExcludedKey;
    bool AppearWithEffect;
    bool DisappearWithEffect;
    bool Relocates;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AlternateObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PositionMarker;
    ScriptRuntime::Ref<NuvroEngine::Object> MainConversation;
};

// An element of a place's configuration entry that holds a stage the place may take.
class MapLocationPreset : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<MapLocationStage> Stage;
};

class MapLocation : public NuvroEngine::NovaBehaviour
{
public:
    using StageList = System::Collections::Generic::List<ScriptRuntime::Ref<MapLocationStage>>;

    // The prefab of a place without a configuration entry, and the name of the visual's
    // child that announces an available mission.
    static constexpr const char* kDefaultPrefabPath = "Locations/Default";
    static constexpr const char* kAlertChildName = "Alert";

    void ctor();
    // Takes the tap target from its own object when none is set.
    void Awake();

    bool get_AvailableByDay() const { return AvailableByDay; }
    bool get_AvailableAtNight() const { return AvailableAtNight; }
    // The prefab of the place's entry in the configuration, else the default one.
    std::string PrefabPath() const;

    void Show();
    void Hide();

    bool AvailableByDay;
    bool AvailableAtNight;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AlertObject;
    int32_t LocationId;
    ScriptRuntime::Ref<StageList> Stages;
    ScriptRuntime::Ref<MapLocationStage> CurrentStage;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
};
} // namespace Game::Map
