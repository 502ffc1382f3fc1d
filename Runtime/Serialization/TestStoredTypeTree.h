#pragma once
// Test support: a stored type tree written node by node from a format's layout (levels,
// names, type names, byte sizes, versions, array and alignment flags) together with the
// bytes of one object in that layout, for checked reads of older stored forms that no
// writer of the system produces any more.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TestStoredTypeTree
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    std::vector<TypeTreeIterator> open;

    explicit TestStoredTypeTree(const char* rootType)
    {
        tree.SetName(tree.Root(), "Base");
        tree.SetTypeName(tree.Root(), rootType);
        open.push_back(tree.Root());
    }
    // A node below the last node opened at level - 1.
    TypeTreeIterator Node(int level, const char* name, const char* type, int32_t size, uint16_t version = 1)
    {
        open.resize(static_cast<size_t>(level));
        const TypeTreeIterator node = tree.AddChild(open.back());
        tree.SetName(node, name);
        tree.SetTypeName(node, type);
        tree.GetNode(node).m_ByteSize = size;
        tree.GetNode(node).m_Version = version;
        open.push_back(node);
        return node;
    }
    // A "vector" field with its "Array" (size "int") and element "data" of `elementType`;
    // the element node is left open for its children.
    TypeTreeIterator Vector(int level, const char* name, const char* elementType, int32_t elementSize, bool aligned = false, uint16_t elementVersion = 1)
    {
        const TypeTreeIterator vector = Node(level, name, "vector", -1);
        if (aligned)
            tree.GetNode(vector).m_MetaFlag |= kTypeTreeAlignBytesFlag;
        const TypeTreeIterator array = Node(level + 1, "Array", "Array", -1);
        tree.GetNode(array).m_TypeFlags = 1;
        Node(level + 2, "size", "int", 4);
        return Node(level + 2, "data", elementType, elementSize, elementVersion);
    }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(in[i]);
    }
    template<typename T>
    void Value(T value)
    {
        Bytes(&value, sizeof(T));
    }
    void Floats(std::initializer_list<float> values)
    {
        for (float f : values)
            Value(f);
    }
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};
