/*
 * Turns a script class into flat lists of field ops, one list per transfer kind, and runs such a
 * list over an instance to read, write, describe or remap its serialized fields. Generation walks
 * the class from its topmost script base down, picks the fields to serialize and looks up each
 * field type's handlers in the table registered for the kind. A class's lists are built once and
 * published in its NovaScriptCache; without a matching cache a temporary list is built for the
 * call. Handler tables must therefore be registered before the first transfer of a class. The
 * remaining functions give handlers their targets, arrays and nested ops.
 */
#include "Runtime/Nova/ScriptFieldSerialization.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// These codes and the flags below are the values of the CLI metadata encoding, compared directly
// with what the runtime reports. I8 and U8 count bytes, not bits: they are the 64-bit integers.
constexpr uint32_t kTypeCodeI8 = 0x0A;
constexpr uint32_t kTypeCodeU8 = 0x0B;
constexpr uint32_t kTypeCodeValueType = 0x11;
constexpr uint32_t kTypeCodeClass = 0x12;
constexpr uint32_t kTypeCodeGenericInstance = 0x15;
constexpr uint32_t kTypeCodeArray = 0x1D;
// The access level is a number in the low three bits, not a set of flags, so it has to be masked
// and compared whole. Flags 0x16 give 0x16 & 7 = 6, public, with the static bit 0x10 also set.
constexpr uint32_t kFieldAccessMask = 7;
constexpr uint32_t kFieldAccessPublic = 6;
constexpr uint32_t kFieldStaticFlag = 0x10;
constexpr uint32_t kFieldInitOnlyFlag = 0x20;
constexpr uint32_t kFieldNotSerializedFlag = 0x80;
constexpr uint32_t kClassSerializableFlag = 0x2000;
// Field offsets count from the start of an object and so include its 16-byte header, for fields of
// a struct too. Array elements start 32 bytes in. The two list offsets name the items reference
// and the element count inside the corlib list, and must match that class's layout.
constexpr int32_t kObjectHeaderSize = 16;
constexpr int32_t kArrayHeaderSize = 32;
constexpr int32_t kListItemsOffset = 16;
constexpr int32_t kListSizeOffset = 24;

// Indexed by transfer kind, with null for a kind that has no table. The array owns its tables; the
// function-local static makes it usable from other static initializers whatever their order.
dynamic_array<ScriptTransferHandlerTable*>& HandlerTables()
{
    static dynamic_array<ScriptTransferHandlerTable*> s_Tables(kMemSerialization);
    return s_Tables;
}

template<typename T>
T* NewLabeled(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(T), label, alignof(T), __FILE__, __LINE__);
    return new (memory) T();
}

// The label must be the one given to NewLabeled, since the block is freed under it. Null is
// accepted, which lets SetScriptTransferHandlerTable replace an empty slot without a test.
template<typename T>
void DeleteLabeled(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeLabeled(object, label);
}

std::set<ScriptFieldOpListBuilder>& OpListBuilders()
{
    static std::set<ScriptFieldOpListBuilder> s_Builders;
    return s_Builders;
}

// The classes the field selection and row lookup compare with, found once per build.
struct FieldClasses
{
    CoreModuleHostEntries core;
    ScriptingClassPtr list = nullptr;        // corlib List`1
    ScriptingClassPtr dictionary = nullptr;  // corlib Dictionary`2
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;
    ScriptingImagePtr corlib = nullptr;
};

FieldClasses GetFieldClasses()
{
    // Each lookup may leave a null when the class is absent, and the code using these entries
    // tests for null before comparing. The two classes taken from the core scripting classes are
    // searched for by name in corlib only when they are missing there.
    FieldClasses classes;
    classes.core = GetCoreModuleHostEntries();
    classes.corlib = Scripting::GetCorlibImage();
    if (classes.corlib != nullptr)
    {
        classes.list = Scripting::ClassFromName(classes.corlib, "System.Collections.Generic", "List`1");
        classes.dictionary = Scripting::ClassFromName(classes.corlib, "System.Collections.Generic", "Dictionary`2");
    }
    const CoreScriptingClasses& corlibClasses = GetCoreScriptingClasses();
    classes.multicastDelegate = corlibClasses.multicastDelegate;
    classes.fixedBufferAttribute = corlibClasses.fixedBufferAttribute;
    if (classes.fixedBufferAttribute == nullptr && classes.corlib != nullptr)
        classes.fixedBufferAttribute = Scripting::ClassFromName(classes.corlib, "System.Runtime.CompilerServices", "FixedBufferAttribute");
    if (classes.multicastDelegate == nullptr && classes.corlib != nullptr)
        classes.multicastDelegate = Scripting::ClassFromName(classes.corlib, "System", "MulticastDelegate");
    return classes;
}

// Constructed generic classes keep their definition and type arguments in the runtime's
// class record.
bool IsGenericOf(ScriptingClassPtr klass, ScriptingClassPtr definition)
{
    if (klass == nullptr || definition == nullptr)
        return false;
    // Accepts the open definition itself as well as any class constructed from it: both List`1 and
    // a list of floats match the List`1 definition.
    return klass == definition || klass->genericDefinition == definition;
}

ScriptingClassPtr FirstGenericArgument(ScriptingClassPtr klass)
{
    return klass != nullptr && !klass->genericArguments.empty() ? klass->genericArguments.front() : nullptr;
}

// What generation knows about one field. The parent pointer leads to the field whose class is
// being expanded and points at a caller's local, so an info is valid only while the generation
// that made it is still on the stack.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    uint32_t typeCode = 0;
    uint32_t attributeFlags = 0;
    const char* name = nullptr;
    ScriptingClassPtr declaringClass = nullptr;
    OpListKey key;
    uint32_t opFlags = 0;
    int32_t depth = 0;
    const FieldClasses* classes = nullptr;
    const ScriptFieldInfo* parent = nullptr;
};

// The class being walked and the settings its fields inherit. Depth is 0 for the instance's own
// fields and grows by one for each nested class or array element class, while a step to a base
// class leaves it unchanged.
struct OpListBuildContext
{
    ScriptingClassPtr klass = nullptr;
    const FieldClasses* classes = nullptr;
    int32_t depth = 0;
    OpListKey key;
    ScriptTransferHandlerTable* table = nullptr;
};

void GenerateClassOps(const OpListBuildContext& context, ScriptFieldOpList& list, bool& issued, bool isBaseClass, const ScriptFieldInfo* parentField);

