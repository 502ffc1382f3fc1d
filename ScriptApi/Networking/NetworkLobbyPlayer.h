#pragma once
// One player in the lobby manager's lobby scene: its slot and ready flag travel to every
// peer (a change mask, always 1, then the slot byte and the ready byte); the local player
// reports ready (43) and its play scene loaded (44) to the server, both carrying its
// player controller id; a small default interface per player; three hooks for lobby
// events.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"

namespace NuvroEngine::Networking
{
class NetworkLobbyManager;

class NetworkLobbyPlayer : public NetworkBehaviour
{
public:
    void ctor();

    bool showLobbyGUI() const { return m_ShowLobbyGUI; }
    void set_showLobbyGUI(bool value) { m_ShowLobbyGUI = value; }
    uint8_t slot() const { return m_Slot; }
    void set_slot(uint8_t value) { m_Slot = value; }
    bool isReady() const { return m_IsReady; }
    void set_isReady(bool value) { m_IsReady = value; }

    void Start();
    void OnEnable();
    void OnDisable();
    void OnStartClient() override;
    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override;
    void OnDeserialize(Ref<NetworkReader> reader, bool initialState) override;
    void OnSceneLoaded(NuvroEngine::SceneManagement::Scene scene, NuvroEngine::SceneManagement::LoadSceneMode mode);
    void SendReadyMessage();
    void SendNotReadyMessage();
    void SendSceneLoadedMessage();
    void LeaveLobby();
    void OnGUI();

    virtual void OnEnteredLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnReadyStateChanged(bool readyState) { (void)readyState; }

    // The default interface's controls; tests record them.
    virtual void DrawLabel(Rect position, Ref<System::String> text);
    virtual bool DrawButton(Rect position, Ref<System::String> text);

    bool m_ShowLobbyGUI;
    uint8_t m_Slot;
    bool m_IsReady;

private:
    static Ref<NetworkLobbyManager> FindLobbyManager();
    void SendReadyState(bool readyState);
};
} // namespace NuvroEngine::Networking
