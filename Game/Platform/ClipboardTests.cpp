// The script side of the clipboard and the URL check over the plug-in's entries: texts go in
// and come back as UTF-8 copies, setting is skipped where the platform is 0, an empty
// clipboard reads as null, and the URL check answers what the plug-in says.

#include "Game/Platform/Clipboard.h"
#include "Game/Platform/URLSchemeCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/TestPluginEntries.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using Game::Platform::Clipboard;
using Game::Platform::URLSchemeCheck;

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Clipboard tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; }).Static();
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
    }
    void TearDown() override
    {
        m_Entries.reset();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
    int32_t m_Platform = 8;
};

TEST_F(ClipboardTest, TextsGoThroughThePlugInAndAnEmptyClipboardReadsAsNull)
{
    EXPECT_EQ(nullptr, Clipboard::GetText().Get());

    Clipboard::SetText(System::String::New("Zoë ✓"));
    EXPECT_EQ(std::vector<std::string>({"ClipboardGetText", "ClipboardSetText \"Zoë ✓\""}), m_Entries->Calls());
    const ScriptRuntime::Ref<System::String> back = Clipboard::GetText();
    ASSERT_NE(nullptr, back.Get());
    EXPECT_EQ("Zoë ✓", back->ToUtf8());
    EXPECT_EQ(1, m_Entries->ClipboardCopiesHandedOut());

    Clipboard::SetText(nullptr);
    EXPECT_EQ("ClipboardSetText null", m_Entries->Calls().back()) << "a missing text reaches the plug-in as null, which reads it as empty";

    m_Platform = 0;
    m_Entries->ClearCalls();
    Clipboard::SetText(System::String::New("ignored"));
    EXPECT_TRUE(m_Entries->Calls().empty()) << "skipped where the platform is 0";
}

TEST_F(ClipboardTest, TheURLCheckAnswersWhatThePlugInSays)
{
    m_Entries->SetInstalledUrls({"figures://"});
    EXPECT_TRUE(URLSchemeCheck::IsAvailable(System::String::New("figures://")));
    EXPECT_FALSE(URLSchemeCheck::IsAvailable(System::String::New("other://")));
    EXPECT_FALSE(URLSchemeCheck::IsAvailable(nullptr));
    EXPECT_EQ("CheckURLSchemeAvailable null", m_Entries->Calls().back());
}
} // namespace