ScriptFieldInfo FillScriptFieldInfo(ScriptingFieldPtr field, const ScriptFieldInfo* parent, const OpListBuildContext& context)
{
    ScriptFieldInfo info;
    info.field = field;
    info.fieldType = Scripting::GetFieldType(field);
    info.fieldClass = Scripting::ClassFromType(info.fieldType);
    info.typeCode = static_cast<uint32_t>(Scripting::GetTypeKind(info.fieldType));
    info.attributeFlags = Scripting::GetFieldFlags(field);
    info.name = Scripting::GetFieldName(field);
    // During the walk through the bases this is the base class at hand, not the instance's class,
    // so attribute checks look at the class that really declares the field.
    info.declaringClass = context.klass;
    info.key = context.key;
    info.depth = context.depth;
    info.classes = context.classes;
    info.parent = parent;
    return info;
}

core::string FieldPath(const ScriptFieldInfo& info)
{
    const char* nameSpace = Scripting::GetClassNamespace(info.declaringClass);
    const char* className = Scripting::GetClassName(info.declaringClass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return FormatString("%s::%s.%s", nameSpace, className, info.name);
    return FormatString("%s.%s", className, info.name);
}

void LogDepthWarning(const ScriptFieldInfo& info)
{
    core::string hierarchy;
    // The chain runs from the offending field outward while the number falls by one per level, so
    // the deepest line carries the limit plus one. It stops early at a field inherited by a nested
    // class, because base classes are walked without a parent field.
    int number = kScriptSerializationDepthLimit + 1;
    for (const ScriptFieldInfo* level = &info; level != nullptr; level = level->parent)
        hierarchy += FormatString("%i: %s\n", number--, FieldPath(*level).c_str());
    core::string message = FormatString(
        "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of your serialized classes.\n\n"
        "Serialization hierarchy:\n%s",
        kScriptSerializationDepthLimit, FieldPath(info).c_str(), hierarchy.c_str());
    int context = 0;
    // The script asset is looked up only on the main thread. On other threads, or when no script
    // matches the class, the warning is logged with context 0.
    if (CurrentThreadIsMainThread())
        if (const ScriptingManager* manager = GetScriptingManager())
            if (NovaScript* script = FindNovaScriptForClass(manager->GetScripts(), info.declaringClass))
                context = script->GetInstanceID();
    WarningStringObject(message.c_str(), context);
}

// Decides whether a field takes part at all; the type's handlers are looked up later. The tests
// that refuse come first, so neither public access nor an attribute can bring back a static,
// read-only, non-serialized or dictionary field. The depth test also has to stay ahead of the
// access tests, since it is what ends the recursion for cyclic classes.
bool ShouldSerializeField(ScriptFieldOpList& list, const ScriptFieldInfo& info)
{
    if ((info.attributeFlags & (kFieldStaticFlag | kFieldInitOnlyFlag | kFieldNotSerializedFlag)) != 0)
        return false;
    const FieldClasses& classes = *info.classes;
    if (IsGenericOf(info.fieldClass, classes.dictionary))
        return false;
    if (info.typeCode == kTypeCodeClass)
    {
        if (classes.multicastDelegate != nullptr && ScriptClasses::IsSubclassOf(info.fieldClass, classes.multicastDelegate))
            return false;
        // A plain class holding a field of its own type would expand without end, so that field is
        // dropped, while an engine object is kept because it is handled as a reference. An array
        // or list of the own type is not caught here; the depth limit below ends it.
        if (info.fieldClass == info.declaringClass &&
            (classes.core.objectClass == nullptr || !ScriptClasses::IsSubclassOf(info.fieldClass, classes.core.objectClass)))
            return false;
    }
    // Only classes, arrays and lists are cut off, as those can lead back to a class already being
    // expanded. A struct cannot contain itself by value, so numbers and structs at this depth
    // still pass.
    if (info.depth >= kScriptSerializationDepthLimit + 1 &&
        (info.typeCode == kTypeCodeClass || info.typeCode == kTypeCodeArray || IsGenericOf(info.fieldClass, classes.list)))
    {
        // One warning per list is enough: the flag is handed into nested lists and merged back
        // from them, so a cycle reached through many fields is reported once.
        if (!list.depthWarningIssued)
        {
            LogDepthWarning(info);
            list.depthWarningIssued = true;
        }
        return false;
    }
    // A dot in a field's name keeps it out of the data.
    if (info.name == nullptr || std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributeFlags & kFieldAccessMask) == kFieldAccessPublic)
        return true;
    if (classes.core.serializePrivateVariablesClass != nullptr && Scripting::ClassHasAttribute(info.declaringClass, classes.core.serializePrivateVariablesClass))
        return true;
    return classes.core.serializeFieldClass != nullptr && Scripting::FieldHasAttribute(info.declaringClass, info.field, classes.core.serializeFieldClass);
}

// Returns the row that handles a class, or null. A null class is turned away first because the
// table may hold rows whose own class is null, which it would otherwise match. The exact rows are
// tried before the engine object row, so a class with a row of its own never falls back to being a
// plain reference.
const ScriptTypeHandlers* FindTypeHandlers(const ScriptTransferHandlerTable& table, ScriptingClassPtr klass, const ScriptFieldInfo& info)
{
    if (klass == nullptr)
        return nullptr;
    // An enum is handled as its underlying integer: one based on a 32-bit integer gets the int32
    // row. Enums with a 64-bit base are refused with an error and the field yields no op.
    if (Scripting::ClassIsEnum(klass))
    {
        ScriptingTypePtr baseType = Scripting::GetEnumBaseType(klass);
        uint32_t baseCode = static_cast<uint32_t>(Scripting::GetTypeKind(baseType));
        if (baseCode == kTypeCodeI8 || baseCode == kTypeCodeU8)
        {
            ErrorString(Scripting::UnsupportedEnumFieldMessage(info.field).c_str());
            return nullptr;
        }
        klass = Scripting::ClassFromType(baseType);
    }
    for (const ScriptTypeHandlers& row : table.rows)
        if (row.klass == klass)
            return &row;
    ScriptingClassPtr objectClass = info.classes->core.objectClass;
    if (static_cast<uint32_t>(Scripting::GetTypeKind(Scripting::GetClassType(klass))) == kTypeCodeClass && objectClass != nullptr &&
        ScriptClasses::IsSubclassOf(klass, objectClass))
        return &table.engineObjectRow;
    return nullptr;
}

