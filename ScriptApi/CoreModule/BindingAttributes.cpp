/*
 * Implements the script-visible support classes of the engine and registers them with the script
 * runtime by image, namespace and class name. Attribute constructors move their texts into plain
 * fields, and several of them first pass the text through a shared check that raises a script
 * exception. The stream helpers and the formatter also validate their input and report errors by
 * raising, so the code after a failed check relies on Raise leaving the function. The registration
 * blocks at the end tie the C++ fields and methods to name strings, which is how reflection and
 * lookups by name reach them.
 */
#include "ScriptApi/CoreModule/BindingAttributes.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/ScreenCaptureCalls.h"

namespace NuvroEngine
{
namespace
{
// Raises a corlib exception that also carries the name of the offending parameter. The class named
// by nameSpace and name must be System.ArgumentException or derive from it, because the result is
// cast without a check.
void RaiseArgumentError(const char* nameSpace, const char* name, const char* message, const char* parameter)
{
    Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException(nameSpace, name, message);
    // The creation call takes only the message, so the parameter name is stored afterwards, and it
    // must be in place before Raise hands the exception over.
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New(parameter);
    ScriptRuntime::Raise(exception.Get());
}

// A text naming native code: not null, not empty.
Ref<System::String> CheckedNativeText(Ref<System::String> text, const char* parameter)
{
    // Null and empty are told apart: null gives ArgumentNullException, "" gives ArgumentException.
    // The null test has to come first because the next check dereferences the text.
    if (text.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException(parameter).Get());
    if (text->Length() == 0)
        RaiseArgumentError("System", "ArgumentException", "The native name must not be empty.", parameter);
    // The same reference is handed back, so a constructor can check and store its text in one
    // statement, and its field stays unassigned when the check raises.
    return text;
}

bool IsString(const ScriptRuntime::Object* object)
{
    // Compares the exact class, and a null object counts as not a string, so callers need no null
    // test of their own.
    return object != nullptr && ScriptRuntime::GetObjectClass(object) == ScriptRuntime::ClassOf<System::String>();
}

// Equality of two default values: texts by their characters, anything else by
// identity.
bool ValuesEqual(const ScriptRuntime::Object* a, const ScriptRuntime::Object* b)
{
    // Both sides must be strings before either is cast. A string against a boxed number falls
    // through to the identity test and is unequal, and so are two separate boxes holding the same
    // number.
    if (IsString(a) && IsString(b))
        return static_cast<const System::String*>(a)->ToUtf8() == static_cast<const System::String*>(b)->ToUtf8();
    return a == b;
}

// Hash for objects that compare by identity, built from the address. It is stable only as long as
// the object stays at that address.
int32_t IdentityHash(const void* object)
{
    const uintptr_t identity = reinterpret_cast<uintptr_t>(object);
    // The low four address bits are dropped and the bits above 36 are folded in. For 0x1234567890
    // the two parts are 0x23456789 and 0x1, giving 0x23456788. The shift by 36 needs a 64-bit
    // uintptr_t.
    return static_cast<int32_t>(static_cast<uint32_t>(identity >> 4) ^ static_cast<uint32_t>(identity >> 36));
}

// Guards the out pointer of the stream helpers. They call it before ValidateStream, so a null
// result is reported without any call on the stream.
void RequireResult(const void* result)
{
    if (result == nullptr)
        RaiseArgumentError("System", "ArgumentException", "The result address is null.", "result");
}

// The native call behind ScreenCapture::CaptureScreenshot, with its signature taken from
// ScreenCaptureCalls.
ScriptRuntime::ScriptCall<ScreenCaptureCalls::CaptureScreenshot> s_CaptureScreenshot;

// The text of one formatted argument, as the class library writes it without a format
// provider.
std::string TextOfArgument(ScriptRuntime::Object* argument)
{
    // A null argument is legal and formats as nothing, though an alignment in the placeholder
    // still pads it. Returning here also keeps GetObjectClass from being asked about null.
    if (argument == nullptr)
        return "";
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(argument);
    if (klass == ScriptRuntime::ClassOf<System::String>())
        return static_cast<System::String*>(argument)->ToUtf8();
    // The pointer is read only in the branches below, each of which has first matched the class
    // that fixes the type behind it.
    const void* value = ScriptRuntime::Unbox(argument);
    // Large enough for both float formats: the longest %.15g result, such as
    // -1.23456789012345e-308, takes 22 characters and the terminator.
    char buffer[64];
    if (klass == ScriptRuntime::ClassOf<int32_t>())
        return std::to_string(*static_cast<const int32_t*>(value));
    if (klass == ScriptRuntime::ClassOf<int64_t>())
        return std::to_string(*static_cast<const int64_t*>(value));
    if (klass == ScriptRuntime::ClassOf<uint32_t>())
        return std::to_string(*static_cast<const uint32_t*>(value));
    // Booleans are written with a capital letter, as the class library does, not as C++ would
    // print them.
    if (klass == ScriptRuntime::ClassOf<bool>())
        return *static_cast<const bool*>(value) ? "True" : "False";
    if (klass == ScriptRuntime::ClassOf<float>())
    {
        // Seven significant digits hide the noise of widening to double: 0.1f prints as 0.1, not
        // as 0.100000001490116.
        std::snprintf(buffer, sizeof(buffer), "%.7g", static_cast<double>(*static_cast<const float*>(value)));
        return buffer;
    }
    if (klass == ScriptRuntime::ClassOf<double>())
    {
        std::snprintf(buffer, sizeof(buffer), "%.15g", *static_cast<const double*>(value));
        return buffer;
    }
    // Classes without a branch above are asked for a ToString that takes no parameters. If none is
    // found, or it returns null or something that is not a string, the full class name stands in.
    if (const ScriptRuntime::Method* toString = ScriptRuntime::FindMethod(klass, "ToString", 0))
    {
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Ref<ScriptRuntime::Object> text(ScriptRuntime::Invoke(toString, argument, nullptr, &exception));
        // Invoke reports a script exception through its last argument instead of throwing it.
        // Raising it again lets the caller of Format see the error from ToString itself.
        if (exception != nullptr)
            ScriptRuntime::Raise(exception);
        if (IsString(text.Get()))
            return static_cast<System::String*>(text.Get())->ToUtf8();
    }
    return klass->FullName();
}

// Shared exit for malformed placeholders and for indexes past the arguments. Being noreturn, it
// lets the parser go on after a check without an else branch.
[[noreturn]] void RaiseFormatError()
{
    ScriptRuntime::RaiseCorlibException("System", "FormatException", "Input string was not in a correct format.");
}
} // namespace

bool ParameterDefaultAttribute::Equals(ScriptRuntime::Object* other)
{
    // The class test must precede the cast below. It accepts subclasses, and it rejects a plain
    // string even when its characters match the stored value.
    if (other == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(other), ScriptRuntime::ClassOf<ParameterDefaultAttribute>()))
        return false;
    const ScriptRuntime::Object* otherValue = static_cast<ParameterDefaultAttribute*>(other)->value.Get();
    // A null value is settled here, so ValuesEqual is reached with a non-null left side; a null
    // right side then fails the identity comparison.
    if (value.Get() == nullptr)
        return otherValue == nullptr;
    return ValuesEqual(value.Get(), otherValue);
}

