// Scripting:: forwards for classes, methods, fields and signature types.

#include <cstdlib>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"

using ScriptRuntime::Class;
using ScriptRuntime::Field;
using ScriptRuntime::Method;
using ScriptRuntime::kClassAbstract;
using ScriptRuntime::kKindArray;
using ScriptRuntime::kKindEnum;
using ScriptRuntime::kKindGenericDefinition;
using ScriptRuntime::kKindInflated;
using ScriptRuntime::kParamOut;

namespace Scripting
{
ScriptingClassPtr ClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return FindClass(image, nameSpace, name);
}

// Null passes through, so the result of a failed type lookup can be handed in directly.
ScriptingClassPtr ClassFromType(ScriptingTypePtr type)
{
    return type != nullptr ? type->klass : nullptr;
}

ScriptingClassPtr ClassFromSystemType(ScriptingSystemTypeObjectPtr typeObject)
{
    return ClassFromTypeObject(typeObject);
}

ScriptingSystemTypeObjectPtr GetClassTypeObject(ScriptingClassPtr klass)
{
    return GetTypeObject(klass);
}

// Points at the type stored inside the class, so the caller has nothing to free.
ScriptingTypePtr GetClassType(ScriptingClassPtr klass)
{
    return klass != nullptr ? &klass->byValue : nullptr;
}

// The class must not be null, unlike in the lookups that check for it. The text belongs to the
// class and must not be passed to Free.
const char* GetClassName(ScriptingClassPtr klass)
{
    return klass->name.c_str();
}

const char* GetClassNamespace(ScriptingClassPtr klass)
{
    return klass->nameSpace.c_str();
}

const char* GetClassAssemblyName(ScriptingClassPtr klass)
{
    return klass->image->assemblyName.c_str();
}

ScriptingImagePtr GetClassImage(ScriptingClassPtr klass)
{
    return klass->image;
}

ScriptingClassPtr GetClassParent(ScriptingClassPtr klass)
{
    return klass->parent;
}

ScriptingClassPtr GetClassDeclaringType(ScriptingClassPtr klass)
{
    return klass->declaringType;
}

bool ClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return ScriptRuntime::ClassHasParent(klass, other);
}

bool ClassIsValueType(ScriptingClassPtr klass)
{
    return klass->IsValueType();
}

// The kind is a set of bits, so it is masked rather than compared; a class may carry other kind
// bits as well.
bool ClassIsEnum(ScriptingClassPtr klass)
{
    return (klass->kind & kKindEnum) != 0;
}

bool ClassIsAbstract(ScriptingClassPtr klass)
{
    return (klass->flags & kClassAbstract) != 0;
}

bool ClassIsInterface(ScriptingClassPtr klass)
{
    return klass->IsInterface();
}

// True for a class with the definition bit; instantiations are recognised by ClassIsInflated,
// which tests a bit of its own.
bool ClassIsGeneric(ScriptingClassPtr klass)
{
    return (klass->kind & kKindGenericDefinition) != 0;
}

bool ClassIsInflated(ScriptingClassPtr klass)
{
    return (klass->kind & kKindInflated) != 0;
}

uint32_t GetClassFlags(ScriptingClassPtr klass)
{
    return klass->flags;
}

int GetClassInstanceSize(ScriptingClassPtr klass)
{
    return static_cast<int>(klass->instanceSize);
}

// Takes the element's class and gives the space one element fills in an array.
// GetArrayClassElementSize takes the class of the array itself.
int GetClassArrayElementSize(ScriptingClassPtr klass)
{
    return static_cast<int>(klass->ElementSize());
}

// A class without an element class gives 0 instead of failing.
int GetArrayClassElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass->elementClass != nullptr ? static_cast<int>(arrayClass->elementClass->ElementSize()) : 0;
}

ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank)
{
    return ScriptRuntime::GetArrayClass(elementClass, rank);
}

// For an enum the element class holds the underlying integer type; the answer points into that
// class. Null, a class that isn't an enum and an enum without this class all give null.
ScriptingTypePtr GetEnumBaseType(ScriptingClassPtr enumClass)
{
    if (enumClass == nullptr || (enumClass->kind & kKindEnum) == 0 || enumClass->elementClass == nullptr)
        return nullptr;
    return &enumClass->elementClass->byValue;
}

bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass != nullptr && HasAttribute(klass->attributes, attributeClass);
}

// Appends to the list without clearing it, and takes the methods of this class alone. To include
// inherited ones, a caller walks up with GetClassParent and may reuse the same list.
void GetClassMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& list)
{
    for (const Method* method : klass->methods)
        list.push_back(method);
}

void GetClassFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& list)
{
    for (Field* field : klass->fields)
        list.push_back(field);
}

void GetClassNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& list)
{
    for (Class* nested : klass->nestedTypes)
        list.push_back(nested);
}