// Says whether a class without a row may be expanded field by field. Besides the serializable flag
// it must be concrete, since a missing instance is created from the declared class, and must come
// from an assembly the manager knows, which rules out corlib classes that also carry the flag.
bool IsSerializableScriptClass(ScriptingClassPtr klass, const FieldClasses& classes)
{
    if (klass == nullptr || (Scripting::GetClassFlags(klass) & kClassSerializableFlag) == 0)
        return false;
    if (Scripting::ClassIsAbstract(klass) || Scripting::ClassIsInterface(klass))
        return false;
    ScriptingImagePtr image = Scripting::GetClassImage(klass);
    if (image == nullptr || image == classes.corlib)
        return false;
    const NovaManager* manager = GetNovaManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
}

ScriptFieldOpData DescribeFieldOp(const ScriptFieldInfo& info)
{
    ScriptFieldOpData data;
    data.field = info.field;
    data.name = info.name;
    data.typeName = Scripting::GetClassName(info.fieldClass);
    data.fieldClass = info.fieldClass;
    data.typeCode = info.typeCode;
    data.offset = Scripting::GetFieldOffset(info.field);
    data.isValueType = info.fieldClass != nullptr && Scripting::ClassIsValueType(info.fieldClass) ? 1 : 0;
    // For a plain field the element is the field itself; the array and fixed-buffer branches of
    // GenerateFieldOps overwrite these with the real element class.
    data.elementClass = info.fieldClass;
    data.elementTypeCode = info.typeCode;
    return data;
}

void AppendOp(ScriptFieldOpList& list, ScriptFieldHandler handler, const ScriptFieldOpData& data)
{
    ScriptFieldOp op;
    op.handler = handler;
    op.data = data;
    list.ops.push_back(op);
}

// Generates the ops of a nested class into a list of its own; the caller appends them.
void GenerateNestedOps(ScriptFieldOpList& nested, ScriptingClassPtr klass, const ScriptFieldInfo& holder, int32_t depth, ScriptTransferHandlerTable* table,
                       bool& issued, bool outerIssued)
{
    OpListBuildContext context;
    context.klass = klass;
    context.classes = holder.classes;
    context.depth = depth;
    // The key is passed on unchanged, so a references-only list stays references-only at every
    // depth. The holder becomes the parent field of everything generated here.
    context.key = holder.key;
    context.table = table;
    nested.depthWarningIssued = outerIssued;
    GenerateClassOps(context, nested, issued, false, &holder);
}

// Lays nested ops out flat, directly behind the op that owns them, which is where SkipNestedOps
// expects them. The count covers deeper levels as well: a class with two numbers and a struct of
// three numbers has 2 + 1 + 3 = 6 nested ops, the struct's own op counting 3 of them.
void AppendNested(ScriptFieldOpList& list, ScriptFieldHandler handler, ScriptFieldOpData data, const ScriptFieldOpList& nested)
{
    data.nestedOpCount = static_cast<uint32_t>(nested.ops.size());
    AppendOp(list, handler, data);
    for (const ScriptFieldOp& op : nested.ops)
        list.ops.push_back(op);
    list.depthWarningIssued = list.depthWarningIssued || nested.depthWarningIssued;
}

// Appends the ops for one accepted field, or none if its type cannot be handled. The order of
// cases matters: arrays and lists first, then fixed buffers, then types with a row, and only then
// classes expanded into nested ops. In a references-only list an op is dropped when its row holds
// no references or its nested list comes out empty.
void GenerateFieldOps(ScriptTransferHandlerTable& table, const ScriptFieldInfo& info, ScriptFieldOpList& list, bool& issued)
{
    const bool referencesOnly = info.key.referencesOnly != 0;
    const FieldClasses& classes = *info.classes;
    const bool isList = IsGenericOf(info.fieldClass, classes.list);
    if (info.typeCode == kTypeCodeArray || isList)
    {
        ScriptArrayFieldAccessor accessor;
        // Only the element class is wanted here. The empty target has no data, so no list object
        // is created while the op list is being built.
        FillScriptArrayFieldAccessor(accessor, ScriptTransferTarget(), info.field);
        ScriptingClassPtr elementClass = accessor.elementClass;
        ScriptFieldInfo holder = info;
        holder.depth = info.depth + 1;
        ScriptFieldOpData data = DescribeFieldOp(info);
        data.elementClass = elementClass;
        data.elementTypeCode = elementClass != nullptr ? static_cast<uint32_t>(Scripting::GetTypeKind(Scripting::GetClassType(elementClass))) : 0;
        data.opFlags = info.opFlags;
        if (elementClass == nullptr)
            return;
        const ScriptTypeHandlers* row = FindTypeHandlers(table, elementClass, info);
        if (row != nullptr)
            data.opFlags |= row->opFlags;
        if (row != nullptr && row->array != nullptr)
        {
            if (referencesOnly && row->holdsReferences == 0)
                return;
            data.elementArrayHandler = row->array;
            AppendOp(list, table.arrayFieldHandler, data);
            return;
        }
        // Reached for elements without a row, or whose row has no array handler. The element
        // class's ops are generated once and serve all elements, so the handler has to run the
        // same nested range for each of them.
        if ((data.elementTypeCode == kTypeCodeValueType || data.elementTypeCode == kTypeCodeClass) && IsSerializableScriptClass(elementClass, classes))
        {
            ScriptFieldOpList nested;
            // The holder, one level deeper than the array field, serves both as parent in the
            // depth report and as source of the depth, so the elements' fields count as one level
            // below the array.
            GenerateNestedOps(nested, elementClass, holder, holder.depth, &table, issued, list.depthWarningIssued);
            if (referencesOnly && nested.ops.empty())
                return;
            data.elementArrayHandler = table.classArrayHandler;
            data.elementClassName = Scripting::GetClassName(elementClass);
            AppendNested(list, table.arrayFieldHandler, data, nested);
        }
        return;
    }

    // A fixed-size buffer appears as a struct whose single declared field, FixedElementField, has
    // the element type. The attribute is looked for through the parent field's class, so only
    // fields reached through a nested class can take this branch.
    if (info.typeCode == kTypeCodeValueType && info.parent != nullptr && classes.fixedBufferAttribute != nullptr &&
        Scripting::FieldHasAttribute(info.parent->fieldClass, info.field, classes.fixedBufferAttribute))
    {
        ScriptingFieldPtr elementField = Scripting::GetFieldByName(info.fieldClass, "FixedElementField");
        ScriptingClassPtr elementClass = elementField != nullptr ? Scripting::ClassFromType(Scripting::GetFieldType(elementField)) : nullptr;
        for (const ScriptTypeHandlers& row : table.rows)
        {
            // The null test keeps a buffer with an unknown element class from matching a row whose
            // class is null.
            if (row.klass != elementClass || elementClass == nullptr)
                continue;
            if (row.fixedBuffer == nullptr)
                return;
            ScriptFieldOpData data = DescribeFieldOp(info);
            data.elementClass = elementClass;
            data.opFlags = row.opFlags | kScriptFieldFixedBufferFlag;
            AppendOp(list, row.fixedBuffer, data);
            return;
        }
        return;
    }

    ScriptFieldOpData data = DescribeFieldOp(info);
    data.opFlags = info.opFlags;
    const ScriptTypeHandlers* row = FindTypeHandlers(table, info.fieldClass, info);
    if (row != nullptr && row->value != nullptr)
    {
        data.opFlags |= row->opFlags;
        if (referencesOnly && row->holdsReferences == 0)
            return;
        AppendOp(list, row->value, data);
        return;
    }
    bool nestable = info.typeCode == kTypeCodeValueType || info.typeCode == kTypeCodeClass;
    // A constructed generic class is not expanded in general. The one exception is a class with
    // the same name as the exposed reference class, whatever its type argument.
    if (info.typeCode == kTypeCodeGenericInstance && classes.core.exposedReferenceClass != nullptr)
        nestable = std::strcmp(Scripting::GetClassName(info.fieldClass), Scripting::GetClassName(classes.core.exposedReferenceClass)) == 0;
    if (!nestable || !IsSerializableScriptClass(info.fieldClass, classes))
        return;
    ScriptFieldOpList nested;
    GenerateNestedOps(nested, info.fieldClass, info, info.depth + 1, &table, issued, list.depthWarningIssued);
    if (referencesOnly && nested.ops.empty())
        return;
    AppendNested(list, table.classFieldHandler, data, nested);
}

