#pragma once

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// One battle phrase of a figure class: its name and the key of its text in the fixed
// text table.
class ClassPhraseEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<System::String> Key;
};
} // namespace Game::Core
