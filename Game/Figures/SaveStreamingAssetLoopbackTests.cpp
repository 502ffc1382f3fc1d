// A streaming asset read over a URL: the save system downloads it with the engine's
// legacy download object from a loopback HTTP server, through the shell's connection, and
// installs it in the save folder only when it decodes (a cut-off file is refused).

#include "Game/Figures/SaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace
{
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

// Kept at file level because the path functions below are registered as plain functions and cannot
// reach the fixture.
std::string s_DownloadPersistentRoot;
std::string s_DownloadStreamingUrl;

Ref<System::String> ReadDownloadPersistentPath()
{
    return System::String::New(s_DownloadPersistentRoot);
}

// Reads the string when it is called, so the test can set the URL after SetUp has registered the
// function.
Ref<System::String> ReadDownloadStreamingPath()
{
    return System::String::New(s_DownloadStreamingUrl);
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<uint8_t> DownloadedFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveStreamingDownloadTest : public WebRequestScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        WebRequestScriptRuntimeTest::SetUp();
        InstallWWWConnection();
        s_DownloadPersistentRoot = TestEnvironment::MakeTempFolder("persistent");
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_persistentDataPath()", &ReadDownloadPersistentPath);
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_streamingAssetsPath()", &ReadDownloadStreamingPath);
        // Drops the save system's static state, so that a save from an earlier test cannot answer
        // in place of the downloaded one.
        SaveSystem::ResetStatics();
        // Loading an asset waits for its download, and the wait pumps the test environment so that
        // the download can move on within the call.
        Game::Figures::SaveSystemComponent::SetDownloadWait([this] { m_Environment.Pump(nullptr); }, nullptr);
    }
    void TearDown() override
    {
        SaveSystem::ResetStatics();
        RemoveWWWConnection();
        WebRequestScriptRuntimeTest::TearDown();
    }
};

TEST_F(SaveStreamingDownloadTest, ADownloadedSaveIsInstalledAndACutOffOneIsRefused)
{
    Ref<Game::Core::SaveData> shipped = ScriptRuntime::New<Game::Core::SaveData>();
    shipped->SetInt(System::String::New("coins"), 12);
    const std::vector<uint8_t> good = Game::Figures::EncodeSaveObject(shipped.Get(), nullptr);
    // Built from iterators, so zero bytes in the stream do not cut the text short.
    const std::string goodText(good.begin(), good.end());
    // The handler holds goodText by reference; declared before the server, it outlives it.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request, size_t) {
        if (request.target == "/Raw/good.dat")
            return LoopbackHttpServer::Response(200, {}, goodText);
        // Answers 200 with the first half of the bytes, so the status gives no hint and the
        // refusal has to come from decoding.
        if (request.target == "/Raw/cut.dat")
            return LoopbackHttpServer::Response(200, {}, goodText.substr(0, goodText.size() / 2));
        return LoopbackHttpServer::Response(404, {}, "no such file");
    });
    // Known only once the server is running, hence set here and not in SetUp.
    s_DownloadStreamingUrl = server.Url("/Raw");
    LogCapture quiet;

    SaveSystem::LoadStreamingAsset("good.dat", SaveSystem::kMainFileName);
    EXPECT_EQ(good, DownloadedFileBytes(SaveSystem::MainPath()));
    EXPECT_EQ(12, SaveSystem::GetInt("coins")) << "the installed file is the main save";

    // Aimed at the same main file, which must still hold the good bytes afterwards rather than
    // half a save or none.
    SaveSystem::LoadStreamingAsset("cut.dat", SaveSystem::kMainFileName);
    EXPECT_EQ(good, DownloadedFileBytes(SaveSystem::MainPath())) << "a cut-off file is not installed";
    SaveSystem::LoadStreamingAsset("missing.dat", "");
    // The 404 answer has a body too, and that text must not end up as a file in the save folder.
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::SaveDirectory() + "/missing.dat"));
    // The call returns nothing the test could check, so the failure is looked for in the log, by
    // the file's name.
    EXPECT_TRUE(quiet.Contains("missing.dat"));
}
} // namespace