// Adds an op that calls the class's own implementation of a serialization callback, provided the
// class implements the receiver interface. The method is resolved here once, so running the op
// needs no virtual lookup. The two flags tell the callback handler which of the two callbacks it
// has been given.
void AddSerializationCallbackOp(ScriptingMethodPtr interfaceMethod, const OpListBuildContext& context, ScriptFieldOpList& list, bool after, bool before)
{
    ScriptingClassPtr receiver = context.classes->core.serializationCallbackReceiverClass;
    if (interfaceMethod == nullptr || receiver == nullptr || !ScriptClasses::IsSubclassOf(context.klass, receiver))
        return;
    // A bare instance only to resolve the class's implementation of the method.
    ScriptingObjectPtr probe = Scripting::NewObject(context.klass);
    ScriptingMethodPtr method = probe != nullptr ? Scripting::GetVirtualMethod(probe, interfaceMethod) : nullptr;
    if (method == nullptr)
        return;
    ScriptFieldOpData data;
    data.callbackMethod = method;
    data.afterDeserialize = after ? 1 : 0;
    data.beforeSerialize = before ? 1 : 0;
    AppendOp(list, context.table->callbackHandler, data);
}

// The walk through the bases ends at the engine's own base classes, whose fields are not script
// data, and at a class derived from a dictionary. For a script class B deriving from A, itself a
// behaviour, the ops are those of A followed by those of B.
bool IsBaseWalkEnd(ScriptingClassPtr parent, const FieldClasses& classes)
{
    return parent == nullptr || parent == classes.core.novaBehaviourClass || parent == classes.core.scriptableObjectClass ||
           parent == classes.core.objectClass || IsGenericOf(parent, classes.dictionary);
}

// Each distinct list of former names is kept once, for the process.
const ScriptFieldFormerNames* InternFormerNames(const std::vector<std::string>& names)
{
    struct Entry
    {
        std::vector<std::string> names;
        std::vector<const char*> pointers;
        ScriptFieldFormerNames record;
    };
    static std::mutex s_FormerNamesLock;
    static std::map<std::vector<std::string>, std::unique_ptr<Entry>> s_FormerNames;
    std::lock_guard<std::mutex> lock(s_FormerNamesLock);
    std::unique_ptr<Entry>& entry = s_FormerNames[names];
    if (entry == nullptr)
    {
        entry = std::make_unique<Entry>();
        entry->names = names;
        for (const std::string& name : entry->names)
            entry->pointers.push_back(name.c_str());
        entry->record.names = entry->pointers.data();
        entry->record.count = static_cast<uint32_t>(entry->pointers.size());
    }
    return &entry->record;
}

// The field's former names from its FormerlySerializedAsAttribute instances (their
// "m_oldName"), in declaration order; null for none.
const ScriptFieldFormerNames* FindFormerNames(const ScriptFieldInfo& info)
{
    ScriptingClassPtr attributeClass = info.classes->core.formerlySerializedAsClass;
    // The cheap test for any attribute at all comes first, so that attribute objects are fetched
    // only for fields that carry some.
    if (attributeClass == nullptr || info.field == nullptr || info.field->customAttributes.empty())
        return nullptr;
    const ScriptingFieldPtr nameField = Scripting::GetFieldByName(attributeClass, "m_oldName");
    if (nameField == nullptr)
        return nullptr;
    std::vector<std::string> names;
    for (const ScriptRuntime::Ref<ScriptRuntime::Object>& attribute : ScriptRuntime::GetFieldCustomAttributes(info.field, attributeClass))
    {
        if (attribute.Get() == nullptr)
            continue;
        const auto* location = reinterpret_cast<const ScriptingStringPtr*>(reinterpret_cast<const char*>(attribute.Get()) + Scripting::GetFieldOffset(nameField));
        core::string name = ScriptStrings::ToCoreString(location);
        if (!name.empty())
            names.emplace_back(name.c_str());
    }
    return names.empty() ? nullptr : InternFormerNames(names);
}

// A checked read finds the field's stored value under its former names too: the field's
// own op (the first one appended for it) runs inside the former-name op.
void AttachFormerNames(ScriptFieldOpList& list, size_t fieldOp, const ScriptFieldInfo& info)
{
    if (info.key.kind != kScriptTransferCheckedRead || fieldOp >= list.ops.size())
        return;
    const ScriptFieldFormerNames* names = FindFormerNames(info);
    if (names == nullptr)
        return;
    ScriptFieldOp& op = list.ops[fieldOp];
    op.data.formerNames = names;
    op.data.formerNamesTarget = op.handler;
    op.handler = &ReadCheckedFieldWithFormerNames;
}

