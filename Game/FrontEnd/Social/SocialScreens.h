#pragma once
// What the social pop-ups read of, and ask of, the screens above the front end: the
// district map (its scene controller, its menu host with the social requests panel, its
// open windows and overlay, the head-up display with its pause menu and busy flag), the
// conversation, the tutorial's running step, the local battle lobby and the screens of
// the tower, the loadout hub, the blind-box machine and the figure viewer. The
// application layer installs the answers; until it does, no screen is there.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::FrontEnd
{
class PauseMenu;
class SocialRequestsPanel;

class ISocialScreens
{
public:
    // The kind of a tutorial step when no tutorial is loaded or it has no current step.
    static constexpr int32_t kNoTutorialStep = -1;

    virtual ~ISocialScreens() = default;

    // The district map's scene controller is in the scene.
    virtual bool HasMapScene() const { return false; }
    // The map's menu host is there, with its social requests panel (null when it has none).
    virtual bool HasMapMenuHost() const { return false; }
    virtual ScriptRuntime::Ref<SocialRequestsPanel> MapSocialPanel() const;
    // Switches the map interface to its social page and opens its social requests panel.
    virtual void OpenSocialRequests() {}
    // A window of the map interface is open, or its second overlay is busy.
    virtual bool MapWindowOpen() const { return false; }
    virtual bool MapOverlayBusy() const { return false; }
    // The head-up display is there, its busy flag, and its pause menu (null for none).
    virtual bool HasHud() const { return false; }
    virtual bool HudBusy() const { return false; }
    virtual ScriptRuntime::Ref<PauseMenu> HudPauseMenu() const;
    virtual bool DialogueActive() const { return false; }
    // The tutorial manager runs a step, and the kind of a loaded tutorial's current step.
    virtual bool TutorialRunsStep() const { return false; }
    virtual int32_t TutorialStepKind() const { return kNoTutorialStep; }
    virtual bool BattleLobbyExists() const { return false; }
    virtual bool TowerScreenOpen() const { return false; }
    virtual bool LoadoutHubOpen() const { return false; }
    virtual bool LoadoutHubDragging() const { return false; }
    virtual bool BlindBoxMachineOpen() const { return false; }
    virtual bool FigureViewerOpen() const { return false; }

    // The installed screens, or the default ones.
    static ISocialScreens& Current();
    // Installs the screens (null puts the default back); the caller keeps ownership.
    static void Install(ISocialScreens* screens);
};
} // namespace Game::FrontEnd
