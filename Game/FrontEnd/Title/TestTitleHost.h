/*
 * Answers the title's queries from public fields and turns its requests into strings that Record
 * appends to calls, where Count or a direct comparison finds them. Two requests also change state:
 * SetKeptCameraValue updates the value that is read back, and the camera-settled pair keeps real
 * handlers in settled. The constructor takes over the static slot behind ITitleHost::Current and
 * the destructor hands it back, so nested hosts have to be destroyed in reverse order of their
 * creation.
 */
#pragma once
// Test support: a title host with the answers a test sets that records each request in
// order ("SetMapMode 3", "SwitchToMainView 20", ...), installed for its lifetime in place
// of the one installed before, which it puts back. A test drops the references it set
// (and the settle handlers) before the script runtime stops.

#include <cstdio>
#include <string>
#include <vector>

#include "Game/FrontEnd/Title/TitleHost.h"

namespace Game::FrontEnd
{
class TestTitleHost final : public ITitleHost
{
public:
    // Current never yields null, so with nothing installed m_Previous points to the default host.
    // It is read before Install, since afterwards Current would be this object.
    TestTitleHost() : m_Previous(&Current()) { Install(this); }
    ~TestTitleHost() override
    {
        // If another host has been installed since, the slot is no longer this one's to change and
        // stays as it is.
        if (&Current() == this)
            Install(m_Previous);
    }
    // The slot holds this object's address, and a copy's destructor would not match it, so a host
    // stays the single object that installed itself.
    TestTitleHost(const TestTitleHost&) = delete;
    TestTitleHost& operator=(const TestTitleHost&) = delete;

