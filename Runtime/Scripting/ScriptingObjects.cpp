// Scripting:: forwards for the domain, objects, strings, arrays, handles and the
// collector. Script exceptions raised inside the runtime stop here.

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Word.h"

using ScriptRuntime::ArrayObject;
using ScriptRuntime::AttachCurrentThread;
using ScriptRuntime::EncodeUtf8;
using ScriptRuntime::IsCurrentThreadAttached;
using ScriptRuntime::ScriptException;

namespace Scripting
{
ScriptingDomainPtr GetDomain()
{
    return ScriptRuntime::GetDomain();
}

ScriptingImagePtr GetCorlibImage()
{
    return ScriptRuntime::GetCorlibImage();
}

// The domain is only checked against null; the attach itself takes no domain. Null comes back as
// well while the runtime is not initialized.
ScriptingThreadPtr AttachThread(ScriptingDomainPtr domain)
{
    if (domain == nullptr || !ScriptRuntime::IsInitialized())
        return nullptr;
    return AttachCurrentThread();
}

bool IsThreadAttached()
{
    return IsCurrentThreadAttached();
}

// Allocates without running a constructor. A script exception raised by the allocation ends here
// and becomes a null result, so the callers below test for null instead of catching.
ScriptingObjectPtr NewObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    try
    {
        return AllocateObject(klass);
    }
    catch (ScriptException&)
    {
        return nullptr;
    }
}

ScriptingObjectPtr NewObjectWithConstructor(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // Cleared before the allocation, so a null object together with a null exception means that
    // nothing was allocated and no constructor ran.
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingObjectPtr object = NewObject(klass);
    if (object != nullptr)
        RunConstructor(object, exception);
    // The object is returned even when its constructor raised, so the caller has to look at the
    // exception as well as the result.
    return object;
}

ScriptingObjectPtr NewObjectWithConstructorLogged(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = NewObject(klass);
    // A failed allocation passes through here, since RunConstructorLogged ignores null.
    RunConstructorLogged(object);
    return object;
}

ScriptingObjectPtr NewObjectForNative(ScriptingClassPtr klass, ::Object* native)
{
    ScriptingObjectPtr object = NewObject(klass);
    return object != nullptr ? ConnectScriptingWrapper(object, native) : nullptr;
}

ScriptingObjectPtr NewObjectForNativeWithConstructor(ScriptingClassPtr klass, ::Object* native, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    // The wrapper is connected to its native object before the constructor runs, so constructor
    // code already finds the connection in place.
    ScriptingObjectPtr object = NewObjectForNative(klass, native);
    if (object != nullptr)
        RunConstructor(object, exception);
    return object;
}

void RunConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    // Logs only when the run reports failure and also delivered an exception; the exception goes
    // no further than the log.
    if (!RunConstructor(object, &exception) && exception != nullptr)
        LogException(exception, 0, nullptr, true);
}

ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object)
{
    return ScriptRuntime::GetObjectClass(object);
}

void* UnboxObject(ScriptingObjectPtr boxed)
{
    return Unbox(boxed);
}

// Returns the object the record already tracks, or makes one and ties the two together: the record
// holds a strong handle to the object, and the object's cached pointer holds the record's address.
// The record must therefore stay at that address while the object uses it. The class matters only
// when a new object is made.
ScriptingObjectPtr GetOrCreateTrackedReference(ScriptObjectHandle* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (ScriptingObjectPtr live = record->Resolve())
        return live;
    // The old handle no longer resolves, so it is given up before the record takes a new one. If
    // the allocation below fails, the record stays released and a later call can try again.
    ScriptObjectHandle::Release(*record);
    ScriptingObjectPtr object = NewObject(klass);
    if (object == nullptr)
        return nullptr;
    ScriptObjectHandle::AcquireStrong(*record, object);
    SetCachedPtr(object, record);
    return object;
}

ScriptingStringPtr NewString(const char* text)
{
    return NewStringWithLength(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

// The length counts bytes of the source text, not UTF-16 units. A negative length counts as 0, and
// null text gives an empty string whatever the length says; a null result means the string could
// not be created.
ScriptingStringPtr NewStringWithLength(const char* text, int byteCount)
{
    if (byteCount < 0)
        byteCount = 0;
    try
    {
        return System::String::New(std::string_view(text != nullptr ? text : "", text != nullptr ? static_cast<size_t>(byteCount) : 0)).DetachFloating();
    }
    catch (ScriptException&)
    {
        return nullptr;
    }
}

const ScriptingChar* GetStringChars(ScriptingStringPtr text)
{
    return static_cast<System::String*>(text)->Chars();
}

int GetStringLength(ScriptingStringPtr text)
{
    return static_cast<System::String*>(text)->Length();
}

// The unnamed parameter is the element size that callers pass; it is ignored, because the
// allocation works from the element class alone. Unlike NewObject, a failure is also logged, with
// the requested length.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int, int length)
{
    if (elementClass == nullptr)
        return nullptr;
    try
    {
        return AllocateArray(elementClass, length);
    }
    catch (ScriptException&)
    {
        ErrorString(FormatString("Could not create a script array of %d elements.", length).c_str());
        return nullptr;
    }
}

int GetArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? static_cast<ArrayObject*>(array)->Length() : 0;
}

int GetArrayLengthUnchecked(ScriptingArrayPtr array)
{
    // The array must not be null here; GetArrayLength is the variant that answers 0 for null.
    return static_cast<ArrayObject*>(array)->Length();
}

void* GetArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize)
{
    // Elements start 32 bytes past the start of the array object: index 3 with 8-byte elements
    // lies at 32 + 3 * 8 = 56. The index is widened first, so that a product beyond the int range,
    // such as 300000000 * 8, does not overflow. Neither null nor the bounds are checked.
    return reinterpret_cast<char*>(array) + 32 + static_cast<int64_t>(index) * elementSize;
}

