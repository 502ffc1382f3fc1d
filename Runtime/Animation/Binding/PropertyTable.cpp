/*
 * Flattens a type tree into a table of animatable fields and looks fields up in it by path hash. A
 * recursive walk extends a running CRC by one name per level, sorts out whether a node belongs to
 * the script instance or the engine object, and adds an entry for each field that can be animated.
 * The entries are sorted once after the walk, which the binary search depends on. For a behaviour,
 * the tree itself is built first, with script data if an instance is live.
 */
#include "Runtime/Animation/Binding/PropertyTable.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/CRC32.h"

namespace kolvex
{
namespace
{
constexpr uint32_t kNotAnimatableFlag = 0x800000u;
constexpr uint32_t kBoolByteFlag = 0x100u;
constexpr uint32_t kScriptOffsetBit = 0x80000000u;

// Shared by the whole recursion. The tree and table are held by reference, so both must outlive
// the walk.
struct PropertyTableBuild
{
    const TypeTree& tree;
    ScriptingClassPtr scriptClass;
    NativeClassOfScriptClass nativeClassOf;
    PropertyTable& table;
    // The field names from the top down to the node being walked.
    const char* names[64];
};

bool IsEnumField(const ScriptRuntime::Field& field)
{
    return field.type.klass != nullptr && (field.type.klass->kind & ScriptRuntime::kKindEnum) != 0;
}

// The script field along the chain of names, descending into each field's class.
const ScriptRuntime::Field* FindScriptFieldChain(ScriptingClassPtr klass, const char* const* names, int depth)
{
    // Stays null for a depth of 0. A field without a class ends the chain, so any name below it
    // finds nothing.
    const ScriptRuntime::Field* field = nullptr;
    for (int level = 0; level < depth; ++level)
    {
        if (klass == nullptr)
            return nullptr;
        field = ScriptRuntime::FindField(klass, names[level]);
        if (field == nullptr)
            return nullptr;
        klass = field->type.klass;
    }
    return field;
}

// Gives null unless the name is an instance field of class or object type whose class stands for
// an engine class. Static fields and offsets of 0 or less are turned away, as they give no place
// inside the instance.
const TypeRecord* ReferencedEngineClass(const PropertyTableBuild& build, const char* name)
{
    if (build.scriptClass == nullptr || build.nativeClassOf == nullptr)
        return nullptr;
    const ScriptRuntime::Field* field = ScriptRuntime::FindField(build.scriptClass, name);
    if (field == nullptr || field->type.klass == nullptr || (field->flags & ScriptRuntime::kFieldStatic) != 0 || field->offset <= 0)
        return nullptr;
    if (field->type.code != ScriptRuntime::kTypeClass && field->type.code != ScriptRuntime::kTypeObject)
        return nullptr;
    const TypeRecord* native = build.nativeClassOf(field->type.klass);
    // Script behaviours and the root object class are not animated as references.
    if (native == nullptr || native->base == nullptr || std::strcmp(native->className, "NovaBehaviour") == 0)
        return nullptr;
    return native;
}

// The register is passed down unfinished so that children can extend it. For "m_Nested.x" the
// parent adds "m_Nested", then the child adds "." and "x"; the finished value goes into the entry
// alone.
void WalkPropertyNodes(PropertyTableBuild& build, const TypeTreeIterator& parent, uint32_t parentRegister, int depth)
{
    for (TypeTreeIterator node = parent.FirstChild(); node.IsValid(); node = node.NextSibling())
    {
        const char* name = node.GetName();
        uint32_t running = parentRegister;
        if (depth > 0)
            running = CRC32::Update(running, ".", size_t(1));
        running = CRC32::Update(running, name, std::strlen(name));
        const int nodeDepth = depth + 1;
        // Each sibling overwrites the slot of its level, so the names up to this depth spell the
        // path of the current node.
        if (depth < int(sizeof(build.names) / sizeof(build.names[0])))
            build.names[depth] = name;

        // -1 means no offset and has bit 31 set as well, so it must be ruled out before that bit
        // is read as the script mark.
        const int32_t rawOffset = build.tree.GetByteOffset(node);
        const bool hasOffset = rawOffset != -1;
        const bool inScript = hasOffset && (uint32_t(rawOffset) & kScriptOffsetBit) != 0;
        PropertyTableEntry entry;
        entry.hash = CRC32::Finish(running);
        entry.kind = FieldKindOfTypeTreeNode(node);
        // A script table takes the nodes with bit 31 set and an engine table those without. A raw
        // offset of 0x80000010 is stored as 0x10 in the first and left out of the second.
        if (hasOffset && inScript == (build.scriptClass != nullptr) && entry.kind != kUnbound)
        {
            entry.offset = uint32_t(rawOffset) & ~kScriptOffsetBit;
            // The tree calls an enumeration "int" too, so the script field has to tell them apart.
            // An int with no matching script field becomes unbound and is dropped.
            if (entry.kind == kBindInt && build.scriptClass != nullptr)
            {
                const ScriptRuntime::Field* field = nodeDepth <= 64 ? FindScriptFieldChain(build.scriptClass, build.names, nodeDepth) : nullptr;
                entry.kind = field == nullptr ? kUnbound : IsEnumField(*field) ? kBindEnum : kBindInt;
            }
            if (entry.kind != kUnbound)
                build.table.entries.push_back(entry);
        }
        else if (entry.kind == kUnbound && depth == 0)
        {
            // A reference node is declared over a temporary, so it carries no offset of its
            // own: the script field gives it.
            if (const TypeRecord* native = ReferencedEngineClass(build, name))
            {
                entry.kind = kBindScriptObjectReference;
                entry.nativeClass = native;
                entry.offset = uint32_t(ScriptRuntime::FindField(build.scriptClass, name)->offset);
                build.table.entries.push_back(entry);
            }
        }
        // The children are walked whether or not the node got an entry. Stopping at 64 levels
        // keeps the depth within the names array.
        if (depth + 1 < 64)
            WalkPropertyNodes(build, node, running, nodeDepth);
    }
}
} // namespace

PropertyTable::PropertyTable() : entries(kMemAnimation)
{
}

int32_t FieldKindOfTypeTreeNode(const TypeTreeIterator& node)
{
    // The flag is tested before the type name, so it rules out even a float.
    const TypeTreeNode& stored = node.GetNode();
    if ((stored.m_MetaFlag & kNotAnimatableFlag) != 0)
        return kUnbound;
    const char* type = node.GetTypeName();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0)
        return (stored.m_MetaFlag & kBoolByteFlag) != 0 ? kBindBool : kUnbound;
    if (std::strcmp(type, "int") == 0)
        return kBindInt;
    return kUnbound;
}

