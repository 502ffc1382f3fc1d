#pragma once
// System.Text.StringBuilder of the class library, kept to what script code asks of it: a
// run of UTF-16 units that strings and single units are appended to, read by index,
// emptied and turned into a string. The units live in one array that doubles when full.

#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System::Text
{
class StringBuilder final : public ScriptRuntime::Object
{
public:
    void ctor() { ctor(16); }
    // A negative capacity raises ArgumentOutOfRangeException "capacity".
    void ctor(int32_t capacity);

    // A null string appends nothing.
    Ref<StringBuilder> Append(Ref<System::String> value);
    Ref<StringBuilder> Append(char16_t value);
    Ref<StringBuilder> Clear();

    int32_t Length() const { return m_Length; }
    int32_t Capacity() const { return m_ChunkChars.Get() != nullptr ? m_ChunkChars->Length() : 0; }
    // An index outside 0 .. Length - 1 raises IndexOutOfRangeException.
    char16_t Chars(int32_t index) const;
    // The Length units written so far.
    std::u16string_view View() const;
    Ref<System::String> ToString() const { return System::String::NewUtf16(View()); }

    Ref<ScriptRuntime::Array<char16_t>> m_ChunkChars;
    int32_t m_Length;

private:
    void Reserve(int64_t needed);
};
} // namespace System::Text
