/*
 * Stands in for the plug-in by registering one fake for each entry point the tests may reach. Each
 * fake first records its call as a line of text, then answers from state the test has set. Calls
 * and CountOf read those lines back. One mutex guards the lines and the answers, so every method
 * takes it for a short time and none calls another while holding it.
 */
#include "Game/Platform/TestPluginEntries.h"

#include <cstdlib>
#include <cstring>

#include "Game/Platform/PluginEntryCalls.h"

namespace Game::Platform
{
namespace
{
template<typename Call>
constexpr const char* NameOf()
{
    return Call::kScriptName;
}
} // namespace

TestPluginEntries::TestPluginEntries() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    ScriptRuntime::FakeInternalCalls& fakes = *m_Fakes;
// One token gives both the registered script name and the recorded text, so the two cannot drift
// apart. It suits only entries without arguments and without a result.
#define NUVRO_TEST_PLAIN_ENTRY(method) \
    fakes.Add<void()>(NameOf<PluginEntryCalls::method>(), [this] { Record(#method); })
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayMoreQMGames);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayAchievementsUnavailable);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayLeaderboardsUnavailable);
    NUVRO_TEST_PLAIN_ENTRY(SocialOpenPrivacyPolicy);
    NUVRO_TEST_PLAIN_ENTRY(SocialOpenTermsOfUse);
    NUVRO_TEST_PLAIN_ENTRY(SocialOpenNoInternetAlertView);
    NUVRO_TEST_PLAIN_ENTRY(SocialOpenInAppWarning);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayLeaderboards);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayAchievements);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayRateThisGame);
    NUVRO_TEST_PLAIN_ENTRY(SocialDisplayTermsIfNotAccepted);
    NUVRO_TEST_PLAIN_ENTRY(SocialGetLocale);
#undef NUVRO_TEST_PLAIN_ENTRY
    fakes.Add<uint8_t()>(NameOf<PluginEntryCalls::SocialIsGameCenterAvailable>(), [this]() -> uint8_t {
        // Record takes and releases the lock itself. It has to run before the lock is taken here,
        // since a std::mutex cannot be locked twice by one thread.
        Record("SocialIsGameCenterAvailable");
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_GameCenterAvailable ? 1 : 0;
    });
    fakes.Add<void(const char*, const char*, const char*, const char*, const char*)>(
        NameOf<PluginEntryCalls::SocialDisplayTermsOfServicePrivacyPolicy>(),
        [this](const char* title, const char* message, const char* terms, const char* privacy, const char* accept) {
            Record("SocialDisplayTermsOfServicePrivacyPolicy " + Quoted(title) + " " + Quoted(message) + " " + Quoted(terms) + " " + Quoted(privacy) +
                   " " + Quoted(accept));
        });
    fakes.Add<void(const char*)>(NameOf<PluginEntryCalls::SocialDisplayStoreProduct>(),
                                 [this](const char* product) { Record("SocialDisplayStoreProduct " + Quoted(product)); });
    fakes.Add<uint8_t(const char*)>(NameOf<PluginEntryCalls::CheckURLSchemeAvailable>(), [this](const char* url) -> uint8_t {
        Record("CheckURLSchemeAvailable " + Quoted(url));
        std::lock_guard<std::mutex> hold(m_Lock);
        // The null test comes first because the lookup builds a std::string from the pointer. A
        // URL counts as installed only when it equals an entry of the set in full.
        return url != nullptr && m_InstalledUrls.count(url) != 0 ? 1 : 0;
    });
    fakes.Add<void(const char*)>(NameOf<PluginEntryCalls::ClipboardSetText>(), [this](const char* text) {
        Record("ClipboardSetText " + Quoted(text));
        // A null text empties the clipboard instead of unsetting it, so a later read hands out an
        // empty text and not null.
        SetClipboard(text != nullptr ? text : "");
    });
    fakes.Add<char*()>(NameOf<PluginEntryCalls::ClipboardGetText>(), [this]() -> char* {
        Record("ClipboardGetText");
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_HasClipboard)
            return nullptr;
        // Each copy is allocated by strdup and belongs to the receiver, who has to free it. The
        // counter lets a test compare the copies handed out with those released.
        ++m_ClipboardCopies;
        return strdup(m_Clipboard.c_str());
    });
}

// Members are destroyed in reverse order of declaration. The fakes are declared last and so go
// first, before the lock and the lists their lambdas use.
TestPluginEntries::~TestPluginEntries() = default;

std::vector<std::string> TestPluginEntries::Calls() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Calls;
}

size_t TestPluginEntries::CountOf(const std::string& entry) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    size_t count = 0;
    // Matches the entry alone or followed by a space and its texts. Asking for
    // SocialDisplayAchievements therefore does not count SocialDisplayAchievementsUnavailable.
    for (const std::string& line : m_Calls)
        if (line == entry || line.compare(0, entry.size() + 1, entry + " ") == 0)
            ++count;
    return count;
}

void TestPluginEntries::ClearCalls()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Calls.clear();
}

void TestPluginEntries::SetGameCenterAvailable(bool available)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_GameCenterAvailable = available;
}

void TestPluginEntries::SetInstalledUrls(std::set<std::string> urls)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_InstalledUrls = std::move(urls);
}

void TestPluginEntries::SetClipboard(const char* text)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // The flag keeps an unset clipboard apart from an empty one, which the string alone could not
    // do.
    m_HasClipboard = text != nullptr;
    m_Clipboard = text != nullptr ? text : "";
}

int TestPluginEntries::ClipboardCopiesHandedOut() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_ClipboardCopies;
}

void TestPluginEntries::Record(std::string line)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Calls.push_back(std::move(line));
}

std::string TestPluginEntries::Quoted(const char* text)
{
    // A null gives the bare word and an empty text gives two quotes, so expected lines can tell
    // them apart.
    return text != nullptr ? "\"" + std::string(text) + "\"" : std::string("null");
}
} // namespace Game::Platform
