#pragma once
// The class library's text writer and console: scripts write through Console, which
// hands the text to the writer installed as its output. Every write reaches one of the
// writer's three Write overloads; the line forms add "\n" through them. Without an
// installed writer the console's text is dropped.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System::IO
{
class TextWriter : public ScriptRuntime::Object
{
public:
    // The base writer writes nothing; a console writer overrides all three.
    virtual void Write(char16_t) {}
    virtual void Write(Ref<System::String>) {}
    // count characters of buffer from index; a null buffer raises ArgumentNullException
    // "buffer", a range outside it ArgumentOutOfRangeException or ArgumentException.
    virtual void Write(Ref<ScriptRuntime::Array<char16_t>>, int32_t, int32_t) {}
    void WriteLine(Ref<System::String> value);

    // The string of count characters of buffer from index, with the checks above.
    static Ref<System::String> StringOfRange(const Ref<ScriptRuntime::Array<char16_t>>& buffer, int32_t index, int32_t count);
};
} // namespace System::IO

namespace System
{
class Console : public ScriptRuntime::Object
{
public:
    // A null writer raises ArgumentNullException "newOut".
    static void SetOut(Ref<IO::TextWriter> newOut);
    static Ref<IO::TextWriter> Out();
    static void Write(Ref<String> value);
    static void WriteLine(Ref<String> value);
};
} // namespace System
