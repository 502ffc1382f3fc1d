// Metadata: images, class lookup, hierarchy queries, array and generic classes, the
// run-time class builder.

#include <atomic>
#include <cstring>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptRuntime
{
namespace
{
// One lock for the offset lists of all classes. It is not recursive, so ReferenceOffsets has to
// release it before asking another class for its list.
std::mutex s_ReferenceOffsetsMutex;

// True when a field of this type holds an object pointer itself. By-reference and value types are
// ruled out first, so a kTypeGenericInst that reaches the switch is a generic class and not a
// generic struct.
bool IsReferenceType(const Type& type)
{
    if (type.byRef || type.klass == nullptr || type.klass->IsValueType())
        return false;
    switch (type.code)
    {
        case kTypeString:
        case kTypeClass:
        case kTypeObject:
        case kTypeSzArray:
        case kTypeArray:
        case kTypeGenericInst:
            return true;
        default:
            return false;
    }
}

// Rounds up to a multiple of the alignment: 13 with 8 gives (13 + 7) / 8 * 8 = 16. An alignment of
// 0 or 1 returns the value as it is, which also avoids dividing by zero.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// Turns "Managed/Tests.dll" into "Tests". Only a forward slash separates folders, and a name that
// is nothing but ".dll" is kept whole.
std::string AssemblyNameOf(const char* fileName)
{
    std::string name(fileName);
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

// The image owns the class through a unique_ptr, so the returned pointer stays valid when the list
// grows.
Class* NewClassIn(Image* image)
{
    image->classes.push_back(std::make_unique<Class>());
    Class* klass = image->classes.back().get();
    klass->image = image;
    return klass;
}

// Passes over nested, array and inflated classes: those are reached through their outer class,
// element class or generic definition, not by a plain name.
Class* FindTopLevel(const Image* image, const char* nameSpace, const char* name)
{
    for (const std::unique_ptr<Class>& klass : image->classes)
        if (klass->declaringType == nullptr && (klass->kind & (kKindArray | kKindInflated)) == 0 && klass->name == name &&
            klass->nameSpace == nameSpace)
            return klass.get();
    return nullptr;
}
}

// A nested class takes its prefix from its outer class and ignores its own namespace, so Inner
// inside Tests.Outer gives "Tests.Outer/Inner". FindClass splits names at the same slash.
std::string Class::FullName() const
{
    std::string result;
    if (declaringType != nullptr)
        result = declaringType->FullName() + "/";
    else if (!nameSpace.empty())
        result = nameSpace + ".";
    result += name;
    return result;
}

// Lists where an instance holds object references, inherited fields included, base class first.
// References inside a value-type field join the same list: a struct field at 24 whose own list
// holds 8 contributes 32. The list is built once; after the ready flag is set it no longer changes
// here, so callers can read the returned reference without the lock.
const std::vector<uint32_t>& Class::ReferenceOffsets()
{
    // Acquire pairs with the release store below, so a thread that sees the flag also sees the
    // finished list.
    if (m_ReferenceOffsetsReady.load(std::memory_order_acquire))
        return m_ReferenceOffsets;
    std::lock_guard<std::mutex> lock(s_ReferenceOffsetsMutex);
    if (m_ReferenceOffsetsReady.load(std::memory_order_relaxed))
        return m_ReferenceOffsets;
    std::vector<uint32_t> offsets;
    std::vector<const Class*> chain;
    for (const Class* c = this; c != nullptr; c = c->parent)
        chain.insert(chain.begin(), c);
    // Field offsets of a value type count the 16 bytes in front of the value. Taking them off
    // makes the list relative to the value itself, so a field at 24 is listed as 8 and can be
    // added to the offset of whatever field holds the struct.
    uint32_t fieldBase = IsValueType() ? 16 : 0;
    for (const Class* c : chain)
        for (const Field* field : c->fields)
        {
            if ((field->flags & kFieldStatic) != 0)
                continue;
            uint32_t offset = static_cast<uint32_t>(field->offset) - fieldBase;
            // A value-type field of the class's own type is left out, because asking for its
            // offsets would recurse without end.
            if (IsReferenceType(field->type))
                offsets.push_back(offset);
            else if (!field->type.byRef && field->type.klass != nullptr && field->type.klass->IsValueType() && field->type.klass != this)
            {
                Class* inner = field->type.klass;
                // The nested call takes the same mutex and would deadlock if it were still held.
                // Another thread may finish this class in the meantime, which is why the offsets
                // collect in a local vector.
                s_ReferenceOffsetsMutex.unlock();
                const std::vector<uint32_t>& innerOffsets = inner->ReferenceOffsets();
                s_ReferenceOffsetsMutex.lock();
                for (uint32_t innerOffset : innerOffsets)
                    offsets.push_back(offset + innerOffset);
            }
        }
    // A list published while the lock was released may already be in a reader's hands, so it is
    // kept and this one is dropped.
    if (!m_ReferenceOffsetsReady.load(std::memory_order_relaxed))
    {
        m_ReferenceOffsets = std::move(offsets);
        m_ReferenceOffsetsReady.store(true, std::memory_order_release);
    }
    return m_ReferenceOffsets;
}

// Compares the whole file name exactly. Before the runtime state exists the answer is null, not a
// failure.
Image* FindImage(const char* fileName)
{
    RuntimeState* state = GetState();
    if (state == nullptr || fileName == nullptr)
        return nullptr;
    for (const std::unique_ptr<Image>& image : state->images)
        if (image->fileName == fileName)
            return image.get();
    return nullptr;
}

// Registrations under one file name share one image. A bare name and the same name with a folder
// are different strings and make two images.
Image* GetOrCreateImage(const char* fileName)
{
    if (Image* image = FindImage(fileName))
        return image;
    RuntimeState& state = State();
    state.images.push_back(std::make_unique<Image>());
    Image* image = state.images.back().get();
    image->fileName = fileName;
    image->assemblyName = AssemblyNameOf(fileName);
    return image;
}

// An image that was created but neither declared nor given a class is left out.
std::vector<const Image*> GetOpenableImages()
{
    std::vector<const Image*> images;
    RuntimeState* state = GetState();
    if (state == nullptr)
        return images;
    for (const std::unique_ptr<Image>& image : state->images)
        if (image->declared || !image->classes.empty())
            images.push_back(image.get());
    return images;
}

Image* GetCorlibImage()
{
    RuntimeState* state = GetState();
    return state != nullptr ? state->corlib : nullptr;
}

// Looks up "Outer/Inner/Leaf" by finding Outer among the top-level classes and then following
// nestedTypes one segment at a time. The namespace is compared for the outermost class only, and a
// null one counts as empty.
Class* FindClass(const Image* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    if (nameSpace == nullptr)
        nameSpace = "";
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindTopLevel(image, nameSpace, name);
    std::string outer(name, slash);
    Class* current = FindTopLevel(image, nameSpace, outer.c_str());
    const char* segment = slash + 1;
    while (current != nullptr)
    {
        const char* next = std::strchr(segment, '/');
        std::string part = next != nullptr ? std::string(segment, next) : std::string(segment);
        Class* found = nullptr;
        for (Class* nested : current->nestedTypes)
            if (nested->name == part)
            {
                found = nested;
                break;
            }
        // A segment without a match makes this null, which ends the loop and becomes the result.
        // After the last segment the break returns the class just found.
        current = found;
        if (next == nullptr)
            break;
        segment = next + 1;
    }
    return current;
}

Class* FindCorlibClass(const char* nameSpace, const char* name)
{
    return FindClass(GetCorlibImage(), nameSpace, name);
}

namespace
{
std::string_view TrimmedTypeNamePart(std::string_view part)
{
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    return part;
}
} // namespace

// Reads a name such as "Tests.Outer/Inner, Tests, more": the class before the first comma, the
// assembly up to the next one, and the rest ignored. The assembly is matched without ".dll". With
// no comma, the corlib image alone is searched.
Class* FindClassByTypeName(std::string_view typeName)
{
    const size_t comma = typeName.find(',');
    const std::string_view fullName = TrimmedTypeNamePart(typeName.substr(0, comma));
    if (fullName.empty())
        return nullptr;
    const Image* image = GetCorlibImage();
    if (comma != std::string_view::npos)
    {
        std::string_view assembly = typeName.substr(comma + 1);
        assembly = TrimmedTypeNamePart(assembly.substr(0, assembly.find(',')));
        // Cleared so that an unknown assembly gives null instead of falling back to corlib.
        image = nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().metadataMutex);
        for (const std::unique_ptr<Image>& candidate : State().images)
            if (candidate->assemblyName == assembly)
            {
                image = candidate.get();
                break;
            }
    }
    if (image == nullptr)
        return nullptr;
    // The last dot ends the namespace: "A.B.C" splits into "A.B" and "C". Without a dot the
    // namespace is empty; slashes of nested classes stay in the name for FindClass to split.
    const size_t dot = fullName.rfind('.');
    const std::string nameSpace(dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
    return FindClass(image, nameSpace.c_str(), name.c_str());
}

// A class counts as its own parent here, and classes are compared by address.
bool ClassHasParent(const Class* klass, const Class* other)
{
    if (klass == nullptr || other == nullptr)
        return false;
    for (const Class* c = klass; c != nullptr; c = c->parent)
        if (c == other)
            return true;
    return false;
}

// Follows the interfaces of each base class and, by recursion, the interfaces those interfaces
// extend. It does not test klass against interfaceClass itself; IsSubclassOf has done that before
// it calls.
static bool ImplementsInterface(const Class* klass, const Class* interfaceClass)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
        for (const Class* implemented : c->interfaces)
            if (implemented == interfaceClass || ImplementsInterface(implemented, interfaceClass))
                return true;
    return false;
}

bool IsSubclassOf(const Class* klass, const Class* other)
{
    if (klass == nullptr || other == nullptr)
        return false;
    if (ClassHasParent(klass, other))
        return true;
    return other->IsInterface() && ImplementsInterface(klass, other);
}

// Keeps one class for each element class and rank, so array types can be compared by address. The
// name shows the rank: "Node[]" for 1, "Node[,]" for 2, "Node[,,]" for 3.
Class* GetArrayClass(Class* elementClass, int32_t rank)
{
    if (elementClass == nullptr || rank < 1)
        return nullptr;
    // Rank 1 is answered without the lock once its class exists. The acquire pairs with the
    // release store at the end, which runs after the class is filled in.
    if (rank == 1)
        if (Class* known = elementClass->oneDimensionArrayClass.load(std::memory_order_acquire))
            return known;
    std::lock_guard<std::recursive_mutex> lock(State().metadataMutex);
    // Searched again under the lock, since another thread may have added the class after the check
    // above.
    for (const std::pair<int32_t, Class*>& entry : elementClass->arrayClasses)
        if (entry.first == rank)
            return entry.second;
    Class* arrayClass = NewClassIn(elementClass->image);
    arrayClass->name = elementClass->name + (rank == 1 ? "[]" : "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]");
    arrayClass->nameSpace = elementClass->nameSpace;
    arrayClass->kind = kKindArray;
    arrayClass->flags = kClassPublic | kClassSealed | kClassSerializable;
    arrayClass->parent = FindCorlibClass("System", "Array");
    arrayClass->elementClass = elementClass;
    arrayClass->rank = rank;
    arrayClass->instanceSize = sizeof(ArrayObject);
    arrayClass->byValue = Type{rank == 1 ? kTypeSzArray : kTypeArray, false, 0, arrayClass};
    arrayClass->byReference = Type{rank == 1 ? kTypeSzArray : kTypeArray, true, 0, arrayClass};
    elementClass->arrayClasses.emplace_back(rank, arrayClass);
    if (rank == 1)
        elementClass->oneDimensionArrayClass.store(arrayClass, std::memory_order_release);
    return arrayClass;
}

// The first function set stays, so later calls for the same shared array class change nothing.
void SetArrayConstruct(Class* arrayClass, ConstructFunction construct)
{
    std::lock_guard<std::recursive_mutex> lock(State().metadataMutex);
    if (arrayClass->construct == nullptr)
        arrayClass->construct = construct;
}

// Returns the class of a generic definition for one list of arguments, making it on first request.
// Lists match when they hold the same class pointers in the same order. The result is null when
// the definition is null or still not marked generic after being defined early.
Class* GetInflatedClass(Class* genericDefinition, const std::vector<Class*>& arguments)
{
    // A definition asked for before its registration's turn is not marked generic yet,
    // and its members are not there to be shared: define it first.
    if (genericDefinition != nullptr && (genericDefinition->kind & kKindGenericDefinition) == 0)
        DefineRegisteredClassEarly(genericDefinition);
    if (genericDefinition == nullptr || (genericDefinition->kind & kKindGenericDefinition) == 0)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(State().metadataMutex);
    for (const std::unique_ptr<Class>& inflated : genericDefinition->inflatedClasses)
        if (inflated->genericArguments == arguments)
            return inflated.get();
    // Owned by the definition and not by the image's class list, so a lookup by name finds the
    // definition alone.
    genericDefinition->inflatedClasses.push_back(std::make_unique<Class>());
    Class* klass = genericDefinition->inflatedClasses.back().get();
    const Class& definition = *genericDefinition;
    klass->name = definition.name;
    klass->nameSpace = definition.nameSpace;
    klass->image = definition.image;
    klass->parent = definition.parent;
    klass->declaringType = definition.declaringType;
    klass->flags = definition.flags;
    // Dropping the definition bit keeps an inflated class from being taken for a definition and
    // inflated again.
    klass->kind = (definition.kind & ~kKindGenericDefinition) | kKindInflated;
    klass->instanceSize = definition.instanceSize;
    klass->valueSize = definition.valueSize;
    klass->valueAlignment = definition.valueAlignment;
    klass->genericDefinition = genericDefinition;
    klass->genericArguments = arguments;
    // The lists are copied but the Field and Method records are shared, so their parent and klass
    // still name the definition. A member added to the definition after this point does not appear
    // in this class.
    klass->fields = definition.fields;
    klass->methods = definition.methods;
    klass->interfaces = definition.interfaces;
    klass->attributes = definition.attributes;
    klass->construct = definition.construct;
    klass->copyValue = definition.copyValue;
    klass->traverse = definition.traverse;
    klass->finalize = definition.finalize;
    klass->byValue = Type{kTypeGenericInst, false, 0, klass};
    klass->byReference = Type{kTypeGenericInst, true, 0, klass};
    return klass;
}

// Searches from the class upwards, so a field that hides a base field of the same name is the one
// found.
Field* FindField(const Class* klass, const char* name)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
        for (Field* field : c->fields)
            if (field->name == name)
                return field;
    return nullptr;
}

