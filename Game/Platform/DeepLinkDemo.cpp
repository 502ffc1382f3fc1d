#include "Game/Platform/DeepLinkDemo.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

namespace Game::Platform
{
namespace
{
using ParametersHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<DeepLinkParameters>)>;

std::string EscapedValue(const char* value)
{
    return System::String::Utf8Of(NuvroEngine::WWW::EscapeUrlText(System::String::New(value)).Get());
}
} // namespace

std::string DeepLinkDemo::LineOf(const std::string& key, const std::string& value)
{
    return key + " = " + value + "\n";
}

std::string DeepLinkDemo::UrlWithValues(int count)
{
    const char* const names[] = {"first", "second", "third"};
    const char* const values[] = {kFirstValue, kSecondValue, kThirdValue};
    std::string url = kPlainUrl;
    for (int i = 0; i < count && i < 3; ++i)
        url += std::string(i == 0 ? "?" : "&") + names[i] + "=" + EscapedValue(values[i]);
    return url;
}

void DeepLinkDemo::Start()
{
    ScriptRuntime::Ref<URLSchemeHandler> receiver = URLSchemeHandler::Instance();
    if (receiver == nullptr)
        return;
    URLSchemeHandler::Handlers().Add(ParametersHandler(this, &DeepLinkDemo::Display));
    receiver->FlushPending();
}

void DeepLinkDemo::OnDestroy()
{
    if (URLSchemeHandler::Instance() != nullptr)
        URLSchemeHandler::Handlers().Remove(ParametersHandler(this, &DeepLinkDemo::Display));
}

void DeepLinkDemo::OnEnable()
{
    Connect(plainButton.Get(), m_PlainHandler, 0);
    Connect(oneValueButton.Get(), m_OneValueHandler, 1);
    Connect(twoValuesButton.Get(), m_TwoValuesHandler, 2);
    Connect(threeValuesButton.Get(), m_ThreeValuesHandler, 3);
}

void DeepLinkDemo::OnDisable()
{
    Disconnect(plainButton.Get(), m_PlainHandler);
    Disconnect(oneValueButton.Get(), m_OneValueHandler);
    Disconnect(twoValuesButton.Get(), m_TwoValuesHandler);
    Disconnect(threeValuesButton.Get(), m_ThreeValuesHandler);
}

void DeepLinkDemo::Display(ScriptRuntime::Ref<DeepLinkParameters> parameters)
{
    std::string text = kHeading;
    if (parameters != nullptr)
        for (const auto& entry : parameters->Entries())
            text += LineOf(System::String::Utf8Of(entry.key.Get()), System::String::Utf8Of(entry.value.Get()));
    text += kClosing;
    if (output != nullptr)
        output->Text().SetText(text);
}

void DeepLinkDemo::Connect(Sprite2DToolkit::UIItemComponent* button, int& handler, int values)
{
    if (button == nullptr || handler != 0)
        return;
    handler = button->Item().OnClick.Add([values] { NuvroEngine::Application::OpenURL(System::String::New(UrlWithValues(values))); });
}

void DeepLinkDemo::Disconnect(Sprite2DToolkit::UIItemComponent* button, int& handler)
{
    if (button != nullptr && handler != 0)
        button->Item().OnClick.Remove(handler);
    handler = 0;
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::DeepLinkDemo, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "DeepLinkDemo")
{
    using Game::Platform::DeepLinkDemo;
    c.Field("output", &DeepLinkDemo::output);
    c.Field("plainButton", &DeepLinkDemo::plainButton);
    c.Field("oneValueButton", &DeepLinkDemo::oneValueButton);
    c.Field("twoValuesButton", &DeepLinkDemo::twoValuesButton);
    c.Field("threeValuesButton", &DeepLinkDemo::threeValuesButton);
    c.Method("Start", &DeepLinkDemo::Start);
    c.Method("OnDestroy", &DeepLinkDemo::OnDestroy);
    c.Method("OnEnable", &DeepLinkDemo::OnEnable);
    c.Method("OnDisable", &DeepLinkDemo::OnDisable);
    c.Method("Display", &DeepLinkDemo::Display);
}
