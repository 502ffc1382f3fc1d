/*
 * Defines a plain script object whose fields are filled together by the four-argument constructor,
 * or one by one after the default constructor, which starts with an empty text.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// Three numbers and a text handed between screens.
class ConfigRecord : public ScriptRuntime::Object
{
public:
    void ctor() { Text = System::String::New(""); }
    void ctor(int32_t first, int32_t second, int32_t third, ScriptRuntime::Ref<System::String> text)
    {
        First = first;
        Second = second;
        Third = third;
        // A null text is stored as null here, unlike the default constructor's empty string.
        Text = std::move(text);
    }

    int32_t First;
    int32_t Second;
    int32_t Third;
    ScriptRuntime::Ref<System::String> Text;
};
} // namespace Game::Core
