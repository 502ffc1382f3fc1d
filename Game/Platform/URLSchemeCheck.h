#pragma once
// Whether the system can open a URL, that is whether an app answering its scheme is
// installed: asked of the plug-in. The plug-in never probes the system and answers that no
// other app is installed.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Platform
{
class URLSchemeCheck : public ScriptRuntime::Object
{
public:
    static bool IsAvailable(ScriptRuntime::Ref<System::String> url);
};
} // namespace Game::Platform
