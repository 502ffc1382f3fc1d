#pragma once
// Test support: the plug-in's entry points as fakes, registered under the names the game
// declares them by for the object's lifetime (after the runtime has started). Every call is
// kept as one line, the entry's name and its texts quoted ("SocialDisplayStoreProduct
// \"123\"", a null text as null); the URL test answers from a set of installed URLs and the
// clipboard keeps its text.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace Game::Platform
{
class TestPluginEntries
{
public:
    TestPluginEntries();
    ~TestPluginEntries();
    TestPluginEntries(const TestPluginEntries&) = delete;
    TestPluginEntries& operator=(const TestPluginEntries&) = delete;

    std::vector<std::string> Calls() const;
    size_t CountOf(const std::string& entry) const;
    void ClearCalls();

    // What SocialIsGameCenterAvailable answers.
    void SetGameCenterAvailable(bool available);
    // URLs CheckURLSchemeAvailable answers true for.
    void SetInstalledUrls(std::set<std::string> urls);
    // The clipboard's text; unset, ClipboardGetText hands out null.
    void SetClipboard(const char* text);
    // The heap copies ClipboardGetText handed out.
    int ClipboardCopiesHandedOut() const;

private:
    void Record(std::string line);
    static std::string Quoted(const char* text);

    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    bool m_GameCenterAvailable = false;
    std::set<std::string> m_InstalledUrls;
    bool m_HasClipboard = false;
    std::string m_Clipboard;
    int m_ClipboardCopies = 0;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace Game::Platform
