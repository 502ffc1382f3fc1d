#pragma once
// Metadata of the script runtime: images (assemblies), classes, fields, methods and
// signature types. Everything here is owned by the runtime and lives until Shutdown.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace ScriptRuntime
{
class Class;
struct Image;
struct MemberEntry;

// Element-type codes of signatures (the common-language codes).
enum TypeCode : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0A,
    kTypeU8 = 0x0B,
    kTypeR4 = 0x0C,
    kTypeR8 = 0x0D,
    kTypeString = 0x0E,
    kTypePtr = 0x0F,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1C,
    kTypeSzArray = 0x1D,
};

// Class attribute flags (the runtime's TypeAttributes bits).
enum ClassAttributes : uint32_t
{
    kClassPublic = 0x1,
    kClassNestedPublic = 0x2,
    kClassInterface = 0x20,
    kClassAbstract = 0x80,
    kClassSealed = 0x100,
    kClassSerializable = 0x2000,
};

// Kinds the runtime tracks beside the attribute flags.
enum ClassKind : uint32_t
{
    kKindValueType = 0x1,
    kKindEnum = 0x2,
    kKindArray = 0x4,
    kKindGenericDefinition = 0x8,
    kKindInflated = 0x10,
    kKindString = 0x20,
    // Instances stand for a native engine object whose pointer is the first field;
    // they compare equal to null once that pointer is null. Inherited.
    kKindEngineObjectWrapper = 0x40,
};

// Field attribute flags (FieldAttributes bits).
enum FieldAttributes : uint32_t
{
    kFieldPrivate = 0x1,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
    kFieldHasDefault = 0x8000,
};

// Method attribute flags (MethodAttributes bits).
enum MethodAttributes : uint32_t
{
    kMethodPrivate = 0x1,  // the access bits (mask 0x7) of a private method
    kMethodAccessMask = 0x7,
    kMethodFamily = 0x4,  // visible to the class and its derived classes
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodVirtual = 0x40,
    kMethodAbstract = 0x400,
};

// Parameter attribute bits.
enum ParamAttributes : uint16_t
{
    kParamIn = 0x1,
    kParamOut = 0x2,
};

// A type as it stands in a signature.
struct Type
{
    TypeCode code = kTypeVoid;
    bool byRef = false;
    uint16_t attributes = 0;
    Class* klass = nullptr;
};

struct Method;
// Calls a method with an array of argument pointers: a value argument is the
// address of its value, a reference argument the object itself, a by-reference
// argument the address of the caller's slot. Returns the result, boxed for value
// types (floating), null for void. Script exceptions leave as ScriptException.
typedef Object* (*Invoker)(const Method& method, void* target, void** arguments);

// An attribute declared with values: the maker builds a new (floating) instance.
struct CustomAttributeMaker
{
    Class* attributeClass;
    std::function<Object*()> make;
};

struct Field
{
    std::string name;
    Type type;
    Class* parent = nullptr;
    int32_t offset = 0;          // from the start of an instance, header included
    uint32_t flags = kFieldPublic;
    void* staticAddress = nullptr;  // static fields: where the value lives
    std::vector<Class*> attributes;
    // Attributes declared with values, also listed in attributes.
    std::vector<CustomAttributeMaker> customAttributes;
    // Literal fields (the named values of an enum): the constant itself, where
    // staticAddress points.
    alignas(8) unsigned char literal[8] = {};
};

struct Method
{
    std::string name;
    Class* klass = nullptr;
    Type returnType;
    std::vector<Type> parameters;
    uint32_t flags = kMethodPublic;
    // parameters.size(), set with them by ClassBuilder::AddMethod, so that a call checks
    // its argument count with one read.
    int32_t parameterCount = 0;
    Invoker invoker = nullptr;
    alignas(16) unsigned char function[16] = {};  // the C++ callable the invoker calls
    // A typed call of the same callable for callers that know its C++ signature:
    // `signature` names it (DirectCallSignature<R(A...)>), `directCall` is then an
    // R (*)(const Method&, void* target, A...). Null for methods made otherwise.
    const void* signature = nullptr;
    const void* directCall = nullptr;
    // For a direct call of a non-virtual member function: fills in where a call on the
    // target jumps straight (see ScriptMemberEntry.h); false when it cannot.
    bool (*memberEntry)(const Method& method, Object* target, MemberEntry& entry) = nullptr;
    const Method* overridden = nullptr;  // base or interface method this one implements
    std::vector<Class*> attributes;
    // Attributes declared with values, also listed in attributes.
    std::vector<CustomAttributeMaker> customAttributes;
    bool generic = false;
    bool inflated = false;