// A negative parameterCount accepts any number of parameters. The nearest class wins, and within a
// class the method added first. Interfaces are not searched.
const Method* FindMethod(const Class* klass, const char* name, int parameterCount)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
        for (const Method* method : c->methods)
            if (method->name == name && (parameterCount < 0 || method->ParameterCount() == parameterCount))
                return method;
    return nullptr;
}

// Follows the overridden links, so an override of an override still matches the method first
// declared; a method also matches itself.
static bool Implements(const Method* candidate, const Method* method)
{
    for (const Method* m = candidate; m != nullptr; m = m->overridden)
        if (m == method)
            return true;
    return false;
}

// Walks from the object's real class towards the root, so the most derived override is found
// first.
const Method* GetVirtualMethod(const Object* object, const Method* method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    for (const Class* c = GetObjectClass(object); c != nullptr; c = c->parent)
    {
        // Reaching the declaring class means no class below it overrides the method, so the method
        // itself is the answer, or null when it is abstract and has no code to run.
        if (c == method->klass)
            return (method->flags & kMethodAbstract) != 0 ? nullptr : method;
        for (const Method* candidate : c->methods)
            if (Implements(candidate, method))
                return candidate;
    }
    // The declaring class was not on the parent chain, as with an interface method, and no
    // candidate was linked to it.
    return (method->flags & kMethodAbstract) != 0 ? nullptr : method;
}

