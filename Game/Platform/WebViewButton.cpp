/*
 * Opens the terms of use when its button is clicked. The click handler runs OpenTermsPage, which
 * looks up the scene's LegalPagesHolder at each click and passes the request to the
 * WebViewController beside it.
 */
#include "Game/Platform/WebViewButton.h"

#include "Game/Platform/WebViewController.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Platform
{
void WebViewButton::Start()
{
    if (button != nullptr && m_ClickHandler == 0)
        m_ClickHandler = button->Item().OnClick.Add([this] { OpenTermsPage(); });
}

void WebViewButton::OnDestroy()
{
    if (button != nullptr && m_ClickHandler != 0)
        button->Item().OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

void WebViewButton::OpenTermsPage()
{
    ScriptRuntime::Ref<LegalPagesHolder> holder = LegalPagesHolder::Find();
    if (holder == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoHolderError));
        return;
    }
    // The controller is fetched from the holder's own game object, so the two components have to
    // sit on the same one; the button itself may be anywhere in the scene.
    holder->gameObject()->GetComponent<WebViewController>()->OpenTermsOfUsePage();
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::WebViewButton, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "WebViewButton")
{
    c.Field("button", &Game::Platform::WebViewButton::button);
    c.Method("Start", &Game::Platform::WebViewButton::Start);
    c.Method("OnDestroy", &Game::Platform::WebViewButton::OnDestroy);
    c.Method("OpenTermsPage", &Game::Platform::WebViewButton::OpenTermsPage);
}
