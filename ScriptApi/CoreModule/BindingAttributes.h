#pragma once
// Support types of the script modules: the attribute that records a parameter's
// default text, the attributes that describe how script members bind to native code
// (plain data, read through reflection), the engine's stream helpers, the engine's
// null-reference exception type, the engine's composite formatting and the screenshot
// request.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptStream.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// The text of a parameter's default value ("Mathf.Infinity", "Time.deltaTime").
class ParameterDefaultAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> text) { value = std::move(text); }
    Ref<ScriptRuntime::Object> GetValue() const { return value; }
    // Another ParameterDefaultAttribute (or subclass) with an equal value; null values
    // equal only null values.
    bool Equals(ScriptRuntime::Object* other);
    int32_t GetHashCode();

    Ref<ScriptRuntime::Object> value;
};

class EmptyMarkerAttribute : public ScriptRuntime::Object
{
};

// Reads a script stream for the engine, which finds these methods by name. Each one
// refuses a null result first, then a stream that is null, cannot read or cannot
// seek, and only then touches the stream.
class ManagedStreamHelpers : public ScriptRuntime::Object
{
public:
    static void ValidateStream(System::IO::Stream* stream);
    static void ManagedStreamRead(Ref<ScriptRuntime::Array<uint8_t>> buffer, int32_t offset, int32_t count, System::IO::Stream* stream, int32_t* result);
    static void ManagedStreamSeek(int64_t offset, uint32_t origin, System::IO::Stream* stream, int64_t* result);
    static void ManagedStreamLength(System::IO::Stream* stream, int64_t* result);
};

// Raised by nothing in the program; kept for scripts that catch it.
class EngineNullReferenceException : public System::Exception
{
public:
    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003u);
    void ctor();
    int32_t m_HResult;
};

// How a script member binds to native code. The text arguments that name native
// code are checked: null raises ArgumentNullException, "" ArgumentException, each
// naming the parameter.
class NativeBindingMethodAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(Ref<System::String> name);
    void ctor(Ref<System::String> name, bool freeFunction);
    void ctor(Ref<System::String> name, bool freeFunction, bool anyThread);

    Ref<System::String> nativeName;
    bool callableFromAnyThread = false;
    bool isFreeFunction = false;
    bool mayThrow = false;
    bool receiverAsFirstArgument = false;
};
class NativeFreeFunctionAttribute : public NativeBindingMethodAttribute
{
public:
    void ctor() { isFreeFunction = true; }
    void ctor(Ref<System::String> name) { NativeBindingMethodAttribute::ctor(std::move(name), true); }
    void ctor(Ref<System::String> name, bool anyThread) { NativeBindingMethodAttribute::ctor(std::move(name), true, anyThread); }
};
class NativeBindingPropertyAttribute : public NativeBindingMethodAttribute
{
public:
    void ctor() {}
    void ctor(Ref<System::String> name) { NativeBindingMethodAttribute::ctor(std::move(name)); }
    void ctor(Ref<System::String> name, int32_t kind)
    {
        NativeBindingMethodAttribute::ctor(std::move(name));
        targetKind = kind;
    }
    void ctor(Ref<System::String> name, bool freeFunction, int32_t kind)
    {
        NativeBindingMethodAttribute::ctor(std::move(name), freeFunction);
        targetKind = kind;
    }
    int32_t targetKind = 0;
};
class AnyThreadAttribute : public NativeBindingMethodAttribute
{
public:
    void ctor() { callableFromAnyThread = true; }
};
class NativeIncludeAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> header);
    Ref<System::String> headerPath;
};
class NativeMemberNameAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> name);
    Ref<System::String> nativeName;
};
class NativeTypeInfoAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t options) { codegenOptions = options; }
    void ctor(Ref<System::String> header);
    void ctor(int32_t options, Ref<System::String> intermediateStruct)
    {
        codegenOptions = options;
        intermediateStructName = std::move(intermediateStruct);
    }
    Ref<System::String> headerPath;
    Ref<System::String> intermediateStructName;
    int32_t codegenOptions = 0;
};
class NativeAccessorAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> name, int32_t kind = 0)
    {
        accessor = std::move(name);
        accessorKind = kind;
    }
    Ref<System::String> accessor;
    int32_t accessorKind = 0;
};
class NativeClassNameAttribute : public ScriptRuntime::Object
{
public:
    // The one-argument form declares the class: "class " followed by the name.
    void ctor(Ref<System::String> name);
    void ctor(Ref<System::String> name, Ref<System::String> declarationText)
    {
        qualifiedNativeName = std::move(name);
        declaration = std::move(declarationText);
    }
    Ref<System::String> qualifiedNativeName;
    Ref<System::String> declaration;
};
class NativeConditionAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> text, bool isEnabled = true)
    {
        condition = std::move(text);
        enabled = isEnabled;
    }
    Ref<System::String> condition;
    bool enabled = true;
};
class NativeReachableAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(Ref<System::String> text) { name = std::move(text); }
    Ref<System::String> name;
    bool nativeFlag = false;
    bool generateProxy = false;
};
class NativeReachableNameAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(Ref<System::String> text) { name = std::move(text); }
    Ref<System::String> name;
};
class AssetFileExtensionAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> preferred, Ref<ScriptRuntime::Array<Ref<System::String>>> others)
    {
        preferredExtension = std::move(preferred);
        otherExtensions = std::move(others);
    }
    Ref<System::String> preferredExtension;
    Ref<ScriptRuntime::Array<Ref<System::String>>> otherExtensions;
};
// The module list is not kept.
class VisibleToModulesAttribute : public ScriptRuntime::Object
{
};
class EngineModuleAssemblyAttribute : public ScriptRuntime::Object
{
};