// The table may be reused, since old entries are cleared first. Its engineClass is left as it was.
void BuildPropertyTable(const TypeTree& tree, ScriptingClassPtr scriptClass, NativeClassOfScriptClass nativeClassOf, PropertyTable& table)
{
    table.scriptClass = scriptClass;
    table.entries.clear();
    PropertyTableBuild build{tree, scriptClass, nativeClassOf, table, {}};
    // The walk starts at the root's children, so the root's name is in no path: the hash is that
    // of "m_Speed", not "Base.m_Speed".
    WalkPropertyNodes(build, tree.Root(), CRC32::Start(), 0);
    std::sort(table.entries.begin(), table.entries.end(), [](const PropertyTableEntry& a, const PropertyTableEntry& b) { return a.hash < b.hash; });
}

void BuildBehaviourTypeTree(NovaBehaviour& behaviour, TypeTree& tree)
{
    tree.Clear();
    const TypeRecord* type = behaviour.GetTypeInfo();
    TypeTreeTransfer transfer(tree, 0, &behaviour, type->size > 0 ? type->size : 0);
    ScriptingClassPtr klass = behaviour.GetClass();
    // Set before any field is declared, so that the fields can be placed relative to the instance.
    // Without a live instance the tree gets no script data.
    if (behaviour.HasLiveInstance() && klass != nullptr)
        transfer.SetScriptData(behaviour.GetInstance(), int32_t(klass->instanceSize));
    transfer.BeginField("Base", type->className, &behaviour, 0);
    behaviour.BuildTypeTree(transfer);
    transfer.EndField();
}

// Needs the entries in hash order, as BuildPropertyTable leaves them. The result points into the
// table, so rebuilding the table makes it invalid. The end check comes before the entry is read,
// which also covers an empty table.
const PropertyTableEntry* FindPropertyEntry(const PropertyTable& table, uint32_t hash)
{
    const PropertyTableEntry* begin = table.entries.begin();
    const PropertyTableEntry* end = table.entries.end();
    const PropertyTableEntry* found = std::lower_bound(begin, end, hash, [](const PropertyTableEntry& entry, uint32_t value) { return entry.hash < value; });
    return found != end && found->hash == hash ? found : nullptr;
}
} // namespace kolvex
