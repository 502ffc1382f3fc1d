/*
 * Ties the accept button's click to Accept while the panel is enabled. OnEnable and OnDisable
 * share m_AcceptHandler, the token that the subscription returns and its removal needs. The block
 * at the end registers the buttons and methods with the script runtime under their names.
 */
#include "Game/FrontEnd/Title/PolicyNoticePanel.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::FrontEnd
{
void PolicyNoticePanel::OnEnable()
{
    // Zero stands for "not subscribed", so a repeated enable without a disable in between adds no
    // second handler and one click runs Accept once.
    if (acceptButton != nullptr && m_AcceptHandler == 0)
        m_AcceptHandler = acceptButton->Item().OnClick.Add([this] { Accept(); });
}

void PolicyNoticePanel::OnDisable()
{
    if (acceptButton != nullptr && m_AcceptHandler != 0)
        acceptButton->Item().OnClick.Remove(m_AcceptHandler);
    // Cleared even when the button is null, so the next enable can subscribe afresh.
    m_AcceptHandler = 0;
}

void PolicyNoticePanel::Accept()
{
    Game::Core::PlayOneShotEffect(kAcceptSound);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(kAcceptedPreferenceKey), 1);
    NuvroEngine::PlayerPrefs::Save();
    gameObject()->SetActive(false);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::PolicyNoticePanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "PolicyNoticePanel")
{
    using Game::FrontEnd::PolicyNoticePanel;
    c.Field("firstPageButton", &PolicyNoticePanel::firstPageButton);
    c.Field("secondPageButton", &PolicyNoticePanel::secondPageButton);
    c.Field("acceptButton", &PolicyNoticePanel::acceptButton);
    c.Method("OnEnable", &PolicyNoticePanel::OnEnable);
    c.Method("OnDisable", &PolicyNoticePanel::OnDisable);
    c.Method("Accept", &PolicyNoticePanel::Accept);
}