// Calls make for the matching attributes on each request. A null attributeClass matches all of
// them, and inherit decides whether the parents are visited too. Markers added through
// ClassBuilder::Attribute have no maker and are not returned.
std::vector<Ref<Object>> GetCustomAttributes(const Class* klass, const Class* attributeClass, bool inherit)
{
    std::vector<Ref<Object>> found;
    for (const Class* current = klass; current != nullptr; current = inherit ? current->parent : nullptr)
        for (const Class::CustomAttribute& attribute : current->customAttributes)
            if (attributeClass == nullptr || IsSubclassOf(attribute.attributeClass, attributeClass))
                found.push_back(Ref<Object>(attribute.make()));
    return found;
}

namespace
{
// A member's attributes declared with values, of the class or derived from it (null: all).
std::vector<Ref<Object>> MakeMemberCustomAttributes(const std::vector<CustomAttributeMaker>& declared, const Class* attributeClass)
{
    std::vector<Ref<Object>> found;
    for (const CustomAttributeMaker& attribute : declared)
        if (attributeClass == nullptr || IsSubclassOf(attribute.attributeClass, attributeClass))
            found.push_back(Ref<Object>(attribute.make()));
    return found;
}

// Fills two lists together: the plain classes, in the form HasAttribute tests, and the makers that
// build the attribute objects. A null class leaves both untouched.
void AddMemberCustomAttribute(std::vector<Class*>& attributes, std::vector<CustomAttributeMaker>& declared, Class* attributeClass,
                              std::function<Object*()> make)
{
    if (attributeClass == nullptr)
        return;
    attributes.push_back(attributeClass);
    declared.push_back({attributeClass, std::move(make)});
}
} // namespace