// Fixes the op order that data written earlier depends on: the before-serialize callback, the
// fields of the bases from the top down, the class's own fields, then the after-deserialize
// callback. Callbacks are added only for the most derived class; adding them during the base walk
// too would run the same virtual method several times.
void GenerateClassOps(const OpListBuildContext& context, ScriptFieldOpList& list, bool& issued, bool isBaseClass, const ScriptFieldInfo* parentField)
{
    const FieldClasses& classes = *context.classes;
    if (!isBaseClass)
        AddSerializationCallbackOp(classes.core.onBeforeSerializeMethod, context, list, false, true);
    ScriptingClassPtr parent = Scripting::GetClassParent(context.klass);
    if (!IsBaseWalkEnd(parent, classes))
    {
        OpListBuildContext baseContext = context;
        baseContext.klass = parent;
        GenerateClassOps(baseContext, list, issued, true, nullptr);
    }
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    Scripting::GetClassFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptFieldInfo info = FillScriptFieldInfo(field, parentField, context);
        if (ShouldSerializeField(list, info))
        {
            // Remembers where this field's first op will land, so that the former names are
            // attached to it and not to an op nested behind it.
            const size_t fieldOp = list.ops.size();
            GenerateFieldOps(*context.table, info, list, issued);
            AttachFormerNames(list, fieldOp, info);
        }
    }
    if (!isBaseClass)
        AddSerializationCallbackOp(classes.core.onAfterDeserializeMethod, context, list, true, false);
}

ScriptFieldOpList* FindScriptFieldOpList(ScriptFieldOpListSet& set, OpListKey key)
{
    for (uint32_t i = 0; i < set.count; ++i)
        if (set.entries[i].key.kind == key.kind && set.entries[i].key.referencesOnly == key.referencesOnly)
            return &set.entries[i].list;
    return nullptr;
}

ScriptingObjectPtr* ReferenceSlot(const ScriptTransferTarget& target, int32_t fieldOffset)
{
    return static_cast<ScriptingObjectPtr*>(target.FieldAddress(fieldOffset));
}
} // namespace

ScriptFieldOpList::ScriptFieldOpList() : ops(kMemDynamicArray)
{
}

namespace
{
// The tables live from the first script-domain start to engine shutdown.
struct HandlerTablesCleanup
{
    // The node's start callback does nothing; only the shutdown callback matters, and it frees the
    // tables while the memory system is still there to take them.
    HandlerTablesCleanup() { StaticInitNode::Register(&node, [](void*) {}, [](void*) { ReleaseScriptTransferHandlerTables(); }, 0, nullptr); }
    StaticInitNode node;
} s_HandlerTablesCleanup;
}

// Finds a field in either kind of target. For an object the offset already includes the header.
// For a struct stored inside something else, inlineOffset is the position of the struct's first
// byte, so the header counted in the field's offset is taken off again: inline offset 40 and field
// offset 24 give 40 + 24 - 16 = 48.
void* ScriptTransferTarget::FieldAddress(int32_t fieldOffset) const
{
    char* base = reinterpret_cast<char*>(data);
    if (isObject)
        return base + fieldOffset;
    return base + inlineOffset + fieldOffset - kObjectHeaderSize;
}

// Takes ownership of the table, which must come from NewScriptTransferHandlerTable so that the
// labels match, and deletes the one it replaces. Setting the same table again is harmless. The
// kind must not be negative. Op lists already built hold copies of the old handlers and are not
// refreshed.
void SetScriptTransferHandlerTable(int kind, ScriptTransferHandlerTable* table)
{
    dynamic_array<ScriptTransferHandlerTable*>& tables = HandlerTables();
    if (tables.size() < static_cast<size_t>(kind) + 1)
        tables.resize_initialized(static_cast<size_t>(kind) + 1, nullptr);
    if (tables[kind] != table)
        DeleteLabeled(tables[kind], kMemSerialization);
    tables[kind] = table;
}

ScriptTransferHandlerTable* GetScriptTransferHandlerTable(int kind)
{
    dynamic_array<ScriptTransferHandlerTable*>& tables = HandlerTables();
    return kind >= 0 && static_cast<size_t>(kind) < tables.size() ? tables[kind] : nullptr;
}

void ReleaseScriptTransferHandlerTables()
{
    dynamic_array<ScriptTransferHandlerTable*>& tables = HandlerTables();
    for (ScriptTransferHandlerTable* table : tables)
        DeleteLabeled(table, kMemSerialization);
    tables.clear_dealloc();
}

void ResetHandlerRows(ScriptTransferHandlerTable& table)
{
    table.rows.clear_dealloc();
}

void AddTypeHandlers(ScriptTransferHandlerTable& table, const ScriptTypeHandlers& row)
{
    table.rows.push_back(row);
}

