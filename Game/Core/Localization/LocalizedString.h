#pragma once
// A text given either as it is or by a localization key: the key's localized text when
// the key is not empty, else the plain text.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class LocalizedString : public ScriptRuntime::Object
{
public:
    void ctor() {}

    // The localized text of the key when there is a key, else the plain text; empty when
    // both are.
    ScriptRuntime::Ref<System::String> Resolve() const;
    bool IsEmpty() const;

    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<System::String> key;
};
} // namespace Game::Core
