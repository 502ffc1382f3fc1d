#pragma once
// The head-up display's figure panel as the map drives it. It is open while its content
// shows; opening shows the content, plays the open state and raises Opened; closing
// hides the content and, when the animator shows the panel open, plays the close sound
// and the close state, then raises Closed (also for a panel that was not open, so that
// listeners can always settle on the closed panel). The map binds it to the player's data
// when it wakes, with the map's button hub feeding it updates or not.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Game/Figures/PlayerData.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class FigurePanel : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = ScriptRuntime::InterlockedEvent<>::Handler;

    static constexpr const char* kOpenState = "FigurePanelOpen";
    static constexpr const char* kCloseState = "FigurePanelClose";

    bool get_IsOpen() const;
    void Open();
    void Close();
    // Binds the panel to the player data (none unbinds it); hub updates says whether the
    // map's button hub keeps it up to date.
    void Bind(ScriptRuntime::Ref<Game::Figures::PlayerData> player, bool hubUpdates);
    const ScriptRuntime::Ref<Game::Figures::PlayerData>& BoundPlayer() const { return Player; }
    bool get_HubUpdates() const { return HubUpdates; }

    void add_Opened(const Handler& handler) { m_Opened.Add(handler); }
    void remove_Opened(const Handler& handler) { m_Opened.Remove(handler); }
    void add_Closed(const Handler& handler) { m_Closed.Add(handler); }
    void remove_Closed(const Handler& handler) { m_Closed.Remove(handler); }

    // The part of the panel that shows while it is open.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Content;
    ScriptRuntime::Ref<NuvroEngine::Animator> PanelAnimator;
    // Played in the effects group when an open panel closes; none when empty.
    ScriptRuntime::Ref<System::String> CloseSound;
    ScriptRuntime::Ref<Game::Figures::PlayerData> Player;
    bool HubUpdates;

    ScriptRuntime::InterlockedEvent<> m_Opened;
    ScriptRuntime::InterlockedEvent<> m_Closed;
};
} // namespace Game::Collection
