#pragma once
// The notice panel the player accepts once: its accept button plays a sound, remembers
// the acceptance in the player preferences, saves them and closes the panel. Its button
// handlers are held while the panel is enabled.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class PolicyNoticePanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kAcceptedPreferenceKey = "PolicyAccepted";
    static constexpr const char* kAcceptSound = "NoticeAccept";

    void OnEnable();
    void OnDisable();
    void Accept();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> firstPageButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> secondPageButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> acceptButton;

private:
    int m_AcceptHandler = 0;
};
} // namespace Game::FrontEnd
