/*
 * Turns the URL the app was opened with into key and value parameters and hands them to the
 * subscribed handlers. OnOpenWithUrl checks the URL, cuts out the query, parses it and passes the
 * result to Deliver. With no handler subscribed the parameters wait in pending until FlushPending
 * is called. The running handler and the event are static, shared by all instances, and
 * ResetStatics clears both.
 */
#include "Game/Platform/URLSchemeHandler.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"

namespace Game::Platform
{
namespace
{
using ScriptRuntime::Ref;

URLSchemeHandler* s_RunningHandler = nullptr;

// The event is built on first use, so it does not depend on the order in which static objects are
// set up.
ScriptRuntime::InterlockedEvent<Ref<DeepLinkParameters>>& HandlerEvent()
{
    static ScriptRuntime::InterlockedEvent<Ref<DeepLinkParameters>> s_Handlers;
    return s_Handlers;
}

void LogDeepLink(const std::string& line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}

[[noreturn]] void Reject(const char* why)
{
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException", why);
}

// The limit applies to the unescaped text in UTF-8 bytes, so %41 counts as one and not three.
Ref<System::String> Unescape(std::string_view text, size_t maxLength)
{
    Ref<System::String> unescaped = NuvroEngine::WWW::UnescapeUrlText(System::String::New(std::string(text)));
    if (System::String::Utf8Of(unescaped).size() > maxLength)
        Reject("A deep-link parameter is too long.");
    return unescaped;
}
} // namespace

Ref<URLSchemeHandler> URLSchemeHandler::Instance()
{
    return Ref<URLSchemeHandler>(s_RunningHandler);
}

ScriptRuntime::InterlockedEvent<Ref<DeepLinkParameters>>& URLSchemeHandler::Handlers()
{
    return HandlerEvent();
}

void URLSchemeHandler::ResetStatics()
{
    s_RunningHandler = nullptr;
    HandlerEvent().Clear();
}

std::string_view URLSchemeHandler::QueryOf(std::string_view url)
{
    const size_t mark = url.find('?');
    if (mark == std::string_view::npos)
        return {};
    const std::string_view rest = url.substr(mark + 1);
    return rest.substr(0, rest.find('?'));
}

// Reads a=1&b=c=d as a with 1 and b with c=d. A closing & adds nothing, but an empty part between
// two of them has no equals sign and is rejected. An empty query gives an empty set of parameters.
Ref<DeepLinkParameters> URLSchemeHandler::ParseQuery(std::string_view query)
{
    Ref<DeepLinkParameters> parameters = ScriptRuntime::New<DeepLinkParameters>();
    while (!query.empty())
    {
        const size_t end = query.find('&');
        const std::string_view part = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const size_t equals = part.find('=');
        if (equals == std::string_view::npos)
            Reject("A deep-link parameter has no value.");
        // Checked before adding, so the set never grows past kMaxEntries.
        if (parameters->Count() >= kMaxEntries)
            Reject("A deep link has too many parameters.");
        // A second "=" stays in the value.
        parameters->Add(Unescape(part.substr(0, equals), kMaxKeyLength), Unescape(part.substr(equals + 1), kMaxValueLength));
    }
    return parameters;
}

void URLSchemeHandler::Awake()
{
    s_RunningHandler = this;
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void URLSchemeHandler::OnDestroy()
{
    // Another handler may have woken since and taken the place; it must not be cleared by the
    // older one's end.
    if (s_RunningHandler == this)
        s_RunningHandler = nullptr;
}

void URLSchemeHandler::OnOpenWithUrl(Ref<System::String> url)
{
    const std::string text = System::String::Utf8Of(url);
    if (text.empty())
    {
        NuvroEngine::Debug::LogError(System::String::New("Opened with an empty URL"));
        return;
    }
    if (text.size() > kMaxUrlLength)
    {
        NuvroEngine::Debug::LogError(System::String::New("Opened with a URL too long to read"));
        return;
    }
    LogDeepLink("Opened with " + text);
    // Dropped before parsing, which can throw. A rejected link then leaves no older link waiting,
    // though lastUrl already names the new one.
    pending = nullptr;
    lastUrl = url;
    const std::string_view query = QueryOf(text);
    // A URL without parameters is only logged here; it is still delivered, with an empty set.
    if (query.empty())
        LogDeepLink("The URL has no parameters");
    Ref<DeepLinkParameters> parameters = ParseQuery(query);
    int32_t position = 0;
    for (const auto& entry : parameters->Entries())
        LogDeepLink(std::to_string(++position) + ": " + System::String::Utf8Of(entry.key) + " = " + System::String::Utf8Of(entry.value));
    Deliver(parameters);
}

// There is one waiting place, so only the latest undelivered link is kept.
void URLSchemeHandler::Deliver(Ref<DeepLinkParameters> parameters)
{
    if (HandlerEvent().IsEmpty())
    {
        pending = parameters;
        return;
    }
    HandlerEvent().Invoke(parameters);
}

void URLSchemeHandler::FlushPending()
{
    if (pending == nullptr || HandlerEvent().IsEmpty())
        return;
    Ref<DeepLinkParameters> parameters = pending;
    // Emptied before the handlers run, so a handler that calls FlushPending again does not get the
    // same link twice, and a link stored meanwhile is not wiped.
    pending = nullptr;
    HandlerEvent().Invoke(parameters);
}

void URLSchemeHandler::ClearLastUrl(bool clear)
{
    if (clear)
        lastUrl = nullptr;
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::URLSchemeHandler, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "URLSchemeHandler")
{
    c.Field("pending", &Game::Platform::URLSchemeHandler::pending);
    c.Field("lastUrl", &Game::Platform::URLSchemeHandler::lastUrl);
    c.Method("Awake", &Game::Platform::URLSchemeHandler::Awake);
    c.Method("OnDestroy", &Game::Platform::URLSchemeHandler::OnDestroy);
    c.Method("OnOpenWithUrl", &Game::Platform::URLSchemeHandler::OnOpenWithUrl);
    c.Method("FlushPending", &Game::Platform::URLSchemeHandler::FlushPending);
    c.Method("ClearLastUrl", &Game::Platform::URLSchemeHandler::ClearLastUrl);
}