// Follows the split made by ValuesEqual: strings hash by content and other objects by address, so
// two attributes with equal non-null values get the same hash.
int32_t ParameterDefaultAttribute::GetHashCode()
{
    if (value.Get() == nullptr)
        return IdentityHash(this);
    if (!IsString(value.Get()))
        return IdentityHash(value.Get());
    // FNV-1a over the UTF-16 units: equal texts hash alike.
    const System::String* text = static_cast<const System::String*>(value.Get());
    // Unsigned arithmetic is needed because the multiplication is meant to wrap around, which
    // would be undefined for int32_t. An empty text skips the loop and returns the starting value.
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < text->Length(); ++i)
        hash = (hash ^ static_cast<uint32_t>(text->Chars()[i])) * 16777619u;
    return static_cast<int32_t>(hash);
}

// Checks in the order null, readable, seekable, since the last two are calls on the stream itself.
// All three helpers below go through it, so even a length query needs a stream that can both read
// and seek.
void ManagedStreamHelpers::ValidateStream(System::IO::Stream* stream)
{
    if (stream == nullptr)
    {
        Ref<System::Exception> exception = ScriptRuntime::CreateArgumentNullException("stream");
        ScriptRuntime::Raise(exception.Get());
    }
    if (!stream->CanRead())
        RaiseArgumentError("System", "ArgumentException", "Target stream is not readable.", "stream");
    if (!stream->CanSeek())
        RaiseArgumentError("System", "ArgumentException", "Target stream is not seekable.", "stream");
}

