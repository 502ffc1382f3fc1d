#pragma once
// The operation a begun web request hands scripts: an AsyncOperation over the native
// request's operation.

#include "ScriptApi/CoreModule/EngineCallbacks.h"

namespace NuvroEngine::Networking
{
class NuvroWebRequestAsyncOperation : public NuvroEngine::AsyncOperation
{
};
} // namespace NuvroEngine::Networking
