#pragma once
// What the loadout hub's tutorial lessons share: the hub's texts in the tutorial sheet,
// the pooled pointer spawned on a named layer, a position taken from the camera that shows
// a target to the one that shows the pointer, the click wait on a toolkit item, the home
// panel's lock (the third control off and grey, three gates closed, the home extra
// hidden), and the detail panel's lock and unlock around the two cards the lesson names.
// A catalog figure given by a lesson carries a flag saved with it, so that a lesson
// resumed after an interruption finds its gift instead of giving it again.

#include <array>
#include <string>

#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Story/Tutorial/TutorialButtonGate.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
// The hub lessons' texts: labels 1 to 7, captions 1 to 6, then the ability lesson's
// prompts 1 to 4.
inline constexpr std::array<const char*, 17> kHubSheetKeys = {"H1",  "H2",  "H3",  "H4",  "H5",  "H6",  "H7",  "HC1", "HC2",
                                                              "HC3", "HC4", "HC5", "HC6", "HA1", "HA2", "HA3", "HA4"};
inline constexpr const char* HubLabelKey(int number)
{
    return kHubSheetKeys[static_cast<size_t>(number - 1)];
}
inline constexpr const char* HubCaptionKey(int number)
{
    return kHubSheetKeys[static_cast<size_t>(number + 6)];
}
inline constexpr const char* HubAbilityKey(int number)
{
    return kHubSheetKeys[static_cast<size_t>(number + 12)];
}

// A flag a lesson's click and choice handlers set.
class TutorialClickFlag : public ScriptRuntime::Object
{
public:
    void OnClick() { Clicked = true; }
    void OnChosen(ScriptRuntime::Ref<ScriptRuntime::Object> item)
    {
        (void)item;
        Clicked = true;
    }

    bool Clicked;
};

class TutorialHubProcedures
{
public:
    using Hub = ScriptRuntime::Ref<Game::Collection::LoadoutHubScreen>;
    using CardRef = ScriptRuntime::Ref<Game::Collection::CardWidget>;

    static constexpr const char* kPointerPath = "Tutorial/TutorialPointer";
    // The layer of the pointers shown over the hub; the map's pointers use the tutorial's
    // overlay layer.
    static constexpr const char* kHubPointerLayer = "TutorialHubPointer";
    static constexpr int32_t kCatalogGiftId = 0;
    static constexpr int32_t kCatalogGiftValue = 1;
    static constexpr const char* kGiftFlagSuffix = "_Gift";

    // The tutorial sheet's text of the key.
    static ScriptRuntime::Ref<System::String> Text(const char* key);
    static ScriptRuntime::Ref<TutorialPointer> SpawnPointer(const char* layerName);
    // The game camera's engine camera, the anchor of every pointer call.
    static ScriptRuntime::Ref<NuvroEngine::Camera> AnchorCamera();
    // The position as the target's camera shows it, in the pointer's camera's world.
    static NuvroEngine::Vector3 Converted(const ScriptRuntime::Ref<NuvroEngine::GameObject>& target, const ScriptRuntime::Ref<TutorialPointer>& pointer,
                                          NuvroEngine::Vector3 position);
    // Waits frame by frame until the item is clicked; the handler goes with the wait.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator WaitForClick(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> item);

    static ScriptRuntime::Ref<TutorialButtonGate> GateOf(const ScriptRuntime::Ref<NuvroEngine::Component>& control);
    static void SetHomeGatesOpen(const Hub& hub, bool open);
    // The third control on and white, or off and grey.
    static void SetControlCOn(const Hub& hub, bool on);
    // The third control off, the gates of the gate holder and the first two controls
    // closed, the home extra hidden.
    static void LockHome(const Hub& hub);
    static void LockDetailPanel(const Hub& hub, const CardRef& cardA, const CardRef& cardB);
    static void UnlockDetailPanel(const Hub& hub, const CardRef& cardA, const CardRef& cardB);

    // The catalog figure given under the key's gift flag: added at its value with the flag,
    // saved together; with the flag set already the figure given then. Null when the
    // catalog has no such figure.
    static ScriptRuntime::Ref<Game::Figures::FigureInstance> GiveCatalogFigure(const ScriptRuntime::Ref<Game::Figures::PlayerData>& player, const std::string& key);
};
} // namespace Game::Story
