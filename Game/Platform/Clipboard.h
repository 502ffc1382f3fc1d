#pragma once
// The system clipboard's text, through the plug-in: setting it is skipped where the
// application platform is 0; an empty clipboard reads as null.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Platform
{
class Clipboard : public ScriptRuntime::Object
{
public:
    static void SetText(ScriptRuntime::Ref<System::String> text);
    static ScriptRuntime::Ref<System::String> GetText();
};
} // namespace Game::Platform
