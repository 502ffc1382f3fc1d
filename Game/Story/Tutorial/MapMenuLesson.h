#pragma once
// The lesson at the map hub's menu. It freezes the map, hides the head-up display's three
// buttons and panel group and switches off the hub's entries A, B and C; it points at the
// hub's open button until the menu panel is open (straight at the panel when it already
// is), at the panel until its detail panel is open, waits for the panel's slide, labels
// the detail panel until a tap and then gives everything back. Each pointer hangs from
// what it points at, so it follows it. A map whose hub lacks the menu's parts holds the
// lesson back. A lesson stopped with the map frozen gives the app
// its active state back, which outlives the scene.

#include <cstdint>

#include "Game/Core/Ui/TapInput.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
class MapMenuLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "MapMenu";
    static constexpr const char* kStartLogText = "MapMenuLesson: the map menu lesson starts";
    // The texts at the open button, at the menu panel when it was open at the start and
    // when the player opened it, and at the detail panel.
    static constexpr const char* kOpenButtonTextKey = "F1";
    static constexpr const char* kOpenMenuTextKey = "F2";
    static constexpr const char* kOpenedMenuTextKey = "F3";
    static constexpr const char* kDetailTextKey = "F4";

    void ctor();
    // The map takes a lesson now and its hub has the menu the lesson leads through.
    bool CanStart() override;
    // Whether the map's hub has its open button, menu panel and detail panel: a hub
    // without them takes no menu lesson, which would otherwise freeze the map and fail.
    static bool HasMenuParts();
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    NuvroEngine::Vector3 OpenButtonOffset;
    NuvroEngine::Vector3 MenuPanelOffset;
    NuvroEngine::Vector3 DetailPanelOffset;

    // Run-time state: the touch items of the three entries and the menu panel, the tap
    // receivers of the hub and its open button, the pointer and whether the map is frozen.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> EntryAInput;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> EntryBInput;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> EntryCInput;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> MenuInput;
    ScriptRuntime::Ref<Game::Core::TapInput> HubTap;
    ScriptRuntime::Ref<Game::Core::TapInput> OpenButtonTap;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    bool m_MapLocked;

private:
    void Lock();
    void Unlock();
    void SetHubTapsOn(bool on);
    // Points (or labels) at the object with the offset and hangs the pointer from it.
    void PointAt(const ScriptRuntime::Ref<NuvroEngine::GameObject>& target, NuvroEngine::Vector3 offset, const char* textKey, bool label);
};
} // namespace Game::Story
