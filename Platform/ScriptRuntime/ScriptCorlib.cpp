// The core class library ("corlib.dll"): primitive types, strings, exceptions,
// System.Type, the collection interfaces, and the classes the engine looks up.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"

#include <cstring>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptRuntime
{
Object* AllocateString(int32_t length);
void BuildDelegateClasses(Class* multicastDelegate);

namespace
{
// Decodes one UTF-8 sequence; malformed input gives U+FFFD and consumes one byte.
uint32_t DecodeUtf8(std::string_view text, size_t& index)
{
    // The caller must ensure index < text.size(); index is moved forward on every path, so loops
    // over the text end.
    unsigned char lead = static_cast<unsigned char>(text[index]);
    // The high bits of the lead byte give the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and
    // 0xF0 gives 4. A continuation byte such as 0x80 in lead position gives 0, which is malformed,
    // as is a sequence cut off by the end of the text.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || index + length > text.size())
    {
        ++index;
        return 0xFFFD;
    }
    // The shift leaves the payload bits of the lead: mask 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
    uint32_t codePoint = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i)
    {
        unsigned char next = static_cast<unsigned char>(text[index + i]);
        // Consuming just the lead lets the next call start at the byte that broke the sequence: C3
        // 41 gives U+FFFD and then 'A'.
        if ((next & 0xC0) != 0x80)
        {
            ++index;
            return 0xFFFD;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, which
    // is below 0x80, so this overlong form is refused, and so are surrogates and values above
    // 0x10FFFF.
    static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        ++index;
        return 0xFFFD;
    }
    index += length;
    return codePoint;
}
}

bool IsAscii(std::string_view text)
{
    // Eight bytes a step: a byte outside ASCII sets its high bit in the or of all of them.
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
    {
        uint64_t word;
        // Copied with memcpy because the text need not be aligned for a 64-bit read. Byte order
        // does not matter, as the mask below tests the same bit in every byte.
        std::memcpy(&word, text.data() + i, sizeof(word));
        high |= word;
    }
    // The bytes left after the last full step, two of them for ten bytes of text, go into the
    // lowest byte, which the mask covers as well.
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// Returns the number of bytes written and adds no terminator. out needs room for three bytes a
// unit: a single unit takes at most three, and a surrogate pair takes four for its two units.
size_t EncodeUtf8(const char16_t* chars, size_t length, char* out)
{
    char* start = out;
    auto put = [&out](uint32_t codePoint) {
        if (codePoint < 0x80)
            *out++ = static_cast<char>(codePoint);
        else if (codePoint < 0x800)
        {
            *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    };
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t unit = chars[i];
        // A high surrogate counts only with a low one right behind it, and the bound is tested
        // before that unit is read. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
        // the extra ++i skips the second half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            put(0x10000 + ((unit - 0xD800) << 10) + (chars[i + 1] - 0xDC00u));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            put(0xFFFD);
        else
            put(unit);
    }
    return static_cast<size_t>(out - start);
}

void ArrayObject::RaiseIndexOutOfRange()
{
    RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

Ref<System::Exception> CreateException(Class* exceptionClass, std::string_view message)
{
    // A null class, or one that does not derive from System.Exception, is replaced by
    // System.Exception itself. This keeps the cast below valid and means a failed class lookup
    // still yields an exception that carries the message.
    if (exceptionClass == nullptr || !IsSubclassOf(exceptionClass, ClassOf<System::Exception>()))
        exceptionClass = ClassOf<System::Exception>();
    Ref<System::Exception> exception(static_cast<System::Exception*>(AllocateObject(exceptionClass)));
    exception->m_Message = System::String::New(message);
    return exception;
}

Ref<System::Exception> CreateCorlibException(const char* nameSpace, const char* name, std::string_view message)
{
    return CreateException(FindCorlibClass(nameSpace, name), message);
}

Ref<System::Exception> CreateArgumentNullException(const char* parameterName)
{
    std::string name = parameterName != nullptr ? parameterName : "";
    Ref<System::Exception> exception = CreateCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: " + name);
    // The cast depends on BuildCorlibExtras registering ArgumentNullException under
    // ArgumentException, the class that has m_ParamName. A null parameter name is treated as empty
    // text.
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New(name);
    return exception;
}

void Raise(Object* exception)
{
    if (exception == nullptr)
        exception = CreateCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object").Get();
    throw ScriptException(exception);
}

void RaiseCorlibException(const char* nameSpace, const char* name, std::string_view message)
{
    // Held in a local reference so the exception stays alive until the ScriptException has been
    // built from it.
    Ref<System::Exception> exception = CreateCorlibException(nameSpace, name, message);
    throw ScriptException(exception.Get());
}

// Registers the library classes that have no C++ type of their own here, and adds methods to some
// that do. Order matters: a parent must be registered before a class that finds it by name.
void BuildCorlibExtras()
{
    Class* object = ClassOf<Object>();
    // Registers a class with nothing but a name and a parent; a null parent means System.Object.
    auto plain = [&](const char* nameSpace, const char* name, Class* parent) {
        ClassBuilder builder("corlib.dll", nameSpace, name);
        builder.Parent(parent != nullptr ? parent : object);
        return builder.Get();
    };
    Class* exception = ClassOf<System::Exception>();
    Class* systemException = plain("System", "SystemException", exception);
    // These all derive directly from SystemException. They are raised by name elsewhere, and
    // CreateException would fall back to System.Exception for a name whose lookup gives null.
    const char* systemExceptions[] = {"NullReferenceException", "InvalidOperationException", "IndexOutOfRangeException",
                                      "TypeLoadException", "OverflowException", "OutOfMemoryException",
                                      "InvalidCastException", "NotSupportedException", "NotImplementedException", "MissingMethodException",
                                      "FormatException"};
    for (const char* name : systemExceptions)
        plain("System", name, systemException);
    // FormatException comes from the loop above. Looked up any earlier it would not be there, and
    // a null result would make plain put this class under System.Object.
    plain("System", "UriFormatException", FindCorlibClass("System", "FormatException"));
    plain("System", "ObjectDisposedException", FindCorlibClass("System", "InvalidOperationException"));
    plain("System.Reflection", "TargetParameterCountException", exception);
    Class* argument = ClassOf<System::ArgumentException>();
    plain("System", "ArgumentNullException", argument);
    plain("System", "ArgumentOutOfRangeException", argument);

    Class* attribute = plain("System", "Attribute", object);
    // Set on Attribute alone; the attribute classes below are registered with it as parent and do
    // not get the flag here.
    attribute->flags |= kClassAbstract;
    plain("System.Runtime.CompilerServices", "FixedBufferAttribute", attribute);
    plain("System", "AttributeUsageAttribute", attribute);
    plain("System", "SerializableAttribute", attribute);
    plain("System", "NonSerializedAttribute", attribute);
    Class* delegate = plain("System", "Delegate", object);
    // The delegate classes are built from MulticastDelegate, so it and its parent Delegate must be
    // registered by now.
    BuildDelegateClasses(plain("System", "MulticastDelegate", delegate));
    plain("System.Collections", "Hashtable", object);
    plain("System.Collections", "ArrayList", object);
    // Interfaces use a builder directly because plain would give them a parent class.
    ClassBuilder interfaceBuilder("corlib.dll", "System.Collections", "IDictionary");
    interfaceBuilder.Interface();
    ClassBuilder listInterface("corlib.dll", "System.Collections", "IList");
    listInterface.Interface();
    ClassBuilder threadClass("corlib.dll", "System.Threading", "Thread");
    threadClass.Parent(object);
    // RaiseKeyNotFound looks this class up by namespace and name, so both spellings have to match.
    plain("System.Collections.Generic", "KeyNotFoundException", systemException);
    plain("System.Runtime.Serialization", "SerializationException", systemException);

    // Generic definitions of the collections; C++ templates make their constructed classes.
    ClassBuilder list("corlib.dll", "System.Collections.Generic", "List`1");
    list.Parent(object).GenericDefinition();
    // The definition has no element type, so _items is described as an array of System.Object. The
    // offsets are fixed by hand: the array reference takes the eight bytes from 16, and the two
    // int32 fields follow at 24 and 28. They have to match the layout of the C++ List template.
    list.AddFieldAt("_items", TypeOfClass(GetArrayClass(object, 1)), 16, kFieldPrivate);
    list.AddFieldAt("_size", TypeOfClass(ClassOf<int32_t>()), 24, kFieldPrivate);
    list.AddFieldAt("_version", TypeOfClass(ClassOf<int32_t>()), 28, kFieldPrivate);
    ClassBuilder dictionary("corlib.dll", "System.Collections.Generic", "Dictionary`2");
    dictionary.Parent(object).GenericDefinition();

    ClassBuilder enumBuilder(FindCorlibClass("System", "Enum"));
    AddBoundMethod(enumBuilder, "ToString", &System::Enum::ToString, kMethodPublic | kMethodVirtual);
    // An exception's text: its class's full name, then ": " and the message when it has one.
    Method& exceptionText = ClassBuilder(exception).AddMethod("ToString", ClassOf<System::String>()->byValue, {}, kMethodPublic | kMethodVirtual);
    exceptionText.invoker = [](const Method&, void* target, void**) -> Object* {
        const auto* thrown = static_cast<const System::Exception*>(target);
        // The class is taken from the object, not from the method's owner, so a derived exception
        // prints its own name: "System.FormatException: bad" with the message "bad", or just
        // "System.FormatException" with none.
        std::string text = GetObjectClass(thrown)->FullName();
        if (thrown->m_Message.Get() != nullptr && thrown->m_Message->Length() != 0)
            text += ": " + thrown->m_Message->ToUtf8();
        return System::String::New(text).DetachFloating();
    };
    Method& clone = ClassBuilder(object).AddMethod("MemberwiseClone", object->byValue, {}, kMethodFamily);
    clone.invoker = [](const Method&, void* target, void**) -> Object* { return MemberwiseCloneObject(static_cast<Object*>(target)); };
}
}

namespace System
{
// ASCII text, the usual case, is narrowed in one pass into a result of its own size;
// other text is encoded into room for three bytes a unit.
std::string String::ToUtf8() const
{
    const size_t length = static_cast<size_t>(m_Length);
    // The units run past the declared array into the object's storage: they are read
    // through a pointer, never by indexing the array itself.
    const char16_t* chars = m_Chars;
    // One or over all units replaces a test for each: a unit of 0x80 or more leaves a bit at or
    // above 0x80 in the result, so a value below 0x80 proves that all of them are ASCII. Empty
    // text gives 0 and takes this path too.
    char16_t units = 0;
    for (size_t i = 0; i < length; ++i)
        units |= chars[i];
    if (units < 0x80)
    {
        std::string result(length, '\0');
        char* out = result.data();
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(chars[i]);
        return result;
    }
    std::string result(length * 3, '\0');
    // The encoder reports the bytes it really used, and the spare room is cut off. One unit 0x00E9
    // gets three bytes of room and keeps two.
    result.resize(ScriptRuntime::EncodeUtf8(chars, length, result.data()));
    return result;
}

Ref<String> String::NewUtf16(std::u16string_view utf16)
{
    // Checked before the cast below, which therefore always fits an int32_t. The limit counts
    // UTF-16 units, not bytes.
    if (utf16.size() > 0x3FFFFFFF)
        ScriptRuntime::RaiseCorlibException("System", "OutOfMemoryException", "String too long.");
    auto* text = static_cast<String*>(ScriptRuntime::AllocateString(static_cast<int32_t>(utf16.size())));
    if (text == nullptr)
        return nullptr;
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!utf16.empty())
        std::memcpy(text->m_Chars, utf16.data(), utf16.size() * sizeof(char16_t));
    return Ref<String>(text);
}

namespace
{
// The UTF-16 units of UTF-8 text (invalid sequences count as U+FFFD).
size_t Utf16UnitsOf(std::string_view utf8)
{
    size_t units = 0;
    // The loop has no step of its own because DecodeUtf8 moves i. DecodeUtf16Units walks the text
    // with the same decoder, so this count is exactly the number of units it writes; the two must
    // stay in step or the string's storage would be overrun.
    for (size_t i = 0; i < utf8.size();)
        units += ScriptRuntime::DecodeUtf8(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

// Writes the UTF-16 units of text that is not all ASCII.
void DecodeUtf16Units(std::string_view utf8, char16_t* out)
{
    for (size_t i = 0; i < utf8.size();)
    {
        uint32_t codePoint = ScriptRuntime::DecodeUtf8(utf8, i);
        if (codePoint >= 0x10000)
        {
            // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
            codePoint -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        else
            *out++ = static_cast<char16_t>(codePoint);
    }
}

// Right only for text that IsAscii has accepted: a byte such as 0xC3 would become a unit of its
// own instead of part of a sequence. It writes one unit a byte, so out needs ascii.size() units.
void WidenAscii(std::string_view ascii, char16_t* out)
{
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
}
} // namespace

// ASCII text, the usual case, is widened in one pass; other text takes two passes over
// the UTF-8: count the UTF-16 units, then decode in place.
Ref<String> String::New(std::string_view utf8)
{
    const bool ascii = ScriptRuntime::IsAscii(utf8);
    // The length must be known before allocation because the text is written straight into the new
    // string. C3 A9 is two bytes but one unit.
    const size_t units = ascii ? utf8.size() : Utf16UnitsOf(utf8);
    if (units > 0x3FFFFFFF)
        ScriptRuntime::RaiseCorlibException("System", "OutOfMemoryException", "String too long.");
    auto* text = static_cast<String*>(ScriptRuntime::AllocateString(static_cast<int32_t>(units)));
    if (text == nullptr)
        return nullptr;
    if (ascii)
        WidenAscii(utf8, text->m_Chars);
    else
        DecodeUtf16Units(utf8, text->m_Chars);
    return Ref<String>(text);
}

// Replaces the text in place and returns true, or returns false with the string unchanged, in
// which case the caller needs a new string.
bool String::RewriteIfSole(std::string_view utf8)
{
    // A count of one and no flag (no weak handle, not being destroyed): the holder's
    // reference is the only way to this string, so no one else sees its text change.
    if (ScriptRuntime::HeapAccess::Word(this).load(std::memory_order_acquire) != 1)
        return false;
    const bool ascii = ScriptRuntime::IsAscii(utf8);
    // The storage was sized for m_Length units and the length is not rewritten, so only text with
    // the same number of units fits: "12" can become "57" but not "123".
    if ((ascii ? utf8.size() : Utf16UnitsOf(utf8)) != static_cast<size_t>(m_Length))
        return false;
    if (ascii)
        WidenAscii(utf8, m_Chars);
    else
        DecodeUtf16Units(utf8, m_Chars);
    return true;
}

Ref<String> String::Empty()
{
    return NewUtf16(std::u16string_view());
}

Ref<String> Enum::ToString() const
{
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(this);
    if ((klass->kind & ScriptRuntime::kKindEnum) == 0 || klass->elementClass == nullptr)
        return String::New(klass->FullName());  // not a boxed enum value: the root object's answer
    // The const_cast is there for Unbox's parameter; the value is only read from here on.
    const void* value = ScriptRuntime::Unbox(const_cast<Enum*>(this));
    const size_t size = klass->valueSize;
    // A named value is a literal field whose type is the enum itself. Its bytes are compared over
    // the enum's full size, and the first match in field order wins, so of two names for one value
    // the earlier is returned.
    for (const ScriptRuntime::Field* field : klass->fields)
        if ((field->flags & ScriptRuntime::kFieldLiteral) != 0 && field->type.klass == klass && std::memcmp(field->staticAddress, value, size) == 0)
            return String::New(field->name);

    // No name matched, so the number is printed, read with the width and sign of the underlying
    // type. The byte FF is "-1" in an int8_t enum and "255" in a uint8_t one.
    switch (klass->elementClass->byValue.code)
    {
        case ScriptRuntime::kTypeI1: return String::New(std::to_string(*static_cast<const int8_t*>(value)));
        case ScriptRuntime::kTypeI2: return String::New(std::to_string(*static_cast<const int16_t*>(value)));
        case ScriptRuntime::kTypeI4: return String::New(std::to_string(*static_cast<const int32_t*>(value)));
        case ScriptRuntime::kTypeI8: return String::New(std::to_string(*static_cast<const int64_t*>(value)));
        case ScriptRuntime::kTypeU2:
        // Read as uint16_t so that the result is a number, not a character: 65 gives "65" and not
        // "A".
        case ScriptRuntime::kTypeChar: return String::New(std::to_string(*static_cast<const uint16_t*>(value)));
        case ScriptRuntime::kTypeU4: return String::New(std::to_string(*static_cast<const uint32_t*>(value)));
        case ScriptRuntime::kTypeU8: return String::New(std::to_string(*static_cast<const uint64_t*>(value)));
        // Unsigned byte enums end up here, along with any type code not listed above.
        default: return String::New(std::to_string(*static_cast<const uint8_t*>(value)));
    }
}
}

using ScriptRuntime::Object;
using ScriptRuntime::TypeOf;
using ScriptRuntime::kClassSealed;
using ScriptRuntime::kFieldPrivate;
using ScriptRuntime::kKindString;
using ScriptRuntime::kTypeBoolean;
using ScriptRuntime::kTypeChar;
using ScriptRuntime::kTypeI1;
using ScriptRuntime::kTypeI2;
using ScriptRuntime::kTypeI4;
using ScriptRuntime::kTypeI8;
using ScriptRuntime::kTypeI;
using ScriptRuntime::kTypeR4;
using ScriptRuntime::kTypeR8;
using ScriptRuntime::kTypeString;
using ScriptRuntime::kTypeU1;
using ScriptRuntime::kTypeU2;
using ScriptRuntime::kTypeU4;
using ScriptRuntime::kTypeU8;

// The codes given to these primitive types are the constants Enum::ToString switches on to choose
// how an enum's underlying value is read.
NUVRO_SCRIPT_STRUCT(bool, "corlib.dll", "System", "Boolean") { c.Code(kTypeBoolean); }
NUVRO_SCRIPT_STRUCT(char16_t, "corlib.dll", "System", "Char") { c.Code(kTypeChar); }
NUVRO_SCRIPT_STRUCT(int8_t, "corlib.dll", "System", "SByte") { c.Code(kTypeI1); }
NUVRO_SCRIPT_STRUCT(uint8_t, "corlib.dll", "System", "Byte") { c.Code(kTypeU1); }
NUVRO_SCRIPT_STRUCT(int16_t, "corlib.dll", "System", "Int16") { c.Code(kTypeI2); }
NUVRO_SCRIPT_STRUCT(uint16_t, "corlib.dll", "System", "UInt16") { c.Code(kTypeU2); }
NUVRO_SCRIPT_STRUCT(int32_t, "corlib.dll", "System", "Int32") { c.Code(kTypeI4); }
NUVRO_SCRIPT_STRUCT(uint32_t, "corlib.dll", "System", "UInt32") { c.Code(kTypeU4); }
NUVRO_SCRIPT_STRUCT(int64_t, "corlib.dll", "System", "Int64") { c.Code(kTypeI8); }
NUVRO_SCRIPT_STRUCT(uint64_t, "corlib.dll", "System", "UInt64") { c.Code(kTypeU8); }
NUVRO_SCRIPT_STRUCT(float, "corlib.dll", "System", "Single") { c.Code(kTypeR4); }
NUVRO_SCRIPT_STRUCT(double, "corlib.dll", "System", "Double") { c.Code(kTypeR8); }
NUVRO_SCRIPT_STRUCT(System::IntPtr, "corlib.dll", "System", "IntPtr") { c.Code(kTypeI); }

NUVRO_SCRIPT_CLASS(System::String, Object, "corlib.dll", "System", "String")
{
    c.Code(kTypeString);
    c.Kind(kKindString);
    c.Flags(kClassSealed);
    c.Field("m_stringLength", &System::String::m_Length, kFieldPrivate);
    // Described as a single char at a fixed offset, the place of the first unit; the rest of the
    // text follows it in the object's storage. The offset must match where m_Chars lies in
    // System::String.
    c.Builder().AddFieldAt("m_firstChar", TypeOf<char16_t>(), 20, kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(System::Type, Object, "corlib.dll", "System", "Type")
{
    // Placed by offset because no C++ member is named for it here.
    c.Builder().AddFieldAt("_impl", TypeOf<System::IntPtr>(), 16, kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(System::Exception, Object, "corlib.dll", "System", "Exception")
{
    c.Field("_message", &System::Exception::m_Message, kFieldPrivate);
    c.Field("_innerException", &System::Exception::m_InnerException, kFieldPrivate);
    c.Field("_stackTraceString", &System::Exception::m_StackTrace, kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(System::ArgumentException, System::Exception, "corlib.dll", "System", "ArgumentException")
{
    // Filled in by the two argument exception helpers in this namespace set, in addition to the
    // parameter name they write into the message.
    c.Field("_paramName", &System::ArgumentException::m_ParamName, kFieldPrivate);
}

namespace ScriptRuntime
{
// Makes the class of one instantiation, such as List`1 for a given element class, from the
// definition found by name. The name includes the arity mark, and BuildCorlibExtras must have
// registered that definition first.
Class* InflateCollectionClass(const char* name, std::vector<Class*> arguments, uint32_t instanceSize, ConstructFunction construct,
                              TraverseFunction traverse)
{
    return InflateTemplateClass(FindCorlibClass("System.Collections.Generic", name), arguments, instanceSize, construct, traverse);
}

// Always throws. parameterName must not be null, since it is appended to a std::string as it
// stands.
void RaiseArgumentOutOfRange(const char* parameterName)
{
    Ref<System::Exception> exception = CreateCorlibException(
        "System", "ArgumentOutOfRangeException", std::string("Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: ") + parameterName);
    // ArgumentOutOfRangeException is registered under ArgumentException, which is what makes this
    // cast fit.
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New(parameterName);
    throw ScriptException(exception.Get());
}

void RaiseKeyNotFound()
{
    RaiseCorlibException("System.Collections.Generic", "KeyNotFoundException", "The given key was not present in the dictionary.");
}
}
