#pragma once
// Where the map's conversation characters stand. The scene holds several layouts, each
// marked for day, night or both (period 0 any time, 1 day only, 2 night only); for the
// current half of the day cycle the behaviour picks one at random, never the one last
// chosen in that half, keeps the choice in the save data until the other half writes -1
// over it, and applies it. A character whose conversation demands a layout is placed
// from that layout whatever layout is current.

#include <cstdint>
#include <string>

#include "Game/Map/GameEvents.h"
#include "Game/Map/Layouts/LayoutCharacter.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class CharacterPlacement : public ScriptRuntime::Object
{
public:
    void ctor() { visible = true; }

    bool visible;
    ScriptRuntime::Ref<LayoutCharacter> trigger;
    NuvroEngine::Vector3 position;
    ScriptRuntime::Ref<ScriptRuntime::Object> placementObject;
};

class CharacterLayout : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kAnyTime = 0;
    static constexpr int32_t kDayOnly = 1;
    static constexpr int32_t kNightOnly = 2;

    // The first placement of the character, or none.
    ScriptRuntime::Ref<CharacterPlacement> FindPlacement(const ScriptRuntime::Ref<LayoutCharacter>& character) const;

    ScriptRuntime::Ref<System::String> name;
    int32_t period;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<CharacterPlacement>>> placements;
};

class MapCharacterLayouts : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kCurrentDayKey = "currentDayLayout";
    static constexpr const char* kCurrentNightKey = "currentNightLayout";
    static constexpr const char* kLastDayKey = "lastDayLayout";
    static constexpr const char* kLastNightKey = "lastNightLayout";
    static constexpr const char* kDebugCaption = "Character layout: ";
    static constexpr float kLabelHeight = 20.0f;

    void ctor() { isDay = true; }
    ScriptRuntime::Ref<CharacterLayout> CurrentLayout() const { return currentLayout; }
    void SetCurrentLayout(ScriptRuntime::Ref<CharacterLayout> layout) { currentLayout = std::move(layout); }
    // Picks and applies the layout of the current half.
    void Choose();
    // Applies the layout (none hides every character without a demanded layout).
    void Apply(ScriptRuntime::Ref<CharacterLayout> layout) { Apply(std::move(layout), true); }
    // The debug label's line.
    std::string DebugText() const;

    void OnEnable();
    void OnDisable();
    void OnGUI();

    bool showDebugLabel;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<LayoutCharacter>>> characters;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<CharacterLayout>>> layouts;
    ScriptRuntime::Ref<GameEvents> hub;
    bool isDay;
    ScriptRuntime::Ref<CharacterLayout> currentLayout;

private:
    void OnDayCycle();
    void OnCharacterChanged(ScriptRuntime::Ref<LayoutCharacter> character);
    ScriptRuntime::IEnumerator ChooseRoutine();
    // A stored choice that is applied again leaves the half's last layout as it was.
    void Apply(ScriptRuntime::Ref<CharacterLayout> layout, bool rememberAsLast);
    // Places the character from the layout its conversation demands; false when that
    // layout has no placement for it.
    bool PlaceFromDemandedLayout(const ScriptRuntime::Ref<LayoutCharacter>& character, int32_t layoutIndex);
    static void Place(const CharacterPlacement& placement);
};
} // namespace Game::Map