    bool IsInstance() const { return (flags & kMethodStatic) == 0; }
    int ParameterCount() const { return parameterCount; }
};

// The identity of a C++ call signature, compared by address.
template<typename Signature>
struct DirectCallSignature
{
    static inline const char kTag = 0;
};

// Visits every reference slot of an object (a slot is a Ref<...> in memory).
class ReferenceVisitor
{
public:
    virtual void Visit(Object** slot) = 0;
    // A slot that the object's destructor releases itself, after work that still
    // needs what the slot holds (a coroutine's own object, released once the frame
    // is gone): counted and followed like any other, but left to the destructor
    // when the object dies instead of being cleared before it.
    virtual void VisitReleasedByDestructor(Object** slot) { Visit(slot); }

protected:
    ~ReferenceVisitor() = default;
};

typedef Object* (*ConstructFunction)(void* memory);
typedef void (*CopyValueFunction)(void* destination, const void* source);
typedef void (*TraverseFunction)(Object* object, ReferenceVisitor& visitor);
// Runs when an object's last reference goes, before anything it holds is let go.
typedef void (*FinalizeFunction)(Object* object);

class Class
{
public:
    std::string name;
    std::string nameSpace;
    Image* image = nullptr;
    Class* parent = nullptr;
    Class* declaringType = nullptr;
    uint32_t flags = kClassPublic;
    uint32_t kind = 0;
    uint32_t instanceSize = 16;  // header included
    uint32_t valueSize = 0;      // value types: size of the value
    uint32_t valueAlignment = 1;
    Class* elementClass = nullptr;     // arrays: element class; enums: underlying class
    int32_t rank = 0;
    Class* genericDefinition = nullptr;
    std::vector<Class*> genericArguments;
    std::vector<Field*> fields;
    std::vector<Method*> methods;
    std::vector<Class*> nestedTypes;
    std::vector<Class*> interfaces;
    std::vector<Class*> attributes;
    // Attributes declared with values.
    using CustomAttribute = CustomAttributeMaker;
    std::vector<CustomAttribute> customAttributes;
    Type byValue;
    Type byReference;
    ConstructFunction construct = nullptr;  // C++ construction of an instance
    CopyValueFunction copyValue = nullptr;  // value types: copy with counted references
    TraverseFunction traverse = nullptr;    // references outside registered fields
    FinalizeFunction finalize = nullptr;    // the class's own finaliser (its bases' run after it)

    bool IsValueType() const { return (kind & kKindValueType) != 0; }
    bool IsInterface() const { return (flags & kClassInterface) != 0; }
    // Bytes one value of this class takes as an array element or field.
    uint32_t ElementSize() const { return IsValueType() ? valueSize : static_cast<uint32_t>(sizeof(void*)); }
    std::string FullName() const;

    // Offsets (from the instance start) of every reference slot of an instance, or,
    // for value types, of a value relative to the value's start. Built on first use.
    const std::vector<uint32_t>& ReferenceOffsets();

    // Debug builds check a class's C++ Ref members once, at its first allocation.
    std::atomic<bool> referenceMembersChecked{false};

    Object* typeObject = nullptr;  // its System.Type, created on demand, held by the class
    std::vector<std::pair<int32_t, Class*>> arrayClasses;
    // The class of one-dimensional arrays of this class once it is made: read without
    // the metadata lock.
    std::atomic<Class*> oneDimensionArrayClass{nullptr};
    std::vector<std::unique_ptr<Class>> inflatedClasses;

private:
    std::vector<uint32_t> m_ReferenceOffsets;
    std::atomic<bool> m_ReferenceOffsetsReady{false};
};

struct Image
{
    std::string fileName;      // "NuvroEngine.CoreModule.dll"
    std::string assemblyName;  // "NuvroEngine.CoreModule"
    std::vector<std::unique_ptr<Class>> classes;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Method>> methods;
    // Declared as an assembly of its own (NUVRO_SCRIPT_IMAGE): it opens without classes.
    bool declared = false;
};

