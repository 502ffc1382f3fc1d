/*
 * Combines three kinds of member: queries answered from public fields, requests appended as text
 * to one shared list, and two events that the test raises itself. Code under test reaches the
 * object through Current() and subscribes with the Add and Remove methods. ChangeTutorialStep and
 * MoveMapCamera then play the game's part by invoking the handlers, and the listener counts show
 * whether subscriptions were let go.
 */
#pragma once
// Test support: a front-end context whose answers a test sets and whose requests it
// records in order ("ClearPendingText", "LeaveOnlineRoom", ...), installed for its lifetime
// in place of the one installed before it, which it puts back.
// A test drops the references it set before the script runtime stops.

#include <string>
#include <vector>

#include "Game/FrontEnd/FrontEndContext.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::FrontEnd
{
class TestFrontEndContext final : public IFrontEndContext
{
public:
    // The earlier context is read in the initializer list, before Install replaces it; the other
    // order would make m_Previous point to this object.
    TestFrontEndContext() : m_Previous(&Current()) { Install(this); }
    ~TestFrontEndContext() override
    {
        // Leaves a context installed later in place. Nested contexts must end in reverse order of
        // construction.
        if (&Current() == this)
            Install(m_Previous);
    }
    TestFrontEndContext(const TestFrontEndContext&) = delete;
    TestFrontEndContext& operator=(const TestFrontEndContext&) = delete;

    std::string HomeSceneName() const override { return homeSceneName; }
    int32_t BattleMode() const override { return battleMode; }
    bool BattleLobbyFlag() const override { return lobbyFlag; }
    void ClearPendingText() override { calls.push_back("ClearPendingText"); }
    void LeaveOnlineRoom() override { calls.push_back("LeaveOnlineRoom"); }
    // The resets are recorded only: battleMode, lobbyFlag and the other fields keep their values,
    // so a test that needs the state after a reset sets it by hand.
    void ResetOnlineMatchState() override { calls.push_back("ResetOnlineMatchState"); }
    void ResetTowerBattleState() override { calls.push_back("ResetTowerBattleState"); }
    void DisconnectFriendsChat() override { calls.push_back("DisconnectFriendsChat"); }
    // Key and value are part of the entry, so a test can check both: key "Volume" with value 3 is
    // recorded as "SetSavedInt Volume 3". The value itself is not stored.
    void SetSavedInt(const std::string& key, int32_t value) override { calls.push_back("SetSavedInt " + key + " " + std::to_string(value)); }
    ScriptRuntime::Ref<NuvroEngine::Camera> MapCamera() const override { return mapCamera; }
    ScriptRuntime::Ref<ScriptRuntime::Object> TutorialStep() const override { return tutorialStep; }
    void AddTutorialStepChanged(const TutorialStepHandler& handler) override { m_TutorialStepChanged.Add(handler); }
    void RemoveTutorialStepChanged(const TutorialStepHandler& handler) override { m_TutorialStepChanged.Remove(handler); }
    // A new running step, told to the listeners.
    void ChangeTutorialStep(ScriptRuntime::Ref<ScriptRuntime::Object> step)
    {
        // Set before the listeners run, so a handler that asks TutorialStep() already gets the new
        // step. Writing the field directly changes the answer without telling the listeners.
        tutorialStep = step;
        m_TutorialStepChanged.Invoke(step);
    }
    size_t TutorialStepListenerCount() const { return m_TutorialStepChanged.Count(); }
    bool HasMapController() const override { return hasMapController; }
    void AddMapCameraMoved(const CameraMovedHandler& handler) override { m_MapCameraMoved.Add(handler); }
    void RemoveMapCameraMoved(const CameraMovedHandler& handler) override { m_MapCameraMoved.Remove(handler); }
    // Raises the event without touching mapCamera; a test changes whatever the handlers read
    // before calling this.
    void MoveMapCamera() { m_MapCameraMoved.Invoke(); }
    size_t MapCameraListenerCount() const { return m_MapCameraMoved.Count(); }
    int32_t OwnedFigureCount() const override { return ownedFigures; }
    int32_t MaximumPawnAmount() const override { return maximumPawnAmount; }

    std::string homeSceneName = "Home";
    int32_t battleMode = kNoBattle;
    bool lobbyFlag = false;
    bool hasMapController = false;
    int32_t ownedFigures = 2;
    int32_t maximumPawnAmount = kDefaultMaximumPawnAmount;
    ScriptRuntime::Ref<NuvroEngine::Camera> mapCamera;
    ScriptRuntime::Ref<ScriptRuntime::Object> tutorialStep;
    std::vector<std::string> calls;

private:
    // Not owned; it must still exist when the destructor puts it back.
    IFrontEndContext* m_Previous;
    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> m_TutorialStepChanged;
    ScriptRuntime::Event<> m_MapCameraMoved;
};
} // namespace Game::FrontEnd
