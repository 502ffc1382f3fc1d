#pragma once
// The core class library's object kinds that native code touches directly.
//
// String: header, int32 length in UTF-16 units at +16, UTF-16 characters from +20,
//         zero-terminated.
// Array:  32-byte header (object header, 8 bytes of bounds, int64 length at +24),
//         element i at +32 + i * element size.
// Boxed value: header, the value from +16.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace ScriptRuntime
{
class ArrayObject;
}

namespace System
{
using Object = ScriptRuntime::Object;
template<typename T>
using Ref = ScriptRuntime::Ref<T>;

struct IntPtr
{
    void* m_value;
};

class String final : public ScriptRuntime::Object
{
public:
    int32_t Length() const { return m_Length; }
    const char16_t* Chars() const { return m_Chars; }
    char16_t* Chars() { return m_Chars; }
    std::u16string_view View() const { return std::u16string_view(m_Chars, static_cast<size_t>(m_Length)); }
    std::string ToUtf8() const;
    // The text of a string that may be missing: "" for none.
    static std::string Utf8Of(const String* text) { return text != nullptr ? text->ToUtf8() : std::string(); }
    static std::string Utf8Of(const Ref<String>& text) { return Utf8Of(text.Get()); }

    // New strings: from UTF-8 (invalid sequences become U+FFFD) or UTF-16.
    static Ref<String> New(std::string_view utf8);
    static Ref<String> NewUtf16(std::u16string_view utf16);
    static Ref<String> Empty();
    // Writes utf8 over this string's text when the caller's reference is its only one and
    // the text has as many UTF-16 units: what replacing it with a new string of that text
    // would leave, without making one and destroying this one. False leaves it unchanged.
    bool RewriteIfSole(std::string_view utf8);

    int32_t m_Length;
    char16_t m_Chars[2];
};

// Base of every exception object. Fields: message, inner exception, stack text.
class Exception : public ScriptRuntime::Object
{
public:
    void ctor(Ref<String> message) { m_Message = std::move(message); }

    Ref<String> m_Message;
    Ref<Exception> m_InnerException;
    Ref<String> m_StackTrace;
};

class ArgumentException : public Exception
{
public:
    Ref<String> m_ParamName;
};

// System.Enum: a boxed value of an enum class (every boxed enum value is one), as
// parameters of type System.Enum take it.
class Enum final : public ScriptRuntime::Object
{
public:
    // The name of the enum's named value equal to this one (the first registered when
    // several share it); without one, the number as decimal text.
    Ref<String> ToString() const;

    template<typename E>
        requires std::is_enum_v<E>
    static Ref<Enum> Of(E value);
};

// System.Type: the script-visible object of a class.
class Type final : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Class* m_Class;
};
}

namespace ScriptRuntime
{
class ArrayObject : public Object
{
public:
    int32_t Length() const { return static_cast<int32_t>(m_Length); }
    void* Data() { return reinterpret_cast<char*>(this) + 32; }
    const void* Data() const { return reinterpret_cast<const char*>(this) + 32; }
    // Raises System.IndexOutOfRangeException for an index outside the array. Inline, as
    // every element access runs it; a negative index compares as a huge unsigned one.
    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint64_t>(static_cast<int64_t>(index)) >= static_cast<uint64_t>(m_Length))
            RaiseIndexOutOfRange();
    }
    [[noreturn]] static void RaiseIndexOutOfRange();

    uintptr_t m_Bounds;
    int64_t m_Length;
};

static_assert(sizeof(ArrayObject) == 32, "elements start 32 bytes into an array");

// Typed view of a one-dimensional array: Array<float>, Array<Ref<Foo>>.
template<typename T>
class Array final : public ArrayObject
{
public:
    T& operator[](int32_t index)
    {
        CheckIndex(index);
        return static_cast<T*>(Data())[index];
    }
    const T& operator[](int32_t index) const
    {
        CheckIndex(index);
        return static_cast<const T*>(Data())[index];
    }
    T* begin() { return static_cast<T*>(Data()); }
    T* end() { return begin() + Length(); }
};

// UTF-16 to UTF-8 into a buffer of at least 3 bytes per unit (lone surrogates
// become U+FFFD); returns the byte count, no terminator written.
size_t EncodeUtf8(const char16_t* chars, size_t length, char* out);
// Whether every byte of the text is below 0x80.
bool IsAscii(std::string_view text);

// A new zeroed array of the element class.
ArrayObject* AllocateArray(Class* elementClass, int64_t length);
// Boxes a value of a value-type class (copied with its references counted).
Object* Box(Class* valueClass, const void* value);
inline void* Unbox(Object* boxed) { return reinterpret_cast<char*>(boxed) + 16; }

// Exceptions: a script exception travels through C++ as ScriptException and is
// caught at invocation boundaries only.
Ref<System::Exception> CreateException(Class* exceptionClass, std::string_view message);
Ref<System::Exception> CreateCorlibException(const char* nameSpace, const char* name, std::string_view message);
Ref<System::Exception> CreateArgumentNullException(const char* parameterName);
[[noreturn]] void Raise(Object* exception);
[[noreturn]] void RaiseCorlibException(const char* nameSpace, const char* name, std::string_view message);

class ScriptException
{
public:
    explicit ScriptException(Object* exception) : m_Exception(exception) {}
    Object* GetException() const { return m_Exception.Get(); }
    Ref<Object> TakeException() { return std::move(m_Exception); }

private:
    Ref<Object> m_Exception;
};
}

namespace System
{
template<typename E>
    requires std::is_enum_v<E>
Ref<Enum> Enum::Of(E value)
{
    return Ref<Enum>(static_cast<Enum*>(ScriptRuntime::Box(ScriptRuntime::ClassOf<E>(), &value)));
}
}