std::vector<Ref<Object>> GetFieldCustomAttributes(const Field* field, const Class* attributeClass)
{
    return field != nullptr ? MakeMemberCustomAttributes(field->customAttributes, attributeClass) : std::vector<Ref<Object>>{};
}

void AddFieldCustomAttribute(Field& field, Class* attributeClass, std::function<Object*()> make)
{
    AddMemberCustomAttribute(field.attributes, field.customAttributes, attributeClass, std::move(make));
}

std::vector<Ref<Object>> GetMethodCustomAttributes(const Method* method, const Class* attributeClass)
{
    return method != nullptr ? MakeMemberCustomAttributes(method->customAttributes, attributeClass) : std::vector<Ref<Object>>{};
}

void AddMethodCustomAttribute(Method& method, Class* attributeClass, std::function<Object*()> make)
{
    AddMemberCustomAttribute(method.attributes, method.customAttributes, attributeClass, std::move(make));
}

// An attribute derived from the class asked for counts as well. A null attributeClass gives false
// here, whereas the functions that return attribute objects take null to mean all.
bool HasAttribute(const std::vector<Class*>& attributes, const Class* attributeClass)
{
    for (const Class* attribute : attributes)
        if (IsSubclassOf(attribute, attributeClass))
            return true;
    return false;
}

