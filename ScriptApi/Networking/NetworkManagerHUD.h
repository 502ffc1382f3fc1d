#pragma once
// A ready-made control panel for the network manager on the same object: buttons to start
// a host, a client or a server, to stop, to mark the client ready, and to create, list and
// join matches; and the keyboard shortcuts S (server), H (host), C (client) and X (stop).
// It keeps no networking state of its own.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::Networking
{
class NetworkManager;

class NetworkManagerHUD : public NuvroEngine::NovaBehaviour
{
public:
    // The platform that may be no server and offers no matchmaking.
    static constexpr int32_t kRestrictedPlatform = 17;

    void ctor();

    Ref<NetworkManager> manager() const;
    bool showPanel() const { return m_ShowPanel; }
    void set_showPanel(bool value) { m_ShowPanel = value; }
    int32_t panelLeft() const { return m_PanelLeft; }
    void set_panelLeft(int32_t value) { m_PanelLeft = value; }
    int32_t panelTop() const { return m_PanelTop; }
    void set_panelTop(int32_t value) { m_PanelTop = value; }
    bool serverChoiceOpen() const { return m_ServerChoiceOpen; }

    void Awake();
    void Update();
    void OnGUI();

    // The panel's elements and the key test; tests record them.
    virtual bool DrawButton(Rect position, Ref<System::String> text);
    virtual void DrawLabel(Rect position, Ref<System::String> text);
    virtual Ref<System::String> DrawTextField(Rect position, Ref<System::String> text);
    virtual void DrawBox(Rect position, Ref<System::String> text);
    virtual bool KeyPressed(int32_t keyCode);

    Ref<NetworkManager> m_Manager;
    bool m_ShowPanel;
    int32_t m_PanelLeft;
    int32_t m_PanelTop;
    bool m_ServerChoiceOpen;

private:
    bool NotConnecting();
    void MatchmakingSection(float x, float y);
};
} // namespace NuvroEngine::Networking