// Markers on script members and types that tell the binding generator how to treat
// them; they carry no data and nothing reads them at run time.
// A parameter the native side requires to be non-null.
class RequiredArgumentAttribute : public ScriptRuntime::Object
{
};
// A member the generator leaves out of the native bindings.
class BindingExcludedAttribute : public ScriptRuntime::Object
{
};
// A structure parameter the native side writes back.
class WrittenBackAttribute : public ScriptRuntime::Object
{
};
// A call that may change the receiver's native value in place.
class ReceiverWrittenAttribute : public ScriptRuntime::Object
{
};
// A class marshalled to native code as a plain record.
class MarshalledAsRecordAttribute : public ScriptRuntime::Object
{
};
// A member kept out of the generated documentation.
class UndocumentedAttribute : public ScriptRuntime::Object
{
};

// Attributes with one flag and a setter for it.
// Whether the native side may raise script exceptions from the call.
class RaisesFromNativeAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(bool value) { raises = value; }
    bool raises = true;
};
// Whether a read-only script value may be passed where the native side writes.
class ReadOnlyInstanceAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(bool value) { allowed = value; }
    bool allowed = false;
};
// Whether the member is reachable from the engine's other script modules.
class ModuleSharedAttribute : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(bool value) { shared = value; }
    bool shared = true;
};

// The class library's composite formatting of the format with the arguments ("{0}",
// "{1,5}", "{{" and "}}"). Strings and boxed numbers and booleans format as the class
// library does with no format provider; other objects by their ToString method, or
// their class's full name. A null format or argument array raises
// ArgumentNullException; a placeholder without an argument or a malformed one
// System.FormatException.
class NuvroString : public ScriptRuntime::Object
{
public:
    static Ref<System::String> Format(Ref<System::String> format, Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments);
};

class ScreenCapture : public ScriptRuntime::Object
{
public:
    // A screenshot of the next frame into the documents folder, superSize times the
    // screen size (clamped to 0 to 16 by the engine).
    static void CaptureScreenshot(Ref<System::String> filename, int32_t superSize);
};
} // namespace NuvroEngine
