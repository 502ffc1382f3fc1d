#pragma once
// The animatable fields of one class, found once from a type tree: each field's path
// hash (the CRC-32 of its dotted field path, "a.b" for a nested field), its byte offset
// and its value kind, sorted by hash so that binding a curve is a binary search.
//
// A script class's table lists the fields of a script instance (type-tree nodes whose
// offset has bit 31 set); an engine class's table lists the fields of the object itself.
// Integer fields whose script field is an enumeration become enumeration fields, and
// top-level script fields holding an engine object become object-reference fields.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class NovaBehaviour;
class TypeTree;
class TypeTreeIterator;
struct TypeRecord;

namespace kolvex
{
struct PropertyTableEntry
{
    uint32_t hash = 0;
    uint32_t offset = 0;
    int32_t kind = 0;
    const TypeRecord* nativeClass = nullptr; // object-reference fields only
};

struct PropertyTable
{
    ScriptingClassPtr scriptClass = nullptr;
    const TypeRecord* engineClass = nullptr;
    dynamic_array<PropertyTableEntry> entries;
    PropertyTable();
};

// Float 5, bool 6 (also "UInt8" flagged as bool), int 10; 0 for any other node and for a
// node flagged as not animatable.
int32_t FieldKindOfTypeTreeNode(const TypeTreeIterator& node);

// The engine class a script field's class stands for; null when it stands for none.
typedef const TypeRecord* (*NativeClassOfScriptClass)(ScriptingClassPtr klass);

// With a script class the table lists the script instance's fields, else the object's.
void BuildPropertyTable(const TypeTree& tree, ScriptingClassPtr scriptClass, NativeClassOfScriptClass nativeClassOf, PropertyTable& table);
// The behaviour's type tree with its live script instance's fields (their offsets into
// the instance, bit 31 set).
void BuildBehaviourTypeTree(NovaBehaviour& behaviour, TypeTree& tree);

// Null when no entry has exactly that hash.
const PropertyTableEntry* FindPropertyEntry(const PropertyTable& table, uint32_t hash);
} // namespace kolvex
