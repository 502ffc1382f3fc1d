#pragma once
// The small status sign on a building or entrance of the district map. States 1 and 4
// show one of two fixed texts, 2 and 3 one of two icons (day only, night only); any other
// state hides the sign's root. With a day mode the sign follows the map clock: it hides in
// the half of the day its place is open and shows the matching icon in the other half,
// without changing the state it was given. The text follows language changes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class LocationBadge : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kClosedState = 1;
    static constexpr int32_t kDayOnlyState = 2;
    static constexpr int32_t kNightOnlyState = 3;
    static constexpr int32_t kLockedState = 4;
    // Shown only in the second half of the day / only in the first half.
    static constexpr int32_t kShownAtNight = 1;
    static constexpr int32_t kShownByDay = 2;
    static constexpr const char* kClosedTextKey = "map_location_closed";
    static constexpr const char* kLockedTextKey = "map_location_locked";
    static constexpr const char* kDayModeCheckRoutine = "DayModeCheckRoutine";

    void ctor();
    void OnEnable();
    void OnDisable();

    void SetState(int32_t state);
    int32_t get_State() const { return State; }
    void set_State(int32_t state) { SetState(state); }
    void Reapply() { SetState(State); }
    // Puts the current text key's text on the label while the label shows.
    void RefreshText();
    // Also the handler of the clock's two half-day events.
    void StartDayModeCheck();
    ScriptRuntime::IEnumerator DayModeCheckRoutine();
    // Waits a frame, then subscribes to language changes (nothing starts it).
    ScriptRuntime::IEnumerator SubscribeLanguageRoutine();

    ScriptRuntime::Ref<RichText::RichTextBase> Label;
    ScriptRuntime::Ref<NuvroEngine::Component> Icon;
    ScriptRuntime::Ref<NuvroEngine::Renderer> DayOnlyIcon;
    ScriptRuntime::Ref<NuvroEngine::Renderer> NightOnlyIcon;
    bool FollowsClock;
    int32_t DayMode;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Root;
    bool SubscribedToClock;
    ScriptRuntime::Ref<System::String> TextKey;
    bool SubscribedToLanguage;
    int32_t State;

private:
    void SubscribeLanguage();
    // The label, icon and renderers of a state from 1 to 4, with its text for 1 and 4.
    void ShowVisuals(int32_t state);
};
} // namespace Game::Map