// Fills the table from handlers given in a fixed row order. The class list, the flag list and the
// caller's handlers are matched by index alone, so a new type has to take the same position in all
// three. Existing rows are discarded first, so rows of other types must be added after this call.
void AddStandardTypeRows(ScriptTransferHandlerTable& table, const ScriptRowHandlers (&handlers)[kScriptTypeRowCount])
{
    const CoreScriptingClasses& corlib = GetCoreScriptingClasses();
    const CoreModuleHostEntries core = GetCoreModuleHostEntries();
    const ScriptingClassPtr classes[kScriptTypeRowCount] = {
        corlib.int32,         corlib.boolean,      corlib.single,        corlib.string,        core.vector3Class,      core.vector3IntClass,
        core.vector2Class,    core.vector2IntClass, core.quaternionClass, core.colorClass,      core.boundsClass,       core.boundsIntClass,
        corlib.byteClass,     corlib.int16,        corlib.int64,         corlib.charClass,     core.vector4Class,      core.rectClass,
        core.rectIntClass,    core.matrix4x4Class, core.color32Class,    core.layerMaskClass,  core.propertyNameClass, core.animationCurveClass,
        core.gradientClass,   core.rectOffsetClass, corlib.sByte,        corlib.uInt16,        corlib.uInt32,          corlib.uInt64,
        corlib.doubleClass,   core.guiStyleClass};
    constexpr uint32_t kRowOpFlags[kScriptTypeRowCount] = {0, 0x100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ResetHandlerRows(table);
    for (int i = 0; i < kScriptTypeRowCount; ++i)
    {
        // The style row exists only while the immediate-mode GUI provides its class.
        if (i == kScriptTypeRowCount - 1 && classes[i] == nullptr)
            continue;
        ScriptTypeHandlers row;
        row.klass = classes[i];
        row.value = handlers[i].value;
        row.array = handlers[i].array;
        row.fixedBuffer = handlers[i].fixedBuffer;
        row.opFlags = kRowOpFlags[i];
        // Only the style row, the last one, is marked as holding references, so of these types it
        // alone survives in a references-only list.
        row.holdsReferences = i == kScriptTypeRowCount - 1 ? 1 : 0;
        AddTypeHandlers(table, row);
    }
}

// Returns false for null and for a builder already present. Builders are consulted when a class's
// set is built, so one registered later has no effect on sets that already exist.
bool RegisterOpListBuilder(ScriptFieldOpListBuilder builder)
{
    return builder != nullptr && OpListBuilders().insert(builder).second;
}

bool UnregisterOpListBuilder(ScriptFieldOpListBuilder builder)
{
    return OpListBuilders().erase(builder) != 0;
}

// The flag goes in and comes out, so several lists generated for one class share a single depth
// warning. Without a table for the kind the list is left as it was. The class lookups live on this
// stack frame, and the finished ops keep no pointer to it.
void GenerateScriptFieldOps(ScriptingClassPtr klass, OpListKey key, ScriptFieldOpList& list, bool& issued)
{
    ScriptTransferHandlerTable* table = GetScriptTransferHandlerTable(key.kind);
    if (table == nullptr || klass == nullptr)
        return;
    FieldClasses classes = GetFieldClasses();
    OpListBuildContext context;
    context.klass = klass;
    context.classes = &classes;
    context.key = key;
    context.table = table;
    list.depthWarningIssued = issued;
    GenerateClassOps(context, list, issued, false, nullptr);
    issued = issued || list.depthWarningIssued;
}

void AddScriptFieldOpList(OpListKey key, ScriptingClassPtr klass, ScriptFieldOpListSet& set, bool& issued)
{
    if (set.count >= static_cast<uint32_t>(kMaxScriptFieldOpLists))
    {
        ErrorString("Too many script field op lists registered for one class.");
        return;
    }
    // The list is generated apart and then copied into a reserved array, so the kept one is
    // allocated at its final size instead of growing step by step. The count goes up last, once
    // the entry is complete.
    ScriptFieldOpList generated;
    GenerateScriptFieldOps(klass, key, generated, issued);
    ScriptFieldOpListSet::Entry& entry = set.entries[set.count];
    entry.list.ops.reserve(generated.ops.size());
    entry.list.ops.assign(generated.ops.begin(), generated.ops.end());
    entry.list.depthWarningIssued = generated.depthWarningIssued;
    entry.key = key;
    ++set.count;
}

// Builds a list for each built-in kind that has a table at this moment, then lets the registered
// builders add theirs. The second value of a key asks for references only, which of the built-in
// kinds just the remap does.
ScriptFieldOpListSet* BuildScriptFieldOpListSet(ScriptingClassPtr klass, bool& issued)
{
    ScriptFieldOpListSet* set = NewLabeled<ScriptFieldOpListSet>(kMemNova);
    const OpListKey builtIn[] = {{kScriptTransferStreamRead, 0}, {kScriptTransferStreamWrite, 0}, {kScriptTransferTypeTree, 0}, {kScriptTransferRemap, 1},
                                 {kScriptTransferCheckedRead, 0}};
    for (OpListKey key : builtIn)
        if (GetScriptTransferHandlerTable(key.kind) != nullptr)
            AddScriptFieldOpList(key, klass, *set, issued);
    for (ScriptFieldOpListBuilder builder : OpListBuilders())
        builder(klass, *set, issued);
    return set;
}

void FreeScriptFieldOpListSet(ScriptFieldOpListSet* set)
{
    if (set == nullptr)
        return;
    // The lists from the last to the first, then the block.
    for (int i = kMaxScriptFieldOpLists - 1; i >= 0; --i)
        set->entries[i].list.ops.clear_dealloc();
    DeleteLabeled(set, kMemNova);
}

ScriptTransferHandlerTable* NewScriptTransferHandlerTable()
{
    return NewLabeled<ScriptTransferHandlerTable>(kMemSerialization);
}

// Threads may race to build the same set without a lock. Each builds its own, one compare-exchange
// publishes it, and the loser frees its copy and takes the winner's. The release on publishing
// paired with the acquire on loading makes the complete lists visible to a reader. The result may
// still be null when the set has no list for the key.
const ScriptFieldOpList* GetScriptFieldOpList(NovaScriptCache* cache, OpListKey key, bool& issued)
{
    if (cache == nullptr)
        return nullptr;
    ScriptFieldOpListSet* set = cache->fieldOpLists.load(std::memory_order_acquire);
    while (set == nullptr)
    {
        ScriptFieldOpListSet* built = BuildScriptFieldOpListSet(cache->klass, issued);
        ScriptFieldOpListSet* expected = nullptr;
        if (cache->fieldOpLists.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            set = built;
        else
        {
            FreeScriptFieldOpListSet(built);
            set = expected;
        }
    }
    return FindScriptFieldOpList(*set, key);
}

void RunScriptFieldOps(const ScriptFieldOp* first, uint32_t count, void* visitor, const ScriptTransferTarget& target)
{
    OpCursor cursor;
    cursor.first = first;
    cursor.next = first;
    cursor.end = first + count;
    cursor.remaining = count;
    cursor.total = count;
    // One state for the whole run: no handler changes it (a nested run makes its own, an
    // array op points it at its array only while its element handler runs), and a state
    // written again before every op was read back by the handler while its wide stores were
    // still on their way, a read the processor cannot serve from its store queue.
    ScriptTransferState state;
    state.target = target;
    state.cursor = &cursor;
    state.visitor = visitor;
    while (cursor.next != cursor.end)
    {
        // The cursor moves on before the handler runs, so a handler with nested ops finds them at
        // the cursor and must step over them. For op 3 of 7 with two nested ops, next is 4 and
        // remaining 3; after SkipNestedOps they are 6 and 1. If they were not skipped, they would
        // run against the outer target.
        const ScriptFieldOp* current = cursor.next;
        ++cursor.next;
        cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.next);
        current->handler(current->data, state);
    }
}

void TransferScriptInstance(int kind, void* visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache)
{
    OpListKey key{static_cast<uint8_t>(kind), static_cast<uint8_t>(kind == kScriptTransferRemap ? 1 : 0)};
    bool issued = false;
    ScriptTransferTarget target;
    target.isObject = 1;
    target.data = instance;
    target.klass = klass;
    target.inlineOffset = -1;
    // A cache serves only the exact class it was made for; for any other class its offsets would
    // be wrong. In that case, or when the cached set lacks this kind, the list is generated anew
    // on each call, which costs a full walk of the class.
    const ScriptFieldOpList* list = cache != nullptr && cache->klass == klass ? GetScriptFieldOpList(cache, key, issued) : nullptr;
    if (list != nullptr)
    {
        RunScriptFieldOps(list->ops.data(), static_cast<uint32_t>(list->ops.size()), visitor, target);
        return;
    }
    if (GetScriptTransferHandlerTable(kind) == nullptr)
        return;
    ScriptFieldOpList temporary;
    GenerateScriptFieldOps(klass, key, temporary, issued);
    RunScriptFieldOps(temporary.ops.data(), static_cast<uint32_t>(temporary.ops.size()), visitor, target);
}

ScriptingObjectPtr GetFieldObject(const ScriptTransferTarget& target, int32_t fieldOffset)
{
    return target.data != nullptr ? *ReferenceSlot(target, fieldOffset) : nullptr;
}

void StoreFieldObject(const ScriptTransferTarget& target, int32_t fieldOffset, ScriptingObjectPtr value)
{
    if (target.data == nullptr)
        return;
    // A read that reuses the field's own array stores it back into its slot; its count
    // would go up and down again by two atomic steps for no change.
    ScriptingObjectPtr* slot = ReferenceSlot(target, fieldOffset);
    if (*slot != value)
        ScriptRuntime::StoreReference(slot, value);
}

// Returns the field's object as a target, creating it when the slot is empty. With store false a
// new object is not yet reachable from its owner, and the caller has to store it later, as
// StoreScriptArray does for lists. The data stays null when there is no target or creation fails.
ScriptTransferTarget GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptTransferTarget& target, bool store)
{
    ScriptTransferTarget result;
    result.isObject = 1;
    result.inlineOffset = -1;
    if (target.data == nullptr)
        return result;
    ScriptingClassPtr fieldClass = Scripting::ClassFromType(Scripting::GetFieldType(field));
    result.klass = fieldClass;
    int32_t offset = Scripting::GetFieldOffset(field);
    ScriptingObjectPtr value = GetFieldObject(target, offset);
    if (value == nullptr && fieldClass != nullptr)
    {
        value = Scripting::NewObjectWithConstructorLogged(fieldClass);
        if (store)
            StoreFieldObject(target, offset, value);
    }
    result.data = value;
    return result;
}

