// The URL behaviours: the action switches every plain link to a secure one when its settings
// ask for it (and only then), opens the URL and logs it; the button opens it as given.

#include "Game/Platform/OpenUrlAction.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::OpenUrlAction;
using Game::Platform::OpenUrlButton;
using Game::Platform::OpenUrlSettings;
using ScriptRuntime::Ref;

// Replaces the application's open call with a recorder, so no browser starts and the tests can
// compare the exact URLs.
class OpenUrlActionTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added ahead of the base SetUp, so the game's image is already on the list when that
        // runs.
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Application::OpenURL(System.String)", [this](ScriptRuntime::Object* url) {
            // A missing URL is recorded as "null", so it shows up in a comparison instead of being
            // read as a string.
            m_Opened.push_back(url == nullptr ? "null" : System::String::Utf8Of(static_cast<System::String*>(url)));
        }).Static();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the objects go while the fakes still
        // stand, and the base fixture comes last.
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Opened;
};

TEST_F(OpenUrlActionTest, TheActionMakesEveryPlainLinkSecureOnlyWhenItsSettingsSaySo)
{
    Ref<OpenUrlAction> action = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"))->AddComponent<OpenUrlAction>();
    // Holds two plain links, the second inside the query, so replacing just the first would be
    // noticed.
    const char* url = "http://a.example/?next=http://b.example";
    action->OpenUrl(System::String::New(url));
    EXPECT_EQ(std::vector<std::string>{url}, m_Opened) << "no settings: as given";

    Ref<OpenUrlSettings> settings = NuvroEngine::ScriptableObject::CreateInstance<OpenUrlSettings>();
    // The action and the test hold the same settings object, so the flag set for a row below
    // reaches the action without assigning it again.
    action->settings = settings;
    const struct
    {
        bool secure;
        const char* given;
        const char* opened;
    } cases[] = {
        {false, url, url},
        {true, url, "https://a.example/?next=https://b.example"},
        {true, "https://c.example", "https://c.example"},
        {true, "mailto:x@example.com", "mailto:x@example.com"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.given);
        settings->useSecureLinks = test.secure;
        m_Opened.clear();
        m_Log.clear();
        action->OpenUrl(System::String::New(test.given));
        EXPECT_EQ(std::vector<std::string>{test.opened}, m_Opened);
        // The "3: " in front is not part of OpenUrl's text; it belongs to the recorded form of the
        // log line. The rest proves that the rewritten URL is logged, not the given one.
        EXPECT_EQ(std::vector<std::string>{std::string("3: ") + OpenUrlAction::kOpenLog + test.opened}, m_Log);
    }
}

TEST_F(OpenUrlActionTest, TheButtonOpensTheURLAsGiven)
{
    // The button has no settings, so a plain link must come through unchanged.
    Ref<OpenUrlButton> button = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"))->AddComponent<OpenUrlButton>();
    button->OpenUrl(System::String::New("http://a.example"));
    EXPECT_EQ(std::vector<std::string>{"http://a.example"}, m_Opened);
}
} // namespace
