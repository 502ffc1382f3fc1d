#pragma once
// A web request as script code sees it: started once, then read for its failures and
// the downloaded text, and disposed of. Only the members the script API's own code
// uses are here; the engine's request behind it comes with the web module's script
// class.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;

class NuvroWebRequest : public ScriptRuntime::Object
{
public:
    // Starts the request; the operation is done when the answer is in.
    virtual Ref<AsyncOperation> SendWebRequest() = 0;
    // No answer came (no connection, a refused or broken one).
    virtual bool isNetworkError() = 0;
    // An answer with an error status.
    virtual bool isHttpError() = 0;
    virtual Ref<System::String> error() = 0;
    // The text of what was downloaded; null without a download handler.
    virtual Ref<System::String> downloadedText() = 0;
    virtual void Dispose() = 0;
};
} // namespace NuvroEngine::Networking