// Images and classes.
Image* FindImage(const char* fileName);
// The image of that file name, created empty when no class registered it yet.
Image* GetOrCreateImage(const char* fileName);
Image* GetCorlibImage();
// The images OpenImage opens (a class names them or they are declared), the core
// library's first, in the order they were made.
std::vector<const Image*> GetOpenableImages();
// Top-level or nested ("Outer/Inner") class of an image.
Class* FindClass(const Image* image, const char* nameSpace, const char* name);
Class* FindCorlibClass(const char* nameSpace, const char* name);
// A class by its type name, "Namespace.Name" (sought in the core library) or qualified
// with an assembly, "Namespace.Name, Assembly" (any parts after the assembly's name,
// such as its version, are ignored); null when nothing matches.
Class* FindClassByTypeName(std::string_view typeName);
bool IsSubclassOf(const Class* klass, const Class* other);  // interfaces included
bool ClassHasParent(const Class* klass, const Class* other);  // base classes only
Class* GetArrayClass(Class* elementClass, int32_t rank);
// Constructed generic class of a generic definition and its arguments.
Class* GetInflatedClass(Class* genericDefinition, const std::vector<Class*>& arguments);
Field* FindField(const Class* klass, const char* name);  // the class and its bases
const Method* FindMethod(const Class* klass, const char* name, int parameterCount);  // -1 any; bases included
// The implementation of a method (virtual or interface) for the class of an object.
const Method* GetVirtualMethod(const Object* object, const Method* method);
bool HasAttribute(const std::vector<Class*>& attributes, const Class* attributeClass);
// New instances of the class's attributes declared with values whose class is the given
// one or derives from it, in declaration order; with inherit, those of its base classes
// follow, nearest first.
std::vector<Ref<Object>> GetCustomAttributes(const Class* klass, const Class* attributeClass, bool inherit);
// The same for a field's attributes declared with values, in declaration order.
std::vector<Ref<Object>> GetFieldCustomAttributes(const Field* field, const Class* attributeClass);
// Declares an attribute with values on a field: listed with its attributes and made by
// `make` on request.
void AddFieldCustomAttribute(Field& field, Class* attributeClass, std::function<Object*()> make);
// The same for a method's attributes declared with values (null class: all of them).
std::vector<Ref<Object>> GetMethodCustomAttributes(const Method* method, const Class* attributeClass);
// Declares an attribute with values on a method: listed with its attributes and made by
// `make` on request.
void AddMethodCustomAttribute(Method& method, Class* attributeClass, std::function<Object*()> make);
// System.Type object of a class (null for null) and back.
Object* GetTypeObject(Class* klass);
Class* ClassFromTypeObject(const Object* typeObject);

// Builds a class at run time (used by registration and by tests that need odd classes).
class ClassBuilder
{
public:
    ClassBuilder(const char* imageFileName, const char* nameSpace, const char* name);
    explicit ClassBuilder(Class* existing);

    ClassBuilder& Parent(Class* parent);
    ClassBuilder& DeclaringType(Class* outer);
    ClassBuilder& Flags(uint32_t flags);
    ClassBuilder& Kind(uint32_t kindBits);
    ClassBuilder& ValueType(uint32_t size, uint32_t alignment);
    ClassBuilder& Enum(Class* underlying);
    ClassBuilder& Interface();
    ClassBuilder& Abstract();
    ClassBuilder& GenericDefinition();
    ClassBuilder& Implements(Class* interfaceClass);
    ClassBuilder& Attribute(Class* attributeClass);
    // An attribute with values: listed like the one above, and made by `make` on request.
    ClassBuilder& CustomAttribute(Class* attributeClass, std::function<Object*()> make);
    ClassBuilder& InstanceSize(uint32_t size);
    ClassBuilder& Construct(ConstructFunction function);
    ClassBuilder& CopyValue(CopyValueFunction function);
    ClassBuilder& Traverse(TraverseFunction function);
    ClassBuilder& Finalize(FinalizeFunction function);
    // A field laid out after the ones before it, aligned to its own size.
    Field& AddField(const char* name, Type type, uint32_t flags = kFieldPublic);
    Field& AddFieldAt(const char* name, Type type, int32_t offset, uint32_t flags = kFieldPublic);
    Field& AddStaticField(const char* name, Type type, void* address, uint32_t flags = kFieldPublic | kFieldStatic);
    // A constant static field of up to 8 bytes, kept in the field itself.
    Field& AddLiteralField(const char* name, Type type, const void* value, size_t size);
    // A method with no implementation (abstract, interface) unless an invoker is set.
    Method& AddMethod(const char* name, Type returnType, std::vector<Type> parameters, uint32_t flags = kMethodPublic);

    Class* Get() const { return m_Class; }
    operator Class*() const { return m_Class; }

private:
    Class* m_Class;
    Image* m_Image;
};

// The signature type of a class: by value, or by reference.
Type TypeOfClass(Class* klass, bool byRef = false);
}