// Stores whatever count the stream returns, which may be smaller than the one asked for. The
// buffer, offset and count go to the stream unchecked, and the result is not written when a check
// or the read raises.
void ManagedStreamHelpers::ManagedStreamRead(Ref<ScriptRuntime::Array<uint8_t>> buffer, int32_t offset, int32_t count, System::IO::Stream* stream, int32_t* result)
{
    RequireResult(result);
    ValidateStream(stream);
    *result = stream->Read(std::move(buffer), offset, count);
}

// The origin arrives unsigned and is passed on as a signed number without a range check, so
// judging its value is left to the stream.
void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, uint32_t origin, System::IO::Stream* stream, int64_t* result)
{
    RequireResult(result);
    ValidateStream(stream);
    *result = stream->Seek(offset, static_cast<int32_t>(origin));
}

// The length is stored as 64 bits, so streams beyond the 32-bit range are reported whole.
void ManagedStreamHelpers::ManagedStreamLength(System::IO::Stream* stream, int64_t* result)
{
    RequireResult(result);
    ValidateStream(stream);
    *result = stream->Length();
}

// Sets both fields explicitly; m_HResult has no initializer in the class, so it depends on this
// assignment.
void EngineNullReferenceException::ctor()
{
    m_Message = System::String::New("A null value was found where an object instance was required.");
    m_HResult = kResultCode;
}

// The base of the constructor chain: the two longer forms below come through here, so the name is
// checked once whichever form is used. The flags keep their in-class defaults.
void NativeBindingMethodAttribute::ctor(Ref<System::String> name)
{
    nativeName = CheckedNativeText(std::move(name), "name");
}

void NativeBindingMethodAttribute::ctor(Ref<System::String> name, bool freeFunction)
{
    // The name is checked before the flag is stored, so a bad name raises with isFreeFunction
    // still at its default.
    ctor(std::move(name));
    isFreeFunction = freeFunction;
}

void NativeBindingMethodAttribute::ctor(Ref<System::String> name, bool freeFunction, bool anyThread)
{
    // Delegates to the two-argument form of this class, where the bool means free function.
    // NativeFreeFunctionAttribute has a two-argument form whose bool means any thread, so the two
    // must not be confused.
    ctor(std::move(name), freeFunction);
    callableFromAnyThread = anyThread;
}

// The parameter name passed to the check is "header" here, and it ends up in the exception, so it
// should follow the script-side parameter.
void NativeIncludeAttribute::ctor(Ref<System::String> header)
{
    headerPath = CheckedNativeText(std::move(header), "header");
}

void NativeMemberNameAttribute::ctor(Ref<System::String> name)
{
    nativeName = CheckedNativeText(std::move(name), "name");
}

// Fills only the header path; codegenOptions stays 0 and intermediateStructName stays null.
void NativeTypeInfoAttribute::ctor(Ref<System::String> header)
{
    headerPath = CheckedNativeText(std::move(header), "header");
}

void NativeClassNameAttribute::ctor(Ref<System::String> name)
{
    // The declaration has to be built before the name is moved on the next line, because it reads
    // the name. "Vector3f" gives "class Vector3f".
    declaration = System::String::New("class " + (System::String::Utf8Of(name)));
    qualifiedNativeName = std::move(name);
}

