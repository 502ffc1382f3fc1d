/*
 * Builds text in a single UTF-16 array that is replaced by a larger one when it runs out of room.
 * Both Append overloads call Reserve first, then write behind the current text and advance
 * m_Length. Units beyond m_Length are leftover room and are never exposed by Chars or View. The
 * mutating calls return the builder itself so that they can be chained.
 */
#include "Platform/ScriptRuntime/ScriptStringBuilder.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace System::Text
{
void StringBuilder::ctor(int32_t capacity)
{
    if (capacity < 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "capacity");
    // A capacity of 0 still allocates one unit.
    m_ChunkChars = ScriptRuntime::NewArray<char16_t>(std::max(capacity, 1));
    m_Length = 0;
}

void StringBuilder::Reserve(int64_t needed)
{
    // The needed length arrives in 64 bits, so a full builder plus one unit shows up here as
    // 2147483648 instead of wrapping to a negative number.
    if (needed > INT32_MAX)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "requiredLength");
    if (needed <= Capacity())
        return;
    // Doubles from at least 16: with capacity 2 and 43 units needed it goes 16, 32, 64. Doubling
    // in 64 bits cannot overflow, and clamping the result to INT32_MAX still covers the need,
    // which was checked above.
    int64_t capacity = std::max<int64_t>(Capacity(), 16);
    while (capacity < needed)
        capacity *= 2;
    Ref<ScriptRuntime::Array<char16_t>> grown = ScriptRuntime::NewArray<char16_t>(static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX)));
    if (m_Length > 0)
        std::copy(m_ChunkChars->begin(), m_ChunkChars->begin() + m_Length, grown->begin());
    m_ChunkChars = std::move(grown);
}

Ref<StringBuilder> StringBuilder::Append(Ref<System::String> value)
{
    if (value.Get() != nullptr && value->Length() > 0)
    {
        // Must run before begin() is taken below, because it may replace the array.
        Reserve(static_cast<int64_t>(m_Length) + value->Length());
        std::copy(value->Chars(), value->Chars() + value->Length(), m_ChunkChars->begin() + m_Length);
        m_Length += value->Length();
    }
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(char16_t value)
{
    Reserve(static_cast<int64_t>(m_Length) + 1);
    m_ChunkChars->begin()[m_Length++] = value;
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Clear()
{
    // The array is kept, so later appends reuse its capacity.
    m_Length = 0;
    return Ref<StringBuilder>(this);
}

char16_t StringBuilder::Chars(int32_t index) const
{
    if (index < 0 || index >= m_Length)
        ScriptRuntime::ArrayObject::RaiseIndexOutOfRange();
    return static_cast<const char16_t*>(m_ChunkChars->Data())[index];
}

std::u16string_view StringBuilder::View() const
{
    // Returns before touching the array, which may not exist while the length is 0.
    if (m_Length == 0)
        return {};
    return std::u16string_view(static_cast<const char16_t*>(m_ChunkChars->Data()), static_cast<size_t>(m_Length));
}
} // namespace System::Text

NUVRO_SCRIPT_CLASS(System::Text::StringBuilder, ScriptRuntime::Object, "corlib.dll", "System.Text", "StringBuilder")
{
    c.Field("m_ChunkChars", &System::Text::StringBuilder::m_ChunkChars);
    c.Field("m_ChunkLength", &System::Text::StringBuilder::m_Length);
    c.Method("get_Length", &System::Text::StringBuilder::Length);
    c.Method("get_Chars", &System::Text::StringBuilder::Chars);
}