// Reference elements are written with counting, so the collector and the release
// of the array see them; an index outside the array writes nothing.
void SetArrayElementPointer(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    ArrayObject* target = static_cast<ArrayObject*>(array);
    if (target == nullptr || index < 0 || index >= target->Length())
    {
        // A null array ends up here too.
        AssertMsg(false, "Script array element index out of range");
        return;
    }
    StoreReference(static_cast<ScriptRuntime::Object**>(target->Data()) + index, value);
}

void SetArrayElementString(ScriptingArrayPtr array, int index, ScriptingStringPtr value)
{
    SetArrayElementPointer(array, index, value);
}

ScriptingObjectPtr GetArrayElementPointer(ScriptingArrayPtr array, int index)
{
    // Reads the slot directly, without the range check that SetArrayElementPointer makes, so the
    // caller must pass a valid array and index.
    return *reinterpret_cast<ScriptingObjectPtr*>(GetArrayElementAddress(array, index, sizeof(void*)));
}

ScriptingArrayPtr NewObjectArrayFromList(const ScriptingObjectPtr* list, int count, ScriptingClassPtr klass)
{
    ScriptingArrayPtr array = NewArray(klass, sizeof(void*), count);
    // The null test sits in the loop condition, so a failed allocation skips the copy and null is
    // returned. The list must hold at least count entries.
    for (int i = 0; array != nullptr && i < count; ++i)
        SetArrayElementPointer(array, i, list[i]);
    return array;
}

ScriptingObjectPtr GetHandleTarget(ScriptingGCHandle handle)
{
    return ScriptRuntime::GetHandleTarget(handle);
}

void FreeHandle(uint64_t& slot)
{
    // A slot without a handle is skipped. Slots are 64 bits wide while the runtime's handles take
    // 32, hence the narrowing.
    if (slot != ScriptObjectHandle::kNoHandle)
        ScriptRuntime::FreeHandle(static_cast<uint32_t>(slot));
}

int GetMaxGCGeneration()
{
    // The highest generation is 0, which fits CollectGarbage below: it ignores the generation it
    // is given and runs the same collection for every value.
    return 0;
}

void CollectGarbage(int)
{
    ScriptRuntime::CollectGarbage();
}

// The state returned here is what the root and statics passes take, and EndLivenessCalculation
// receives it last.
ScriptingLivenessState BeginLivenessCalculation(ScriptingClassPtr filter, int capacity, LivenessReportCallback report, void* userData,
                                                WorldCallback stopWorld, WorldCallback startWorld)
{
    return BeginLiveness(filter, capacity, report, userData, stopWorld, startWorld);
}

void CalculateLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState state)
{
    LivenessFromRoot(root, state);
}

void CalculateLivenessFromStatics(ScriptingLivenessState state)
{
    LivenessFromStatics(state);
}

void EndLivenessCalculation(ScriptingLivenessState state)
{
    EndLiveness(state);
}
} // namespace Scripting

namespace ScriptArrays
{
int GetLength(ScriptingArrayPtr array)
{
    return Scripting::GetArrayLength(array);
}
}

namespace ScriptStrings
{
// Scratch of four bytes per UTF-16 unit: on the stack up to 499 units, else from
// the calling thread's temporary allocator.
core::string ToCoreString(ScriptingStringPtr text)
{
    if (text == nullptr)
        return core::string(kMemString);
    const System::String* string = static_cast<const System::String*>(text);
    size_t length = static_cast<size_t>(string->Length());
    constexpr size_t kStackUnits = 499;
    char stackBuffer[kStackUnits * 4 + 1];
    char* buffer = stackBuffer;
    // 499 units fit the 499 * 4 + 1 = 1997 bytes on the stack; 500 units need 2001 bytes and go to
    // the temporary allocator. UTF-8 takes at most three bytes per UTF-16 unit, so the encoder
    // cannot run past either buffer.
    if (length > kStackUnits)
        buffer = static_cast<char*>(AllocateLabeled(length * 4 + 1, kMemTempAlloc, 16, __FILE__, __LINE__));
    size_t bytes = EncodeUtf8(string->Chars(), length, buffer);
    // Built from the encoded byte count, not from a terminator, so embedded zero characters
    // survive. It has to happen before the buffer is freed.
    core::string result(std::string_view(buffer, bytes), kMemString);
    if (buffer != stackBuffer)
        FreeLabeled(buffer, kMemTempAlloc);
    return result;
}

core::string ToCoreString(const ScriptingStringPtr* location)
{
    // A null location reads as a null string and gives an empty result.
    return ToCoreString(location != nullptr ? *location : nullptr);
}
}