// Makes one pass over the format, copying plain text and replacing placeholders. An error raises
// at once, so no partial text is ever returned.
Ref<System::String> NuvroString::Format(Ref<System::String> format, Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments)
{
    if (format.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("format").Get());
    if (arguments.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("args").Get());
    // The scan works on UTF-8 bytes. That cannot mistake part of a longer character for a brace,
    // digit or comma, since the bytes of multi-byte sequences are all 0x80 or above.
    const std::string text = format->ToUtf8();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Closing braces that end a placeholder are consumed further down, so one met here is
        // plain text and must be doubled; "a } b" raises.
        if (c == '}')
        {
            if (i + 1 < text.size() && text[i + 1] == '}')
            {
                out += '}';
                ++i;
                continue;
            }
            RaiseFormatError();
        }
        if (c != '{')
        {
            out += c;
            continue;
        }
        // The doubled brace is tested before any placeholder parsing, so "{{x}}" comes out as
        // "{x}" and never looks for an index.
        if (i + 1 < text.size() && text[i + 1] == '{')
        {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        size_t p = i + 1;
        int64_t index = 0;
        // At least one digit must follow the brace, so "{}" and "{x}" raise.
        if (p >= text.size() || text[p] < '0' || text[p] > '9')
            RaiseFormatError();
        // The bound stops the number from overflowing. It ends at 9999999 at most, which also fits
        // the int32_t cast below. In "{12345678}" the loop stops after 1234567, and the leftover 8
        // then fails the test for the closing brace.
        while (p < text.size() && text[p] >= '0' && text[p] <= '9' && index < 1000000)
            index = index * 10 + (text[p++] - '0');
        int64_t alignment = 0;
        bool left = false;
        if (p < text.size() && text[p] == ',')
        {
            ++p;
            // A minus sign means left-aligned and is kept apart from the width, so alignment
            // itself is never negative.
            if (p < text.size() && text[p] == '-')
            {
                left = true;
                ++p;
            }
            if (p >= text.size() || text[p] < '0' || text[p] > '9')
                RaiseFormatError();
            // The same bound as for the index, which also limits the padding one placeholder can
            // ask for.
            while (p < text.size() && text[p] >= '0' && text[p] <= '9' && alignment < 1000000)
                alignment = alignment * 10 + (text[p++] - '0');
        }
        // The format part is skipped and has no effect on the output: "{1:D}" prints the same as
        // "{1}". The first closing brace ends it.
        if (p < text.size() && text[p] == ':')
            while (p < text.size() && text[p] != '}')
                ++p;
        // Catches both a format that ends inside a placeholder, such as "{0", and stray characters
        // after the index or alignment.
        if (p >= text.size() || text[p] != '}')
            RaiseFormatError();
        // Must come before the array access. With three arguments the last valid index is 2, so
        // "{3}" raises.
        if (index >= arguments->Length())
            RaiseFormatError();
        std::string piece = TextOfArgument((*arguments)[static_cast<int32_t>(index)].Get());
        // Pads but never cuts: a piece at least as long as the alignment is kept whole. For
        // "{1,3}" and 42, one space goes in front; for "{0,-5}" and Tuk, two go behind.
        if (static_cast<int64_t>(piece.size()) < alignment)
        {
            const std::string padding(static_cast<size_t>(alignment) - piece.size(), ' ');
            piece = left ? piece + padding : padding + piece;
        }
        out += piece;
        // Leaves i on the closing brace, and the loop's own increment then steps past it.
        i = p;
    }
    return System::String::New(out);
}

void ScreenCapture::CaptureScreenshot(Ref<System::String> filename, int32_t superSize)
{
    // The last argument is the stereo mode, fixed at 1. superSize is passed as given, without
    // clamping, and the by-value Ref holds the file name during the call.
    s_CaptureScreenshot(filename.Get(), superSize, 1);
}
} // namespace NuvroEngine

