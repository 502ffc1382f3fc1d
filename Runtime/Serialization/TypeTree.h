#pragma once
// The serialized layout of one class: a flat depth-first array of 24-byte nodes, a
// buffer of zero-terminated names and a table of native byte offsets.
//
// Node: version u16, depth u8, is-array u8, type name u32, name u32, byte size i32,
// index i32, meta flags u32. A string reference with bit 31 set is an offset into
// the built-in common strings, otherwise an offset into the tree's own buffer.

#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

enum : uint32_t
{
    kTypeTreeCommonStringBit = 0x80000000u,
    kTypeTreeAlignBytesFlag = 0x4000u,
    kTypeTreeAnyChildUsesAlignBytesFlag = 0x8000u,
};

struct TypeTreeNode
{
    uint16_t m_Version = 1;
    uint8_t m_Level = 0;
    uint8_t m_TypeFlags = 0; // 1 for an array node
    uint32_t m_TypeStrOffset = 0;
    uint32_t m_NameStrOffset = 0;
    int32_t m_ByteSize = -1;
    int32_t m_Index = -1;
    uint32_t m_MetaFlag = 0;

    bool IsArray() const { return (m_TypeFlags & 1) != 0; }
};
static_assert(sizeof(TypeTreeNode) == 24, "TypeTreeNode is stored as it lies in memory");

class TypeTree;

class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsValid() const { return m_Tree != nullptr; }
    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTreeNode& GetNode() const;
    const char* GetName() const;
    const char* GetTypeName() const;
    uint32_t GetIndex() const { return m_Index; }
    const TypeTree* GetTypeTree() const { return m_Tree; }

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator LastSibling() const;
    TypeTreeIterator FindChildByPath(const char* path) const;
    int GetChildCount() const;

    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && m_Index == other.m_Index; }

private:
    const TypeTree* m_Tree = nullptr;
    uint32_t m_Index = 0;
};

class TypeTree
{
public:
    explicit TypeTree(MemLabelId label = kMemTypeTree);

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChild(const TypeTreeIterator& parent);
    TypeTreeNode& GetNode(const TypeTreeIterator& it) { return m_Nodes[it.GetIndex()]; }
    void SetTypeName(const TypeTreeIterator& it, const char* text);
    void SetName(const TypeTreeIterator& it, const char* text);
    void SetByteOffset(const TypeTreeIterator& it, int32_t value);
    int32_t GetByteOffset(const TypeTreeIterator& it) const;

    // The text a reference names; "" for a reference outside both buffers.
    const char* GetString(uint32_t reference) const;
    uint32_t InternString(const char* text);

    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
    bool ReadNested(const TypeTreeIterator& it, const uint8_t*& cursor, const uint8_t* end, int version, bool swap);

    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    const dynamic_array<char>& StringBuffer() const { return m_StringBuffer; }
    const dynamic_array<int32_t>& ByteOffsets() const { return m_ByteOffsets; }
    MemLabelId GetLabel() const { return m_Label; }
    void Clear();

private:
    bool ReadNestedNode(uint32_t index, const uint8_t*& cursor, const uint8_t* end, int version, bool swap, int level);
    bool ValidateBlob() const;

    MemLabelId m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// The blob form for format version 10 and from 12 on, the nested form otherwise.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap);
bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);