    bool HasMap() const override { return hasMap; }
    ScriptRuntime::Ref<NuvroEngine::Transform> CameraRig() const override { return cameraRig; }
    bool StillCamera() const override { return stillCamera; }
    void SetMapMode(int32_t mode) override { Record("SetMapMode " + std::to_string(mode)); }
    void PlayMusic(const ScriptRuntime::Ref<NuvroEngine::AudioClip>& clip) override
    {
        // A null clip gets its own entry, which lets a test tell a request for silence from one
        // with music.
        Record(clip != nullptr ? "PlayMusic" : "PlayMusic none");
    }
    void PlayAreaMusic() override { Record("PlayAreaMusic"); }
    void MoveAlongPath() override { Record("MoveAlongPath"); }
    void SetReturnScene(const std::string& scene) override { Record("SetReturnScene " + scene); }
    float KeptCameraValue() const override { return keptCameraValue; }
    void SetKeptCameraValue(float value) override
    {
        // Stored as well as recorded, so a later KeptCameraValue returns what was set, as code
        // that saves and restores the value expects.
        keptCameraValue = value;
        char text[32];
        // %g drops trailing zeros: 0.5 is recorded as "SetKeptCameraValue 0.5", where
        // std::to_string would give 0.500000.
        std::snprintf(text, sizeof text, "%g", value);
        Record(std::string("SetKeptCameraValue ") + text);
    }
    void SwitchToAlternateView() override { Record("SwitchToAlternateView"); }
    // A negative angle asks for the view's default one. Others are cut to whole degrees, so 20.0
    // and 20.9 both give "SwitchToMainView 20".
    void SwitchToMainView(float angle) override { Record(angle < 0.0f ? "SwitchToMainView default" : "SwitchToMainView " + std::to_string(int(angle))); }
    void SetCameraInputLocked(bool locked) override { Record(locked ? "LockCameraInput" : "UnlockCameraInput"); }
    void AddCameraSettled(const SettledHandler& handler) override
    {
        Record("AddCameraSettled");
        // The handler is really kept, so a test can raise settled and run what the title
        // subscribed.
        settled.Add(handler);
    }
    void RemoveCameraSettled(const SettledHandler& handler) override
    {
        Record("RemoveCameraSettled");
        settled.Remove(handler);
    }
    void SetFaderPaused(bool paused) override { Record(paused ? "PauseFader" : "ResumeFader"); }
    void RestoreFadedObjects() override { Record("RestoreFadedObjects"); }
    void SetRigBehaviourEnabled(bool enabled) override { Record(enabled ? "EnableRigBehaviour" : "DisableRigBehaviour"); }
    void PlayMenuOutro() override { Record("PlayMenuOutro"); }
    float MenuOutroTime() const override { return menuOutroTime; }
    void HideMenuPart() override { Record("HideMenuPart"); }
    void SetHudVisible(bool visible) override { Record(visible ? "ShowHud" : "HideHud"); }
    ScriptRuntime::Ref<NuvroEngine::GameObject> HudObject() const override { return hudObject; }
    ScriptRuntime::Ref<NuvroEngine::Transform> HudAnchorRoot() const override { return hudAnchorRoot; }
    void SetMenuVisualsEnabled(bool enabled) override { Record(enabled ? "ShowMenuVisuals" : "HideMenuVisuals"); }
    void SetSceneCamerasEnabled(bool enabled) override { Record(enabled ? "EnableSceneCameras" : "DisableSceneCameras"); }
    // "PlaySubtitles <first line's key>", "PlaySubtitles none" without lines or a panel.
    void PlaySubtitles(const ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>& panel, const ScriptRuntime::Ref<Game::Map::SubtitleLine::List>& lines) override
    {
        // The order matters: the first line is read only after the list has proved non-null and
        // non-empty.
        const bool any = panel != nullptr && lines != nullptr && lines->Count() > 0 && (*lines)[0] != nullptr;
        Record(any ? "PlaySubtitles " + System::String::Utf8Of((*lines)[0]->textKey) : std::string("PlaySubtitles none"));
    }
    void AllowAllOrientations(bool all) override { Record(all ? "AllowAllOrientations" : "AllowLandscapeOrientations"); }
    void RequestOrientation(int32_t orientation) override { Record("RequestOrientation " + std::to_string(orientation)); }
    bool OpeningCompleted() const override { return openingCompleted; }
    void ResetSavedGame() override { Record("ResetSavedGame"); }
    bool PlayerBusy() const override { return playerBusy; }
    bool SessionOnline() const override { return sessionOnline; }
    std::string SessionFriendCode() const override { return friendCode; }
    void ConnectFriendsChat(const std::string& code) override { Record("ConnectFriendsChat " + code); }
    void ClearOpeningRequest() override { Record("ClearOpeningRequest"); }
    void ResubmitAchievements() override { Record("ResubmitAchievements"); }

    // Whether the request was made, and how often.
    size_t Count(const std::string& call) const
    {
        // Whole strings are compared, arguments included: after SetMapMode(3), Count("SetMapMode
        // 3") is 1 and Count("SetMapMode") is 0.
        size_t count = 0;
        for (const std::string& each : calls)
            count += each == call ? 1 : 0;
        return count;
    }

    bool hasMap = true;
    ScriptRuntime::Ref<NuvroEngine::Transform> cameraRig;
    ScriptRuntime::Ref<NuvroEngine::GameObject> hudObject;
    ScriptRuntime::Ref<NuvroEngine::Transform> hudAnchorRoot;
    bool stillCamera = false;
    float keptCameraValue = 0.5f;
    // Zero leaves the outro at its start until the test raises it, whereas the interface's default
    // reports 1.
    float menuOutroTime = 0.0f;
    bool openingCompleted = true;
    bool playerBusy = false;
    bool sessionOnline = false;
    std::string friendCode;
    ScriptRuntime::Event<> settled;
    // In the order the requests came, so a test can check sequences as well as counts.
    std::vector<std::string> calls;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }

    // Not owned; it has to outlive this host, which installs it again on destruction.
    ITitleHost* m_Previous;
};
} // namespace Game::FrontEnd