using NuvroEngine::AnyThreadAttribute;
using NuvroEngine::AssetFileExtensionAttribute;
using NuvroEngine::BindingExcludedAttribute;
using NuvroEngine::EmptyMarkerAttribute;
using NuvroEngine::EngineModuleAssemblyAttribute;
using NuvroEngine::EngineNullReferenceException;
using NuvroEngine::ManagedStreamHelpers;
using NuvroEngine::MarshalledAsRecordAttribute;
using NuvroEngine::ModuleSharedAttribute;
using NuvroEngine::NativeAccessorAttribute;
using NuvroEngine::NativeBindingMethodAttribute;
using NuvroEngine::NativeBindingPropertyAttribute;
using NuvroEngine::NativeClassNameAttribute;
using NuvroEngine::NativeConditionAttribute;
using NuvroEngine::NativeFreeFunctionAttribute;
using NuvroEngine::NativeIncludeAttribute;
using NuvroEngine::NativeMemberNameAttribute;
using NuvroEngine::NativeReachableAttribute;
using NuvroEngine::NativeReachableNameAttribute;
using NuvroEngine::NativeTypeInfoAttribute;
using NuvroEngine::NuvroString;
using NuvroEngine::ParameterDefaultAttribute;
using NuvroEngine::RaisesFromNativeAttribute;
using NuvroEngine::ReadOnlyInstanceAttribute;
using NuvroEngine::ReceiverWrittenAttribute;
using NuvroEngine::RequiredArgumentAttribute;
using NuvroEngine::ScreenCapture;
using NuvroEngine::UndocumentedAttribute;
using NuvroEngine::VisibleToModulesAttribute;
using NuvroEngine::WrittenBackAttribute;

