#pragma once
// Test support: a pause menu whose quit request a test raises by hand, and in development
// builds the developer panel's tools, which record what the panel asks for in order
// ("AddCurrency 10", "Run 3", ...) and answer from fields the test sets, installed for
// their lifetime in place of the tools installed before, which they put back.

#include <string>
#include <vector>

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

namespace Game::FrontEnd
{
class TestPauseMenu : public PauseMenu
{
public:
    void RequestQuit() { m_QuitRequested.Invoke(); }
};

#if NUVRO_DEVELOPMENT_TOOLS
class RecordingPauseMenuDeveloperTools final : public IPauseMenuDeveloperTools
{
public:
    RecordingPauseMenuDeveloperTools() : m_Previous(Installed()) { Install(this); }
    ~RecordingPauseMenuDeveloperTools() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    RecordingPauseMenuDeveloperTools(const RecordingPauseMenuDeveloperTools&) = delete;
    RecordingPauseMenuDeveloperTools& operator=(const RecordingPauseMenuDeveloperTools&) = delete;

    bool BindsDebugButtons() const override { return bindsDebugButtons; }
    bool HasDebugTarget(int32_t button) const override { return button >= 0 && button < PauseMenu::kTargetDebugButtons && targets[button]; }
    void RunDebugOperation(int32_t button) override { calls.push_back("Run " + std::to_string(button)); }
    void AddCurrency(int32_t amount) override { calls.push_back("AddCurrency " + std::to_string(amount)); }
    void CompleteEntry(int32_t entry) override { calls.push_back("CompleteEntry " + std::to_string(entry)); }
    void GoToLocation(const std::string& scene, const std::string& entry) override { calls.push_back("GoToLocation " + scene + " " + entry); }
    void RaiseLocationEvent(int32_t locationEntry) override { calls.push_back("RaiseLocationEvent " + std::to_string(locationEntry)); }
    int32_t CurrentDistrict() const override { return district; }
    void GrantFigure(int32_t figureId) override { calls.push_back("GrantFigure " + std::to_string(figureId)); }

    bool bindsDebugButtons = true;
    bool targets[PauseMenu::kTargetDebugButtons] = {};
    int32_t district = 1;
    std::vector<std::string> calls;

private:
    IPauseMenuDeveloperTools* m_Previous;
};
#endif
} // namespace Game::FrontEnd
