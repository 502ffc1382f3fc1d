#pragma once
// A display text with the localization key it comes from; the resolved key is the key,
// or the text itself when no key is set.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class TextKeyPair : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> ResolvedKey() const
    {
        return Key.Get() != nullptr && Key->Length() > 0 ? Key : Text;
    }

    ScriptRuntime::Ref<System::String> Text;
    ScriptRuntime::Ref<System::String> Key;
};
} // namespace Game::Core