// The names given here are what the script side sees, so renaming a C++ member must leave its
// string alone. The constructors are not listed in this or any later block.
NUVRO_SCRIPT_CLASS(ParameterDefaultAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Internal", "ParameterDefaultAttribute")
{
    c.Field("value", &ParameterDefaultAttribute::value);
    c.Method("Equals", &ParameterDefaultAttribute::Equals);
    c.Method("GetHashCode", &ParameterDefaultAttribute::GetHashCode);
}
NUVRO_SCRIPT_CLASS(EmptyMarkerAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Internal", "EmptyMarkerAttribute") {}
NUVRO_SCRIPT_CLASS(ManagedStreamHelpers, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ManagedStreamHelpers")
{
    c.Method("ValidateStream", &ManagedStreamHelpers::ValidateStream);
    // Parameter positions count from zero, so 4 is the fifth parameter, result. Adding or
    // reordering parameters means updating these numbers as well.
    c.Method("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead).ParameterAttributes(4, ScriptRuntime::kParamOut);
    c.Method("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek).ParameterAttributes(3, ScriptRuntime::kParamOut);
    c.Method("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength).ParameterAttributes(1, ScriptRuntime::kParamOut);
}
NUVRO_SCRIPT_CLASS(EngineNullReferenceException, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "EngineNullReferenceException")
{
    c.Field("m_HResult", &EngineNullReferenceException::m_HResult);
}
NUVRO_SCRIPT_CLASS(NativeBindingMethodAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeBindingMethodAttribute")
{
    c.Field("nativeName", &NativeBindingMethodAttribute::nativeName);
    c.Field("callableFromAnyThread", &NativeBindingMethodAttribute::callableFromAnyThread);
    c.Field("isFreeFunction", &NativeBindingMethodAttribute::isFreeFunction);
    c.Field("mayThrow", &NativeBindingMethodAttribute::mayThrow);
    c.Field("receiverAsFirstArgument", &NativeBindingMethodAttribute::receiverAsFirstArgument);
}
// Adds no fields of its own; the ones it sets belong to NativeBindingMethodAttribute, named here
// as its base.
NUVRO_SCRIPT_CLASS(NativeFreeFunctionAttribute, NativeBindingMethodAttribute, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeFreeFunctionAttribute") {}
NUVRO_SCRIPT_CLASS(NativeBindingPropertyAttribute, NativeBindingMethodAttribute, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeBindingPropertyAttribute")
{
    c.Field("targetKind", &NativeBindingPropertyAttribute::targetKind);
}
NUVRO_SCRIPT_CLASS(AnyThreadAttribute, NativeBindingMethodAttribute, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "AnyThreadAttribute") {}
NUVRO_SCRIPT_CLASS(NativeIncludeAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeIncludeAttribute")
{
    c.Field("headerPath", &NativeIncludeAttribute::headerPath);
}
NUVRO_SCRIPT_CLASS(NativeMemberNameAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeMemberNameAttribute")
{
    c.Field("nativeName", &NativeMemberNameAttribute::nativeName);
}
NUVRO_SCRIPT_CLASS(NativeTypeInfoAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeTypeInfoAttribute")
{
    c.Field("headerPath", &NativeTypeInfoAttribute::headerPath);
    c.Field("intermediateStructName", &NativeTypeInfoAttribute::intermediateStructName);
    c.Field("codegenOptions", &NativeTypeInfoAttribute::codegenOptions);
}
NUVRO_SCRIPT_CLASS(NativeAccessorAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeAccessorAttribute")
{
    c.Field("accessor", &NativeAccessorAttribute::accessor);
    c.Field("accessorKind", &NativeAccessorAttribute::accessorKind);
}
NUVRO_SCRIPT_CLASS(NativeClassNameAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeClassNameAttribute")
{
    c.Field("qualifiedNativeName", &NativeClassNameAttribute::qualifiedNativeName);
    c.Field("declaration", &NativeClassNameAttribute::declaration);
}
NUVRO_SCRIPT_CLASS(NativeConditionAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeConditionAttribute")
{
    c.Field("condition", &NativeConditionAttribute::condition);
    c.Field("enabled", &NativeConditionAttribute::enabled);
}
NUVRO_SCRIPT_CLASS(NativeReachableAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeReachableAttribute")
{
    c.Field("name", &NativeReachableAttribute::name);
    c.Field("nativeFlag", &NativeReachableAttribute::nativeFlag);
    c.Field("generateProxy", &NativeReachableAttribute::generateProxy);
}
NUVRO_SCRIPT_CLASS(NativeReachableNameAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "NativeReachableNameAttribute")
{
    c.Field("name", &NativeReachableNameAttribute::name);
}
NUVRO_SCRIPT_CLASS(AssetFileExtensionAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "AssetFileExtensionAttribute")
{
    c.Field("preferredExtension", &AssetFileExtensionAttribute::preferredExtension);
    c.Field("otherExtensions", &AssetFileExtensionAttribute::otherExtensions);
}
// This class and the other empty blocks below are registered without members, so the runtime can
// find the types although they hold no data.
NUVRO_SCRIPT_CLASS(VisibleToModulesAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "VisibleToModulesAttribute") {}
NUVRO_SCRIPT_CLASS(EngineModuleAssemblyAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "EngineModuleAssemblyAttribute") {}
NUVRO_SCRIPT_CLASS(RequiredArgumentAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "RequiredArgumentAttribute") {}
NUVRO_SCRIPT_CLASS(BindingExcludedAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "BindingExcludedAttribute") {}
NUVRO_SCRIPT_CLASS(WrittenBackAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "WrittenBackAttribute") {}
NUVRO_SCRIPT_CLASS(ReceiverWrittenAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "ReceiverWrittenAttribute") {}
NUVRO_SCRIPT_CLASS(MarshalledAsRecordAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "MarshalledAsRecordAttribute") {}
NUVRO_SCRIPT_CLASS(UndocumentedAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "UndocumentedAttribute") {}
NUVRO_SCRIPT_CLASS(RaisesFromNativeAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "RaisesFromNativeAttribute")
{
    c.Field("raises", &RaisesFromNativeAttribute::raises);
}
NUVRO_SCRIPT_CLASS(ReadOnlyInstanceAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "ReadOnlyInstanceAttribute")
{
    c.Field("allowed", &ReadOnlyInstanceAttribute::allowed);
}
NUVRO_SCRIPT_CLASS(ModuleSharedAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Bindings", "ModuleSharedAttribute")
{
    c.Field("shared", &ModuleSharedAttribute::shared);
}
NUVRO_SCRIPT_CLASS(NuvroString, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroString")
{
    c.Method("Format", &NuvroString::Format);
}
// Registered in the screen capture image, unlike the other classes here, so a lookup must ask for
// that image and not for the core module.
NUVRO_SCRIPT_CLASS(ScreenCapture, ScriptRuntime::Object, "NuvroEngine.ScreenCaptureModule.dll", "NuvroEngine", "ScreenCapture")
{
    c.Method("CaptureScreenshot", &ScreenCapture::CaptureScreenshot);
}