namespace
{
// The generic list's definition, looked up by name once per runtime start rather than
// on every array field a transfer visits.
ScriptingClassPtr ListDefinition()
{
    static std::atomic<uint64_t> s_Generation{0};
    static std::atomic<ScriptingClassPtr> s_List{nullptr};
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_Generation.load(std::memory_order_acquire) == generation)
        return s_List.load(std::memory_order_relaxed);
    ScriptingClassPtr list = nullptr;
    if (ScriptingImagePtr corlib = Scripting::GetCorlibImage())
        list = Scripting::ClassFromName(corlib, "System.Collections.Generic", "List`1");
    // The list is written before the generation, and the release on the second store keeps that
    // order for a reader that sees the new generation. Two threads may both do the lookup; they
    // find the same class.
    s_List.store(list, std::memory_order_relaxed);
    s_Generation.store(generation, std::memory_order_release);
    return list;
}
} // namespace

// Describes how to reach the backing array of an array or list field. For an array the holder is
// the target itself; for a list it is the list object, which is created if missing but not
// attached to the owner until StoreScriptArray runs. An empty target yields the classes only.
void FillScriptArrayFieldAccessor(ScriptArrayFieldAccessor& accessor, const ScriptTransferTarget& target, ScriptingFieldPtr field)
{
    ScriptingClassPtr fieldClass = Scripting::ClassFromType(Scripting::GetFieldType(field));
    ScriptingClassPtr listDefinition = ListDefinition();
    accessor.owner = target;
    accessor.isList = IsGenericOf(fieldClass, listDefinition);
    if (accessor.isList)
    {
        accessor.listField = field;
        accessor.itemsField = Scripting::GetFieldByName(fieldClass, "_items");
        accessor.holder = GetOrCreateFieldObject(field, target, false);
        accessor.holder.klass = fieldClass;
        accessor.elementClass = FirstGenericArgument(fieldClass);
    }
    else
    {
        accessor.itemsField = field;
        accessor.holder = target;
        accessor.elementClass = Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(field));
    }
    // Arrays of arrays and lists of lists or arrays have no element row.
    if (accessor.elementClass != nullptr)
    {
        uint32_t code = static_cast<uint32_t>(Scripting::GetTypeKind(Scripting::GetClassType(accessor.elementClass)));
        if (code == kTypeCodeArray || IsGenericOf(accessor.elementClass, listDefinition))
            accessor.elementClass = nullptr;
    }
}

ScriptArrayRef GetScriptArray(const ScriptArrayFieldAccessor& accessor)
{
    ScriptArrayRef ref;
    if (accessor.holder.data == nullptr)
        return ref;
    const int32_t itemsOffset = accessor.isList ? kListItemsOffset : Scripting::GetFieldOffset(accessor.itemsField);
    ScriptingArrayPtr array = GetFieldObject(accessor.holder, itemsOffset);
    if (array == nullptr)
        return ref;
    ref.array = array;
    if (accessor.isList)
    {
        int32_t size = 0;
        std::memcpy(&size, reinterpret_cast<const char*>(accessor.holder.data) + kListSizeOffset, sizeof(size));
        // A list's backing array is usually longer than the list: with a count of 3 and room for
        // 8, only 3 elements belong to it. The smaller of the two keeps a count beyond the array
        // from being used.
        ref.length = std::min(size, Scripting::GetArrayLength(array));
    }
    else
        ref.length = Scripting::GetArrayLength(array);
    return ref;
}

// For a list the array goes in first, then the count, and the list itself is attached to its owner
// last, so the owner never receives a half-filled new list. A negative length, meaning no array,
// is stored as a count of 0.
void StoreScriptArray(const ScriptArrayFieldAccessor& accessor, const ScriptArrayRef& ref)
{
    if (accessor.holder.data == nullptr)
        return;
    if (!accessor.isList)
    {
        StoreFieldObject(accessor.holder, Scripting::GetFieldOffset(accessor.itemsField), ref.array);
        return;
    }
    StoreFieldObject(accessor.holder, kListItemsOffset, ref.array);
    int32_t size = ref.length < 0 ? 0 : ref.length;
    std::memcpy(reinterpret_cast<char*>(accessor.holder.data) + kListSizeOffset, &size, sizeof(size));
    StoreFieldObject(accessor.owner, Scripting::GetFieldOffset(accessor.listField), accessor.holder.data);
}

