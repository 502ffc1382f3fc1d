#pragma once
// The receiver of the URLs that open the app: the shell sends OnOpenWithUrl to the object
// "!URLSchemeHandler", and the URL's query reaches the game's handlers as a dictionary of
// plain texts. A dictionary that arrives before any handler is attached waits until the
// first subscriber flushes. Queries come from outside the app: their size is bounded, and
// a malformed one delivers nothing.

#include <cstddef>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
using DeepLinkParameters = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>>;

class URLSchemeHandler : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kObjectName = "!URLSchemeHandler";
    static constexpr size_t kMaxUrlLength = 4096;
    static constexpr int32_t kMaxEntries = 32;
    static constexpr size_t kMaxKeyLength = 64;
    static constexpr size_t kMaxValueLength = 1024;

    // The running handler, or none.
    static ScriptRuntime::Ref<URLSchemeHandler> Instance();
    // The game's handlers of the delivered parameters.
    static ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<DeepLinkParameters>>& Handlers();
    static void ResetStatics();

    // The query between the first "?" and a second one, or "".
    static std::string_view QueryOf(std::string_view url);
    // The query's parameters, unescaped. A part without "=", a repeated key or a query past
    // the bounds raises System.ArgumentException.
    static ScriptRuntime::Ref<DeepLinkParameters> ParseQuery(std::string_view query);

    void Awake();
    void OnDestroy();
    void OnOpenWithUrl(ScriptRuntime::Ref<System::String> url);
    void FlushPending();
    void ClearLastUrl(bool clear);

    ScriptRuntime::Ref<DeepLinkParameters> pending;
    ScriptRuntime::Ref<System::String> lastUrl;

private:
    void Deliver(ScriptRuntime::Ref<DeepLinkParameters> parameters);
};
} // namespace Game::Platform