Object* GetTypeObject(Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Made once and kept by the class: a made one is read without the lock.
    if (Object* made = std::atomic_ref<Object*>(klass->typeObject).load(std::memory_order_acquire))
        return made;
    std::lock_guard<std::recursive_mutex> lock(State().metadataMutex);
    // Checked again under the lock, so that two threads asking at once share one object and its
    // identity can stand for the class.
    if (klass->typeObject == nullptr)
    {
        Class* typeClass = ClassOf<System::Type>();
        // Nothing is stored in this case, so a later call tries again.
        if (typeClass == nullptr)
            return nullptr;
        Object* object = AllocateObject(typeClass);
        static_cast<System::Type*>(object)->m_Class = klass;
        // The count taken here belongs to the class and keeps the object alive when callers drop
        // theirs.
        Retain(object);
        // Stored only after m_Class is set, because readers without the lock may use the object as
        // soon as they see it.
        std::atomic_ref<Object*>(klass->typeObject).store(object, std::memory_order_release);
    }
    return klass->typeObject;
}

// The class check comes before the cast, so an object that is not a System::Type gives null.
Class* ClassFromTypeObject(const Object* typeObject)
{
    if (typeObject == nullptr || !IsSubclassOf(GetObjectClass(typeObject), ClassOf<System::Type>()))
        return nullptr;
    return static_cast<const System::Type*>(typeObject)->m_Class;
}

Type TypeOfClass(Class* klass, bool byRef)
{
    if (klass == nullptr)
        return Type{};
    return byRef ? klass->byReference : klass->byValue;
}

// Class builder.

ClassBuilder::ClassBuilder(const char* imageFileName, const char* nameSpace, const char* name)
{
    m_Image = GetOrCreateImage(imageFileName);
    m_Class = NewClassIn(m_Image);
    m_Class->nameSpace = nameSpace != nullptr ? nameSpace : "";
    m_Class->name = name;
    m_Class->byValue = Type{kTypeClass, false, 0, m_Class};
    m_Class->byReference = Type{kTypeClass, true, 0, m_Class};
    // Object is the default parent. While Object itself is being built this can be the class under
    // construction, and a class that is its own parent would make every walk up the chain endless.
    m_Class->parent = ClassOf<Object>();
    if (m_Class->parent == m_Class)
        m_Class->parent = nullptr;
}

// Continues a class made earlier; what it already holds is kept and the calls below add to it.
ClassBuilder::ClassBuilder(Class* existing) : m_Class(existing), m_Image(existing->image) {}