const char* GetMethodName(ScriptingMethodPtr method)
{
    return method->name.c_str();
}

ScriptingClassPtr GetMethodClass(ScriptingMethodPtr method)
{
    return method->klass;
}

int GetMethodParamCount(ScriptingMethodPtr method)
{
    return method->ParameterCount();
}

// Valid indices run from 0 to the parameter count minus 1; others give null. With two parameters,
// index 2 is already outside.
ScriptingTypePtr GetMethodParamType(ScriptingMethodPtr method, int index)
{
    if (index < 0 || index >= method->ParameterCount())
        return nullptr;
    return &method->parameters[static_cast<size_t>(index)];
}

ScriptingTypePtr GetMethodReturnType(ScriptingMethodPtr method)
{
    return &method->returnType;
}

bool MethodIsInstance(ScriptingMethodPtr method)
{
    return method->IsInstance();
}

bool MethodIsGeneric(ScriptingMethodPtr method)
{
    return method->generic;
}

// A separate flag from the generic one: the name lookups reject a method that is generic but not
// inflated.
bool MethodIsInflated(ScriptingMethodPtr method)
{
    return method->inflated;
}

bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && HasAttribute(method->attributes, attributeClass);
}

ScriptingMethodPtr GetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return ScriptRuntime::GetVirtualMethod(object, method);
}

// Accepts a null class or name, so a failed class lookup can be passed on without a check in
// between.
ScriptingFieldPtr GetFieldByName(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && name != nullptr ? FindField(klass, name) : nullptr;
}

const char* GetFieldName(ScriptingFieldPtr field)
{
    return field->name.c_str();
}

ScriptingTypePtr GetFieldType(ScriptingFieldPtr field)
{
    return &field->type;
}

ScriptingClassPtr GetFieldParent(ScriptingFieldPtr field)
{
    return field->parent;
}

uint32_t GetFieldFlags(ScriptingFieldPtr field)
{
    return field->flags;
}

// For an instance field this counts from the start of the object: NewScriptAsyncOperation adds it
// to the object's address to write the field.
int GetFieldOffset(ScriptingFieldPtr field)
{
    return field->offset;
}

// The answer comes from the field's own attributes; the class passed in has no influence on it.
bool FieldHasAttribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return field != nullptr && HasAttribute(field->attributes, attributeClass);
}

int GetTypeKind(ScriptingTypePtr type)
{
    return type->code;
}

// Removes one array level only: for an array of arrays the answer is the inner array's class, not
// the innermost element's.
ScriptingClassPtr GetTypeClassOrElementClass(ScriptingTypePtr type)
{
    if (type == nullptr || type->klass == nullptr)
        return nullptr;
    if ((type->klass->kind & kKindArray) != 0)
        return type->klass->elementClass;
    return type->klass;
}

bool TypeIsByRef(ScriptingTypePtr type)
{
    return type->byRef;
}

// Both marks are needed: a parameter with the out attribute that is passed by value gives false.
bool TypeIsOutParameter(ScriptingTypePtr type)
{
    return type != nullptr && type->byRef && (type->attributes & kParamOut) != 0;
}

// Builds the name recursively, through the element class of an array and the arguments of an
// inflated class. With full names N.Pair, N.A and N.B, an inflated pair becomes "N.Pair<N.A,N.B>",
// and a one-dimensional array of it gets "[]" at the end.
static std::string TypeName(const Class* klass)
{
    if (klass == nullptr)
        return std::string();
    // The brackets hold one comma less than the rank: rank 3 gives "[,,]".
    if ((klass->kind & kKindArray) != 0)
        return TypeName(klass->elementClass) + (klass->rank == 1 ? "[]" : "[" + std::string(static_cast<size_t>(klass->rank - 1), ',') + "]");
    std::string name = klass->FullName();
    if ((klass->kind & kKindInflated) != 0)
    {
        name += '<';
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
            name += (i == 0 ? "" : ",") + TypeName(klass->genericArguments[i]);
        name += '>';
    }
    return name;
}

// The caller owns the text and gives it back through Free. A null type yields an allocated empty
// string; null is returned only when the allocation fails. A by-reference type gets a trailing
// "&".
char* GetTypeName(ScriptingTypePtr type)
{
    std::string name = type != nullptr ? TypeName(type->klass) + (type->byRef ? "&" : "") : std::string();
    // One byte more than the length, for the terminator that the copy below includes.
    char* text = static_cast<char*>(std::malloc(name.size() + 1));
    if (text != nullptr)
        std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

// The counterpart of the malloc in GetTypeName: memory from new must not come here. Null is
// accepted and does nothing.
void Free(void* block)
{
    std::free(block);
}
} // namespace Scripting

namespace ScriptClasses
{
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return ScriptRuntime::IsSubclassOf(klass, other);
}
}