// Runs the element handler over the array or list of one field and returns the array as the
// handler left it. Nothing is stored back here: a caller that reads has to pass the result to
// StoreScriptArray with the accessor filled in by this call. The length stays -1 when the field
// holds no array, unless the caller asks for an empty one instead.
ScriptArrayRef RunArrayFieldOp(const ScriptFieldOpData& op, ScriptTransferState& state, ScriptArrayFieldAccessor& accessor, bool emptyWhenMissing)
{
    // An array field is reached through itself on the target, and its element class is the
    // op's, worked out from the same field when the op list was built; only a list's
    // accessor needs its classes looked up and its holder found.
    ScriptArrayRef ref;
    if (op.typeCode == kTypeCodeArray)
    {
        accessor.owner = state.target;
        accessor.isList = false;
        accessor.itemsField = op.field;
        accessor.holder = state.target;
        accessor.elementClass = op.elementClass;
        // The array is the field's own object (the op's offset is its field's), read from
        // the target rather than back from the accessor just written.
        if (state.target.data != nullptr)
            if (ScriptingArrayPtr array = GetFieldObject(state.target, op.offset))
            {
                ref.array = array;
                ref.length = Scripting::GetArrayLength(array);
            }
    }
    else
    {
        FillScriptArrayFieldAccessor(accessor, state.target, op.field);
        if (state.target.data != nullptr)
            ref = GetScriptArray(accessor);
    }
    if (emptyWhenMissing && ref.length == -1)
    {
        ref.array = Scripting::NewArray(op.elementClass, Scripting::GetClassArrayElementSize(op.elementClass), 0);
        ref.length = 0;
    }
    // The element handler runs on the caller's state pointed at the array, which is put
    // back after it, instead of on a copy of the whole state.
    ScriptArrayRef* const savedRef = state.arrayRef;
    state.arrayRef = &ref;
    op.elementArrayHandler(op, state);
    // The reference points at a local of this function, so it must be put back before returning.
    // Restoring the old value rather than null keeps an enclosing array's reference intact.
    state.arrayRef = savedRef;
    return ref;
}

// An ID of 0 means no object. An object whose class does not fit the field also becomes null,
// since storing it would leave the field holding an object of the wrong type.
ScriptingObjectPtr ScriptObjectForReference(int32_t instanceID, int options, ScriptingClassPtr fieldClass)
{
    ScriptingObjectPtr object = instanceID != 0 ? GetScriptObjectForInstanceID(instanceID, options) : nullptr;
    if (object != nullptr && fieldClass != nullptr && !ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(object), fieldClass))
        return nullptr;
    return object;
}

// An array of the right length is reused with its present elements, so a read overwrites them in
// place. Otherwise a new one is made and the old elements are not copied. The length is -1 if the
// allocation fails, the same mark as for a missing array.
void SizeScriptArray(ScriptArrayRef& ref, ScriptingClassPtr elementClass, int32_t count)
{
    if (ref.array != nullptr && ref.length == count)
        return;
    ref.array = Scripting::NewArray(elementClass, Scripting::GetClassArrayElementSize(elementClass), count);
    ref.length = ref.array != nullptr ? count : -1;
}

ScriptTransferTarget MakeNestedFieldTarget(const ScriptFieldOpData& op, const ScriptTransferTarget& target)
{
    ScriptTransferTarget nested;
    nested.klass = op.fieldClass;
    if (target.data != nullptr)
    {
        if (op.isValueType)
        {
            nested.isObject = 0;
            nested.data = target.data;
            // A nested struct keeps the outermost object or array as its data and only adds up
            // positions. A struct at offset 24 inside another struct at inline offset 40 starts at
            // 24 + 40 - 16 = 48, the header being counted once too often in the inner offset.
            nested.inlineOffset = op.offset + (target.isObject ? 0 : target.inlineOffset - kObjectHeaderSize);
            return nested;
        }
        return GetOrCreateFieldObject(op.field, target, true);
    }
    // Without an instance to work on, a struct gets a bare object of its own, so that its handlers
    // have memory to refer to. A class gets no data and its nested ops run on an empty target.
    nested.isObject = 1;
    nested.inlineOffset = -1;
    if (op.isValueType)
        nested.data = Scripting::NewObject(op.fieldClass);
    return nested;
}

// The index must already lie within the array. A struct element is addressed in place: index 2
// with 12-byte elements starts at 32 + 2 * 12 = 56. A null class element is replaced by a new
// object stored in the array, so even a transfer that only writes fills the gaps.
ScriptTransferTarget MakeArrayElementTarget(ScriptingArrayPtr array, int32_t index, ScriptingClassPtr elementClass)
{
    ScriptTransferTarget element;
    element.klass = elementClass;
    if (Scripting::ClassIsValueType(elementClass))
    {
        element.isObject = 0;
        element.data = array;
        element.inlineOffset = kArrayHeaderSize + index * Scripting::GetClassArrayElementSize(elementClass);
        return element;
    }
    ScriptingObjectPtr value = Scripting::GetArrayElementPointer(array, index);
    if (value == nullptr)
    {
        value = Scripting::NewObjectWithConstructorLogged(elementClass);
        Scripting::SetArrayElementPointer(array, index, value);
    }
    element.isObject = 1;
    element.data = value;
    element.inlineOffset = -1;
    return element;
}

// Returns the first nested op and moves the cursor past the whole nested range. The handler of an
// op with nested ops has to call this once even when it runs none of them, for example for an
// empty array, and may then run the returned range any number of times.
const ScriptFieldOp* SkipNestedOps(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptFieldOp* first = state.cursor->next;
    state.cursor->next += op.nestedOpCount;
    state.cursor->remaining = static_cast<uint32_t>(state.cursor->end - state.cursor->next);
    return first;
}

void InvokeSerializationCallback(const ScriptFieldOpData& op, const ScriptTransferTarget& target)
{
    if (target.data == nullptr || op.callbackMethod == nullptr)
        return;
    // A method of a struct expects the address of its first field, not of an object. An inline
    // struct starts at its inline offset; a boxed one starts just behind the 16-byte header. Class
    // instances are passed as they are.
    void* self = target.data;
    if (!target.isObject)
        self = reinterpret_cast<char*>(target.data) + target.inlineOffset;
    else if (target.klass != nullptr && Scripting::ClassIsValueType(target.klass))
        self = reinterpret_cast<char*>(target.data) + kObjectHeaderSize;
    ScriptingExceptionPtr exception = nullptr;
    ScriptRuntime::Invoke(op.callbackMethod, self, nullptr, &exception);
    // An exception thrown by the script's callback is logged and goes no further, so the remaining
    // ops of the transfer still run and the stream position stays in step with the data.
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
}