// Call it before AddField, which places a new field at instanceSize: raising that to the parent's
// size keeps new fields from overlapping inherited ones. The size is never lowered here.
ClassBuilder& ClassBuilder::Parent(Class* parent)
{
    m_Class->parent = parent;
    if (parent != nullptr)
    {
        m_Class->kind |= parent->kind & kKindEngineObjectWrapper;
        if (m_Class->instanceSize < parent->instanceSize)
            m_Class->instanceSize = parent->instanceSize;
    }
    return *this;
}

// Links both ways: FullName climbs through declaringType and FindClass descends through
// nestedTypes. Once set, the class is no longer found as a top-level one.
ClassBuilder& ClassBuilder::DeclaringType(Class* outer)
{
    m_Class->declaringType = outer;
    if (outer != nullptr)
        outer->nestedTypes.push_back(m_Class);
    return *this;
}

// Replaces all flags, whereas Kind adds bits. It therefore has to come before ValueType, Interface
// and Abstract, whose flags it would wipe.
ClassBuilder& ClassBuilder::Flags(uint32_t flags)
{
    m_Class->flags = flags;
    return *this;
}

ClassBuilder& ClassBuilder::Kind(uint32_t kindBits)
{
    m_Class->kind |= kindBits;
    return *this;
}

// Sets the size of the bare value and of the object that holds it: a size of 12 gives an
// instanceSize of 16 + 16 = 32. Fields added later with AddField extend this size.
ClassBuilder& ClassBuilder::ValueType(uint32_t size, uint32_t alignment)
{
    m_Class->kind |= kKindValueType;
    m_Class->valueSize = size;
    m_Class->valueAlignment = alignment;
    m_Class->instanceSize = 16 + AlignUp(size, 8);
    m_Class->byValue.code = kTypeValueType;
    m_Class->byReference.code = kTypeValueType;
    m_Class->flags |= kClassSealed;
    m_Class->parent = FindCorlibClass("System", "ValueType");
    return *this;
}

// Runs ValueType first and then replaces the parent it set. The value__ field lies at 16, where
// the value begins, and AddFieldAt does not add to the size already taken from the underlying
// class.
ClassBuilder& ClassBuilder::Enum(Class* underlying)
{
    ValueType(underlying->valueSize, underlying->valueAlignment);
    m_Class->kind |= kKindEnum;
    m_Class->elementClass = underlying;
    m_Class->parent = FindCorlibClass("System", "Enum");
    AddFieldAt("value__", underlying->byValue, 16, kFieldPublic);
    return *this;
}

// Clears the default parent, so a parent walk that starts at an interface ends there.
ClassBuilder& ClassBuilder::Interface()
{
    m_Class->flags |= kClassInterface | kClassAbstract;
    m_Class->parent = nullptr;
    return *this;
}

ClassBuilder& ClassBuilder::Abstract()
{
    m_Class->flags |= kClassAbstract;
    return *this;
}

ClassBuilder& ClassBuilder::GenericDefinition()
{
    m_Class->kind |= kKindGenericDefinition;
    return *this;
}

ClassBuilder& ClassBuilder::Implements(Class* interfaceClass)
{
    if (interfaceClass != nullptr)
        m_Class->interfaces.push_back(interfaceClass);
    return *this;
}

// Records the class both as a marker and with its maker, so GetCustomAttributes can build the
// object.
ClassBuilder& ClassBuilder::CustomAttribute(Class* attributeClass, std::function<Object*()> make)
{
    if (attributeClass == nullptr)
        return *this;
    m_Class->attributes.push_back(attributeClass);
    m_Class->customAttributes.push_back({attributeClass, std::move(make)});
    return *this;
}

// Records the marker alone, for attributes whose presence matters but which have no object to
// build.
ClassBuilder& ClassBuilder::Attribute(Class* attributeClass)
{
    if (attributeClass != nullptr)
        m_Class->attributes.push_back(attributeClass);
    return *this;
}

ClassBuilder& ClassBuilder::InstanceSize(uint32_t size)
{
    m_Class->instanceSize = size;
    return *this;
}

ClassBuilder& ClassBuilder::Construct(ConstructFunction function)
{
    m_Class->construct = function;
    return *this;
}

ClassBuilder& ClassBuilder::CopyValue(CopyValueFunction function)
{
    m_Class->copyValue = function;
    return *this;
}

