#pragma once
// The engine's only way to the script runtime. Every operation is a thin forward;
// the null tolerance, copies and handle kinds of each are noted beside it. No
// operation throws into engine code.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

namespace Scripting
{
// Runtime, domain and threads.
ScriptingDomainPtr GetDomain();
ScriptingImagePtr GetCorlibImage();
ScriptingThreadPtr AttachThread(ScriptingDomainPtr domain);
bool IsThreadAttached();

// Classes.
ScriptingClassPtr ClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingClassPtr ClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ClassFromSystemType(ScriptingSystemTypeObjectPtr typeObject);  // null for null
ScriptingSystemTypeObjectPtr GetClassTypeObject(ScriptingClassPtr klass);       // null for null
ScriptingTypePtr GetClassType(ScriptingClassPtr klass);
const char* GetClassName(ScriptingClassPtr klass);
const char* GetClassNamespace(ScriptingClassPtr klass);  // "" for none
const char* GetClassAssemblyName(ScriptingClassPtr klass);
ScriptingImagePtr GetClassImage(ScriptingClassPtr klass);
ScriptingClassPtr GetClassParent(ScriptingClassPtr klass);
ScriptingClassPtr GetClassDeclaringType(ScriptingClassPtr klass);
bool ClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ClassIsValueType(ScriptingClassPtr klass);
bool ClassIsEnum(ScriptingClassPtr klass);
bool ClassIsAbstract(ScriptingClassPtr klass);
bool ClassIsInterface(ScriptingClassPtr klass);
bool ClassIsGeneric(ScriptingClassPtr klass);
bool ClassIsInflated(ScriptingClassPtr klass);
uint32_t GetClassFlags(ScriptingClassPtr klass);
int GetClassInstanceSize(ScriptingClassPtr klass);
int GetClassArrayElementSize(ScriptingClassPtr klass);
int GetArrayClassElementSize(ScriptingClassPtr arrayClass);
ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank);
ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr enumClass);
bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
void GetClassMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& list);
void GetClassFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& list);
void GetClassNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& list);

// Methods.
const char* GetMethodName(ScriptingMethodPtr method);
ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method);
int GetMethodParamCount(ScriptingMethodPtr method);
ScriptingTypePtr GetMethodParamType(ScriptingMethodPtr method, int index);
ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method);
bool MethodIsInstance(ScriptingMethodPtr method);
bool MethodIsGeneric(ScriptingMethodPtr method);
bool MethodIsInflated(ScriptingMethodPtr method);
bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Fields and types.
ScriptingFieldPtr GetFieldByName(ScriptingClassPtr klass, const char* name);
const char* GetFieldName(ScriptingFieldPtr field);
ScriptingTypePtr GetFieldType(ScriptingFieldPtr field);
ScriptingClassPtr GetFieldParent(ScriptingFieldPtr field);
uint32_t GetFieldFlags(ScriptingFieldPtr field);
int GetFieldOffset(ScriptingFieldPtr field);  // header included
bool FieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int GetTypeKind(ScriptingTypePtr type);
ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type);
bool TypeIsByRef(ScriptingTypePtr type);
bool TypeIsOutParameter(ScriptingTypePtr type);  // by reference and attribute bit 2
char* GetTypeName(ScriptingTypePtr type);        // free with Scripting::Free
void Free(void* block);

// Objects. New objects are floating: native code keeps one past the next
// collection only through a ScriptObjectHandle.
ScriptingObjectPtr NewObject(ScriptingClassPtr klass);
ScriptingObjectPtr NewObjectWithConstructor(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
ScriptingObjectPtr NewObjectWithConstructorLogged(ScriptingClassPtr klass);
ScriptingObjectPtr NewObjectForNative(ScriptingClassPtr klass, ::Object* native);
ScriptingObjectPtr NewObjectForNativeWithConstructor(ScriptingClassPtr klass, ::Object* native, ScriptingExceptionPtr* exception);
void RunConstructorLogged(ScriptingObjectPtr object);
ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object);
void* UnboxObject(ScriptingObjectPtr boxed);
ScriptingObjectPtr GetOrCreateTrackedReference(ScriptObjectHandle* record, ScriptingClassPtr klass);

// Strings.
ScriptingStringPtr NewString(const char* text);
ScriptingStringPtr NewStringWithLength(const char* text, int byteCount);
const ScriptingChar* GetStringChars(ScriptingStringPtr text);
int GetStringLength(ScriptingStringPtr text);

// Arrays. Element i lives at array + 32 + i * element size.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int elementSize, int length);
int GetArrayLength(ScriptingArrayPtr array);  // 0 for null
int GetArrayLengthUnchecked(ScriptingArrayPtr array);
void* GetArrayElementAddress(ScriptingArrayPtr array, int index, int elementSize);
void SetArrayElementPointer(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
void SetArrayElementString(ScriptingArrayPtr array, int index, ScriptingStringPtr value);
ScriptingObjectPtr GetArrayElementPointer(ScriptingArrayPtr array, int index);
ScriptingArrayPtr NewObjectArrayFromList(const ScriptingObjectPtr* list, int count, ScriptingClassPtr klass);

// Handles.
ScriptingObjectPtr GetHandleTarget(ScriptingGCHandle handle);  // null once collected
void FreeHandle(uint64_t& slot);                               // the slot keeps its value

// Garbage collection.
int GetMaxGCGeneration();
void CollectGarbage(int generation);
typedef void (*LivenessReportCallback)(ScriptingObjectPtr* objects, int count, void* userData);
typedef void (*WorldCallback)();
ScriptingLivenessState BeginLivenessCalculation(ScriptingClassPtr filter, int capacity, LivenessReportCallback report, void* userData,
                                                WorldCallback stopWorld, WorldCallback startWorld);
void CalculateLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState state);
void CalculateLivenessFromStatics(ScriptingLivenessState state);
void EndLivenessCalculation(ScriptingLivenessState state);

// Binds a new wrapper to its native object (the wrapper's m_CachedPtr and the
// object's script wrapper reference) unless the object already has a live wrapper;
// answers the wrapper in effect. Takes the object registry's lock.
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* native);
// Logs a script exception with its message and stack trace (ScriptingExceptions.h);
// context instance ID 0 for none, prefix null for none.
void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const char* prefix, bool forwardToListeners);
} // namespace Scripting

namespace ScriptClasses
{
// klass equals other or derives from it, implemented interfaces included.
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
}

namespace ScriptArrays
{
int GetLength(ScriptingArrayPtr array);  // 0 for null
}

namespace ScriptStrings
{
// UTF-8 engine string (label String); "" for null.
core::string ToCoreString(ScriptingStringPtr text);
core::string ToCoreString(const ScriptingStringPtr* location);
}
