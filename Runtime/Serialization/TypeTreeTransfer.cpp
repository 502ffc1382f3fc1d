/*
 * Builds a TypeTree from a sequence of nested begin and end calls. m_Current is the open field:
 * BeginField adds a node below it and moves down, and EndField folds the node's size and alignment
 * flag into the parent and moves back up. Each begin therefore needs its matching end. The string,
 * typeless and streaming helpers are fixed sequences of these calls.
 */
#include "Runtime/Serialization/TypeTreeTransfer.h"

#include "Runtime/Serialization/StreamingInfo.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, int options, const void* objectBase, int32_t objectSize)
    : m_Options(options), m_Tree(&tree), m_ObjectBase(objectBase), m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    TypeTreeIterator node;
    // With no field open, the node is the tree's existing root, and it takes its flags exactly as
    // given.
    if (m_Current.IsNull())
    {
        node = m_Tree->Root();
        m_Tree->GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        const uint32_t inherited = m_Current.GetNode().m_MetaFlag;
        node = m_Tree->AddChild(m_Current);
        // The masked flag tells about a node's own descendants, so it must not pass down. A parent
        // may already carry it from an Align after an earlier child.
        m_Tree->GetNode(node).m_MetaFlag = (inherited | metaFlags) & ~kTypeTreeAnyChildUsesAlignBytesFlag;
    }
    m_Tree->SetTypeName(node, typeName);
    m_Tree->SetName(node, name);
    TypeTreeNode& stored = m_Tree->GetNode(node);
    // Starts at 0 so that EndField can add up the children.
    stored.m_ByteSize = 0;
    // Indices follow the order in which fields are opened, so a parent's is lower than those of
    // its children.
    stored.m_Index = m_NextIndex++;

    if (address != nullptr && m_ObjectBase != nullptr)
    {
        // Offsets are taken in 32 bits: objects are far smaller than 4 GiB.
        const int64_t inObject = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) -
                                                                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_ObjectBase))));
        const intptr_t inScript = reinterpret_cast<intptr_t>(address) - reinterpret_cast<intptr_t>(m_ScriptBase);
        // The object's range is tried first, then the script data's. A script offset carries the
        // top bit, so offset 0 there is stored as 0x80000000. An address in neither range sets no
        // offset.
        if (inObject >= 0 && inObject < m_ObjectSize)
            m_Tree->SetByteOffset(node, static_cast<int32_t>(inObject));
        else if (m_ScriptBase != nullptr && inScript >= 0 && inScript < m_ScriptSize)
            m_Tree->SetByteOffset(node, static_cast<int32_t>(static_cast<uint32_t>(inScript) | 0x80000000u));
    }
    m_Current = node;
}

void TypeTreeTransfer::EndField()
{
    const TypeTreeIterator child = m_Current;
    const TypeTreeIterator parent = child.Parent();
    m_Current = parent;
    if (parent.IsNull())
        return;
    TypeTreeNode& parentNode = m_Tree->GetNode(parent);
    const TypeTreeNode& childNode = child.GetNode();
    // Fields of 4 and 1 bytes give 5. Once -1 is reached it sticks, whatever sizes are added
    // later.
    if (parentNode.m_ByteSize != -1 && childNode.m_ByteSize != -1)
        parentNode.m_ByteSize += childNode.m_ByteSize;
    else
        parentNode.m_ByteSize = -1;
    if (childNode.m_MetaFlag & kTypeTreeAnyChildUsesAlignBytesFlag)
        parentNode.m_MetaFlag |= kTypeTreeAnyChildUsesAlignBytesFlag;
}

// Leaves the array open after its "size" child, so the caller describes one element next and then
// calls EndArray. The array node gets no offset; countAddress goes to "size".
void TypeTreeTransfer::BeginArray(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree->GetNode(m_Current).m_TypeFlags |= 1;
    TransferBasic("size", "int", countAddress, 4);
}

void TypeTreeTransfer::EndArray()
{
    // Replaces the sum of "size" and one element, and has to come before EndField, which passes
    // the -1 upwards.
    m_Tree->GetNode(m_Current).m_ByteSize = -1;
    EndField();
}

// Marks the last child of the open field, so it is called after that child has ended and before
// the open field does. Without children it does nothing.
void TypeTreeTransfer::Align()
{
    const TypeTreeIterator child = m_Current.IsNull() ? TypeTreeIterator() : m_Current.FirstChild();
    if (child.IsNull())
        return;
    m_Tree->GetNode(child.LastSibling()).m_MetaFlag |= kTypeTreeAlignBytesFlag;
    m_Tree->GetNode(m_Current).m_MetaFlag |= kTypeTreeAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_Current.IsValid())
        m_Tree->GetNode(m_Current).m_Version = static_cast<uint16_t>(version);
}

void TypeTreeTransfer::SetByteSize(int32_t size)
{
    if (m_Current.IsValid())
        m_Tree->GetNode(m_Current).m_ByteSize = size;
}

void TypeTreeTransfer::TransferBasic(const char* name, const char* typeName, const void* address, int32_t size, uint32_t metaFlags)
{
    BeginField(name, typeName, address, metaFlags);
    SetByteSize(size);
    EndField();
}

void TypeTreeTransfer::TransferString(const char* name, const void* address, uint32_t metaFlags)
{
    BeginField(name, "string", address, metaFlags);
    BeginArray("Array", "Array", nullptr, 0);
    TransferBasic("data", "char", nullptr, 1);
    EndArray();
    Align();
    EndField();
}

void TypeTreeTransfer::TransferTypeless(const void* countAddress, const char* name, uint32_t metaFlags)
{
    BeginArray(name, "TypelessData", countAddress, metaFlags);
    TransferBasic("data", "UInt8", nullptr, 1);
    EndArray();
    // No node wraps the array here, so this marks the array itself, as the last child of the
    // enclosing field.
    Align();
}

void TypeTreeTransfer::TransferStreamingInfo(const char* name, const StreamingInfo& info)
{
    BeginField(name, "StreamingInfo", &info, 0);
    TransferBasic("offset", "unsigned int", &info.offset, 4);
    TransferBasic("size", "unsigned int", &info.size, 4);
    BeginField("path", "string", &info.path, 0);
    // The path is spelled out because TransferString gives its array no flags, while this array
    // carries 0x1.
    BeginArray("Array", "Array", nullptr, 0x1);
    TransferBasic("data", "char", nullptr, 1);
    EndArray();
    Align();
    EndField();
    EndField();
}
