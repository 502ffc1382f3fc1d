// The deep-link test screen: a URL that opened the app before the screen started is shown
// once it starts, later ones as they come, none after it is gone; its buttons open the app's
// own URL with escaped values while the screen is enabled.

#include "Game/Platform/DeepLinkDemo.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::DeepLinkDemo;
using Game::Platform::URLSchemeHandler;
using ScriptRuntime::Ref;
using Sprite2DToolkit::UIItemComponent;

class DeepLinkDemoTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Application::OpenURL(System.String)", [this](ScriptRuntime::Object* url) {
            m_Opened.push_back(System::String::Utf8Of(static_cast<System::String*>(url)));
        }).Static();
        URLSchemeHandler::ResetStatics();
        m_Receiver = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(URLSchemeHandler::kObjectName))->AddComponent<URLSchemeHandler>();
    }
    void TearDown() override
    {
        m_Demo = nullptr;
        m_Receiver = nullptr;
        DestroyCreatedGameObjects();
        URLSchemeHandler::ResetStatics();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    Ref<DeepLinkDemo> MakeDemo()
    {
        Ref<NuvroEngine::GameObject> screen = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("deep links"));
        screen->SetActive(false);
        Ref<DeepLinkDemo> demo = screen->AddComponent<DeepLinkDemo>();
        demo->output = screen->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        demo->plainButton = screen->AddComponent<UIItemComponent>();
        demo->oneValueButton = screen->AddComponent<UIItemComponent>();
        demo->twoValuesButton = screen->AddComponent<UIItemComponent>();
        demo->threeValuesButton = screen->AddComponent<UIItemComponent>();
        return demo;
    }
    std::string Shown() { return m_Demo->output->Text().Text(); }
    void ClickAll()
    {
        for (const Ref<UIItemComponent>& button : {m_Demo->plainButton, m_Demo->oneValueButton, m_Demo->twoValuesButton, m_Demo->threeValuesButton})
            button->Item().SimulateClick();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Opened;
    Ref<URLSchemeHandler> m_Receiver;
    Ref<DeepLinkDemo> m_Demo;
};

TEST_F(DeepLinkDemoTest, AnEarlierURLIsShownOnceTheScreenStartsAndNoneAfterItIsGone)
{
    m_Receiver->OnOpenWithUrl(System::String::New("nuvro://open?a=1&b=x%20y"));
    m_Demo = MakeDemo();
    m_Demo->gameObject()->SetActive(true);
    m_Demo->Start();
    EXPECT_EQ(std::string(DeepLinkDemo::kHeading) + "a = 1\nb = x y\n" + DeepLinkDemo::kClosing, Shown());

    m_Receiver->OnOpenWithUrl(System::String::New("nuvro://open"));
    EXPECT_EQ(std::string(DeepLinkDemo::kHeading) + DeepLinkDemo::kClosing, Shown());

    const Ref<Sprite2DToolkit::TextMeshComponent> output = m_Demo->output;
    NuvroEngine::Object::DestroyImmediate(m_Demo->gameObject().Get());
    EXPECT_EQ(0u, URLSchemeHandler::Handlers().Count()) << "the screen's handler is gone with it";
    m_Receiver->OnOpenWithUrl(System::String::New("nuvro://open?c=3"));
    EXPECT_NE(nullptr, m_Receiver->pending.Get()) << "with no handler the parameters wait again";
}

TEST_F(DeepLinkDemoTest, TheButtonsOpenTheAppsURLWithEscapedValuesWhileTheScreenIsEnabled)
{
    m_Demo = MakeDemo();
    ClickAll();
    EXPECT_TRUE(m_Opened.empty()) << "not connected before the screen is enabled";
    m_Demo->gameObject()->SetActive(true);
    ClickAll();
    const std::vector<std::string> expected{
        "nuvro://open",
        "nuvro://open?first=hello+world",
        "nuvro://open?first=hello+world&second=a%26b%3dc",
        "nuvro://open?first=hello+world&second=a%26b%3dc&third=Zo%c3%ab+%e2%9c%93",
    };
    EXPECT_EQ(expected, m_Opened);
    // What the buttons open comes back as the values they carry.
    std::vector<std::string> values;
    const Ref<Game::Platform::DeepLinkParameters> parameters = URLSchemeHandler::ParseQuery(URLSchemeHandler::QueryOf(expected[3]));
    for (const auto& entry : parameters->Entries())
        values.push_back(System::String::Utf8Of(entry.value.Get()));
    EXPECT_EQ((std::vector<std::string>{DeepLinkDemo::kFirstValue, DeepLinkDemo::kSecondValue, DeepLinkDemo::kThirdValue}), values);

    m_Demo->gameObject()->SetActive(false);
    m_Opened.clear();
    ClickAll();
    EXPECT_TRUE(m_Opened.empty()) << "disconnected when disabled";
}
} // namespace