ClassBuilder& ClassBuilder::Traverse(TraverseFunction function)
{
    m_Class->traverse = function;
    return *this;
}

ClassBuilder& ClassBuilder::Finalize(FinalizeFunction function)
{
    m_Class->finalize = function;
    return *this;
}

// Appends a field at the next aligned offset. In a value type with valueSize 4, an 8-byte field
// starts at 16 + 4 = 20, moves to 24, and leaves valueSize 24 + 8 - 16 = 16 and instanceSize 32.
// In other classes AddFieldAt does the growing.
Field& ClassBuilder::AddField(const char* name, Type type, uint32_t flags)
{
    uint32_t size = type.klass != nullptr ? type.klass->ElementSize() : static_cast<uint32_t>(sizeof(void*));
    // A by-reference field stores an address, whatever the size of the type it refers to.
    if (type.byRef)
        size = sizeof(void*);
    // Alignment follows from the size alone, so a 12-byte struct is placed on a multiple of 8.
    uint32_t alignment = size >= 8 ? 8 : (size >= 4 ? 4 : (size >= 2 ? 2 : 1));
    uint32_t start = m_Class->IsValueType() ? 16 + m_Class->valueSize : m_Class->instanceSize;
    uint32_t offset = AlignUp(start, alignment);
    Field& field = AddFieldAt(name, type, static_cast<int32_t>(offset), flags);
    if (m_Class->IsValueType())
    {
        m_Class->valueSize = offset + size - 16;
        if (alignment > m_Class->valueAlignment)
            m_Class->valueAlignment = alignment;
        m_Class->instanceSize = 16 + AlignUp(m_Class->valueSize, 8);
    }
    return field;
}

// The image owns the Field through a unique_ptr, so the returned reference and the pointer in the
// class stay valid as more are added.
Field& ClassBuilder::AddFieldAt(const char* name, Type type, int32_t offset, uint32_t flags)
{
    m_Image->fields.push_back(std::make_unique<Field>());
    Field& field = *m_Image->fields.back();
    field.name = name;
    field.type = type;
    field.parent = m_Class;
    field.offset = offset;
    field.flags = flags;
    m_Class->fields.push_back(&field);
    // Makes the instance large enough for the given offset: 4 bytes at 24 end at 28 and round up
    // to 32. Static fields take no room in an instance, and value types have their size kept by
    // ValueType and AddField.
    if ((flags & kFieldStatic) == 0 && !m_Class->IsValueType())
    {
        uint32_t size = type.klass != nullptr && !type.byRef ? type.klass->ElementSize() : static_cast<uint32_t>(sizeof(void*));
        uint32_t end = AlignUp(static_cast<uint32_t>(offset) + size, 8);
        if (end > m_Class->instanceSize)
            m_Class->instanceSize = end;
    }
    return field;
}

// The offset of 0 is a placeholder. The static flag keeps the field out of the instance size and
// out of ReferenceOffsets.
Field& ClassBuilder::AddStaticField(const char* name, Type type, void* address, uint32_t flags)
{
    Field& field = AddFieldAt(name, type, 0, flags | kFieldStatic);
    field.staticAddress = address;
    return field;
}

// Copies at most as many bytes as the literal buffer holds. The static address then points into
// the Field itself, so the constant can be read like a static field; this relies on the Field
// staying in place in memory.
Field& ClassBuilder::AddLiteralField(const char* name, Type type, const void* value, size_t size)
{
    Field& field = AddFieldAt(name, type, 0, kFieldPublic | kFieldStatic | kFieldLiteral | kFieldHasDefault);
    std::memcpy(field.literal, value, size < sizeof(field.literal) ? size : sizeof(field.literal));
    field.staticAddress = field.literal;
    return field;
}

// The image owns the Method and the class lists it in the order added, which decides between
// methods of equal name in FindMethod.
Method& ClassBuilder::AddMethod(const char* name, Type returnType, std::vector<Type> parameters, uint32_t flags)
{
    m_Image->methods.push_back(std::make_unique<Method>());
    Method& method = *m_Image->methods.back();
    method.name = name;
    method.klass = m_Class;
    method.returnType = returnType;
    method.parameters = std::move(parameters);
    // Counted from the method's own list, because the argument has been moved from.
    method.parameterCount = int32_t(method.parameters.size());
    method.flags = flags;
    m_Class->methods.push_back(&method);
    return method;
}
}
