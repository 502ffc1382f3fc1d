/*
 * Answers the social screens' queries from public fields that a test writes directly, so a change
 * shows at the next call without any notification. The fields start with the interface's own
 * default answers: false, null and kNoTutorialStep. Constructing an instance is enough to make
 * ISocialScreens::Current() return it.
 */
#pragma once
// Test support: social screens whose answers a test sets, counting the social page's
// openings, installed for their lifetime in place of the ones installed before, which
// they put back. A test drops the references it set before the script runtime stops.

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"
#include "Game/FrontEnd/Social/SocialScreens.h"

namespace Game::FrontEnd
{
class TestSocialScreens final : public ISocialScreens
{
public:
    // m_Previous is initialized before the body runs, so Current() still gives the earlier
    // screens; after Install it would give this object itself. When nothing was installed, it
    // holds the default object's address, not null.
    TestSocialScreens() : m_Previous(&Current()) { Install(this); }
    ~TestSocialScreens() override
    {
        // Restores only while this object is the current one, so a later installation is not
        // overwritten. Nested instances must end in reverse order of construction.
        if (&Current() == this)
            Install(m_Previous);
    }
    // A copy would carry m_Previous without ever having installed itself.
    TestSocialScreens(const TestSocialScreens&) = delete;
    TestSocialScreens& operator=(const TestSocialScreens&) = delete;

    bool HasMapScene() const override { return mapScene; }
    bool HasMapMenuHost() const override { return mapMenuHost; }
    ScriptRuntime::Ref<SocialRequestsPanel> MapSocialPanel() const override { return socialPanel; }
    // Only counts the request; socialPanel and the map fields stay as the test set them.
    void OpenSocialRequests() override { ++socialPageOpenings; }
    bool MapWindowOpen() const override { return mapWindowOpen; }
    bool MapOverlayBusy() const override { return mapOverlayBusy; }
    bool HasHud() const override { return hud; }
    bool HudBusy() const override { return hudBusy; }
    ScriptRuntime::Ref<PauseMenu> HudPauseMenu() const override { return pauseMenu; }
    bool DialogueActive() const override { return dialogueActive; }
    bool TutorialRunsStep() const override { return tutorialRunsStep; }
    int32_t TutorialStepKind() const override { return tutorialStepKind; }
    bool BattleLobbyExists() const override { return battleLobby; }
    bool TowerScreenOpen() const override { return towerScreen; }
    bool LoadoutHubOpen() const override { return loadoutHub; }
    bool LoadoutHubDragging() const override { return loadoutHubDragging; }
    bool BlindBoxMachineOpen() const override { return blindBoxMachine; }
    bool FigureViewerOpen() const override { return figureViewer; }

    bool mapScene = false;
    bool mapMenuHost = false;
    ScriptRuntime::Ref<SocialRequestsPanel> socialPanel;
    int socialPageOpenings = 0;
    bool mapWindowOpen = false;
    bool mapOverlayBusy = false;
    bool hud = false;
    bool hudBusy = false;
    ScriptRuntime::Ref<PauseMenu> pauseMenu;
    bool dialogueActive = false;
    bool tutorialRunsStep = false;
    int32_t tutorialStepKind = kNoTutorialStep;
    bool battleLobby = false;
    bool towerScreen = false;
    bool loadoutHub = false;
    bool loadoutHubDragging = false;
    bool blindBoxMachine = false;
    bool figureViewer = false;

private:
    // Not owned; it must outlive this object, because the destructor may install it again.
    ISocialScreens* m_Previous;
};
} // namespace Game::FrontEnd
