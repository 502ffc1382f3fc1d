#pragma once
// The legacy download class: making one sends a web request at once (a GET, a form or
// raw data posted), and a coroutine that yields it waits until the request is done.
// Its bytes and text are the download handler's; a network error gives empty ones and
// an HTTP status of 400 or more shows only in `error`. Reading a local file before it
// is done waits for it, within a budget; reading anything else early logs an error.
// Disposing releases the request; afterwards only keepWaiting answers (false).

#include <cstdint>
#include <functional>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"
#include "ScriptApi/NuvroWebRequestModule/WebForm.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class WWW : public CustomYieldInstruction
{
public:
    using ByteArray = ScriptRuntime::Array<uint8_t>;

    void ctor(Ref<System::String> url);
    void ctor(Ref<System::String> url, Ref<WebForm> form);
    // Null data sends a POST without a body; an empty array raises ArgumentException.
    void ctor(Ref<System::String> url, Ref<ByteArray> postData);

    static Ref<System::String> EscapeUrlText(Ref<System::String> s);
    static Ref<System::String> EscapeUrlText(Ref<System::String> s, Ref<System::Text::Encoding> e);
    static Ref<System::String> UnescapeUrlText(Ref<System::String> s);
    static Ref<System::String> UnescapeUrlText(Ref<System::String> s, Ref<System::Text::Encoding> e);

    bool isDone();
    bool keepWaiting() override;
    Ref<System::String> url();
    uint64_t bytesDownloaded();
    Ref<ByteArray> bytes();
    Ref<System::String> text();
    Ref<System::String> error();
    void Dispose();

    // How a read of a local file waits for it: `step` runs between two looks at the
    // request (by default it yields the thread), `now` is the clock in seconds the
    // budget is measured on. Tests install their own; null restores the defaults.
    static void SetLocalFileWait(std::function<void()> step, std::function<double()> now);
    static constexpr double kLocalFileWaitBudgetSeconds = 30.0;

    Ref<Networking::NuvroWebRequest> m_Request;

private:
    bool WaitUntilCompleted();
};
} // namespace NuvroEngine
