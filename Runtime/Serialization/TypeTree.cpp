/*
 * Builds, reads, walks and compares trees stored as one flat array in depth-first order, where a
 * node's depth and position alone define its parent, children and siblings. ReadTypeTree picks one
 * of two stored forms: the blob is copied in whole and then validated, while the nested form is
 * read recursively, adding nodes as it goes. Names are kept as 32-bit references that InternString
 * hands out and GetString resolves, either into the shared common strings or into the tree's own
 * buffer. Iterators hold just a tree pointer and an index, so they survive growth of the node
 * array, whereas references to nodes do not.
 */
#include "Runtime/Serialization/TypeTree.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommonStrings.h"

namespace
{
// Both limits apply to the nested form, whose child counts come straight from the input and drive
// a loop and a recursion.
const uint32_t kMaxNestedChildren = 5000;
const int kMaxNestedLevel = 50;

// Reverses the bytes through a local array, so 0x11223344 becomes 0x44332211; signed and unsigned
// integers of any width take the same path.
template<typename T>
T Swapped(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        const uint8_t keep = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = keep;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template<typename T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    // Compares the remaining length instead of forming cursor + sizeof(T), which could point past
    // the buffer. On failure neither cursor nor value changes.
    if (end - cursor < static_cast<ptrdiff_t>(sizeof(T)))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        value = Swapped(value);
    return true;
}

// A zero-terminated text inside [cursor, end); null when it has no terminator there.
const char* ReadText(const uint8_t*& cursor, const uint8_t* end)
{
    if (cursor == nullptr || cursor >= end)
        return nullptr;
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (zero == nullptr)
        return nullptr;
    // The result points into the input itself, so it must be interned before that buffer goes
    // away. The cursor moves past the terminator, to the next field.
    const char* text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(zero) + 1;
    return text;
}

// For the tree's own buffer an offset inside it is not enough: a zero must follow before the end,
// or strlen and strcmp on the result would run past it. With an empty buffer even reference 0 is
// invalid.
bool ReferenceIsValid(uint32_t reference, const dynamic_array<char>& own)
{
    if (reference & kTypeTreeCommonStringBit)
        return (reference & ~kTypeTreeCommonStringBit) < kCommonStringsBlockBytes;
    if (reference >= own.size())
        return false;
    return std::memchr(own.data() + reference, 0, own.size() - reference) != nullptr;
}
} // namespace

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->Nodes()[m_Index];
}

const char* TypeTreeIterator::GetName() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::GetTypeName() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const auto& nodes = m_Tree->Nodes();
    // In depth-first order a first child can only be the very next node, one level deeper.
    // Anything else there means this node is a leaf.
    if (m_Index + 1 < nodes.size() && nodes[m_Index + 1].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Tree, m_Index + 1);
    return TypeTreeIterator();
}

// Skips deeper nodes, which are descendants, and gives up at the first shallower one, where the
// parent's subtree ends. With levels 0,1,2,2,1 the sibling of index 1 is index 4, and index 3 has
// none.
TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    const auto& nodes = m_Tree->Nodes();
    const uint8_t level = nodes[m_Index].m_Level;
    for (uint32_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].m_Level == level)
            return TypeTreeIterator(m_Tree, i);
        if (nodes[i].m_Level < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const auto& nodes = m_Tree->Nodes();
    const uint8_t level = nodes[m_Index].m_Level;
    // The test runs before the decrement, so the scan goes from m_Index - 1 down to 0. The nearest
    // earlier node one level up is the parent; for the root nothing matches and the result is
    // invalid.
    for (uint32_t i = m_Index; i-- > 0;)
    {
        if (nodes[i].m_Level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = NextSibling(); next.IsValid(); next = next.NextSibling())
        last = next;
    return last;
}

int TypeTreeIterator::GetChildCount() const
{
    int count = 0;
    for (TypeTreeIterator child = FirstChild(); child.IsValid(); child = child.NextSibling())
        ++count;
    return count;
}

// Resolves a dotted path one part per recursion: "Array.data" finds the child "Array", then "data"
// below it. The first child with a matching name decides, so a later sibling of the same name is
// not tried if the rest of the path fails.
TypeTreeIterator TypeTreeIterator::FindChildByPath(const char* path) const
{
    const char* dot = std::strchr(path, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = FirstChild(); child.IsValid(); child = child.NextSibling())
    {
        const char* name = child.GetName();
        // The terminator check rejects names that merely begin with the part, such as "size2" for
        // "size".
        if (std::strncmp(name, path, length) == 0 && name[length] == '\0')
            return dot != nullptr ? child.FindChildByPath(dot + 1) : child;
    }
    return TypeTreeIterator();
}

TypeTree::TypeTree(MemLabelId label) : m_Label(label), m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    // A root always exists at index 0, so Root() can be used right away; Clear restores the same
    // state.
    m_Nodes.push_back(TypeTreeNode());
}

void TypeTree::Clear()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(TypeTreeNode());
}

// Appends at the end of the array, so nodes must be added in depth-first order: a child added to
// an earlier node after its next sibling would fall under that sibling instead. The push may move
// the array and invalidate node references.
TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent)
{
    TypeTreeNode node;
    node.m_Level = static_cast<uint8_t>(m_Nodes[parent.GetIndex()].m_Level + 1);
    m_Nodes.push_back(node);
    return TypeTreeIterator(this, static_cast<uint32_t>(m_Nodes.size() - 1));
}

// Returns an existing reference where possible: first the common strings, marked by the high bit,
// then a linear scan of the tree's own buffer. If the buffer holds "ab" and "cde" with their zeros
// (7 bytes), "cde" gives 3, and a new "x" is stored at 7.
uint32_t TypeTree::InternString(const char* text)
{
    const int32_t common = GetCommonStringRegistry().FindOffset(text);
    if (common >= 0)
        return static_cast<uint32_t>(common) | kTypeTreeCommonStringBit;
    const size_t length = std::strlen(text);
    size_t offset = 0;
    while (offset < m_StringBuffer.size())
    {
        const char* stored = m_StringBuffer.data() + offset;
        // Bounded by the rest of the buffer, since a buffer copied from a blob may lack a final
        // zero.
        const size_t storedLength = strnlen(stored, m_StringBuffer.size() - offset);
        if (storedLength == length && std::memcmp(stored, text, length) == 0)
            return static_cast<uint32_t>(offset);
        offset += storedLength + 1;
    }
    const size_t start = m_StringBuffer.size();
    m_StringBuffer.resize_uninitialized(start + length + 1, false);
    std::memcpy(m_StringBuffer.data() + start, text, length + 1);
    return static_cast<uint32_t>(start);
}

const char* TypeTree::GetString(uint32_t reference) const
{
    if (!ReferenceIsValid(reference, m_StringBuffer))
        return GetCommonEmptyString();
    if (reference & kTypeTreeCommonStringBit)
        return TypeTreeCommonStrings + (reference & ~kTypeTreeCommonStringBit);
    return m_StringBuffer.data() + reference;
}

void TypeTree::SetTypeName(const TypeTreeIterator& it, const char* text)
{
    m_Nodes[it.GetIndex()].m_TypeStrOffset = InternString(text);
}

void TypeTree::SetName(const TypeTreeIterator& it, const char* text)
{
    m_Nodes[it.GetIndex()].m_NameStrOffset = InternString(text);
}

void TypeTree::SetByteOffset(const TypeTreeIterator& it, int32_t value)
{
    // The table grows on demand, and gaps are filled with -1, the same value GetByteOffset gives
    // for nodes beyond its end.
    if (m_ByteOffsets.size() <= it.GetIndex())
        m_ByteOffsets.resize_initialized(it.GetIndex() + 1, -1, false);
    m_ByteOffsets[it.GetIndex()] = value;
}

int32_t TypeTree::GetByteOffset(const TypeTreeIterator& it) const
{
    return it.GetIndex() < m_ByteOffsets.size() ? m_ByteOffsets[it.GetIndex()] : -1;
}

bool TypeTree::ValidateBlob() const
{
    // The nodes must form one tree under a root at depth 0, and every name must lie
    // inside a buffer, so that iteration and name lookups never leave the arrays.
    if (m_Nodes.empty() || m_Nodes[0].m_Level != 0)
        return false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Depth may rise by one at most per step, and 0 is reserved for the root: 0,1,2,1 passes,
        // 0,1,3 does not.
        if (i > 0 && (m_Nodes[i].m_Level == 0 || m_Nodes[i].m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (!ReferenceIsValid(m_Nodes[i].m_TypeStrOffset, m_StringBuffer) || !ReferenceIsValid(m_Nodes[i].m_NameStrOffset, m_StringBuffer))
            return false;
    }
    return true;
}

// Reads through a local pointer and moves the caller's cursor only on success. The tree is
// overwritten before validation, so its content may be used only after a true result.
bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    const uint8_t* at = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadValue(at, end, swap, nodeCount) || !ReadValue(at, end, swap, stringSize))
        return false;
    // 64-bit sums: the counts come from the file and must not wrap.
    const uint64_t needed = 8 + uint64_t(24) * nodeCount + stringSize;
    // Two nodes and 10 string bytes need 8 + 48 + 10 = 66 bytes. Checking before the resize keeps
    // a huge count from causing a huge allocation.
    if (static_cast<uint64_t>(end - cursor) < needed)
        return false;
    m_Nodes.resize_uninitialized(nodeCount, true);
    if (nodeCount != 0)
        std::memcpy(m_Nodes.data(), at, size_t(24) * nodeCount);
    at += size_t(24) * nodeCount;
    m_StringBuffer.resize_uninitialized(stringSize, true);
    if (stringSize != 0)
        std::memcpy(m_StringBuffer.data(), at, stringSize);
    at += stringSize;
    // Byte offsets are not part of the blob, and old ones would belong to the replaced nodes.
    m_ByteOffsets.clear();
    if (swap)
    {
        // Depth and type flags are single bytes and need no swap. This must precede validation,
        // which reads the string references.
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = Swapped(node.m_Version);
            node.m_TypeStrOffset = Swapped(node.m_TypeStrOffset);
            node.m_NameStrOffset = Swapped(node.m_NameStrOffset);
            node.m_ByteSize = Swapped(node.m_ByteSize);
            node.m_Index = Swapped(node.m_Index);
            node.m_MetaFlag = Swapped(node.m_MetaFlag);
        }
    }
    if (!ValidateBlob())
        return false;
    cursor = at;
    return true;
}

bool TypeTree::ReadNested(const TypeTreeIterator& it, const uint8_t*& cursor, const uint8_t* end, int version, bool swap)
{
    return ReadNestedNode(it.GetIndex(), cursor, end, version, swap, 0);
}

bool TypeTree::ReadNestedNode(uint32_t index, const uint8_t*& cursor, const uint8_t* end, int version, bool swap, int level)
{
    const char* typeName = ReadText(cursor, end);
    if (typeName == nullptr)
        return false;
    uint32_t typeReference = InternString(typeName);
    if (typeReference & kTypeTreeCommonStringBit)
    {
        const char* common = TypeTreeCommonStrings + (typeReference & ~kTypeTreeCommonStringBit);
        // These two names are stored under their "int" and "unsigned int" spellings, so that name
        // comparisons treat both spellings alike.
        if (std::strcmp(common, "SInt32") == 0)
            typeReference = InternString("int");
        else if (std::strcmp(common, "UInt32") == 0)
            typeReference = InternString("unsigned int");
    }
    const char* name = ReadText(cursor, end);
    if (name == nullptr)
        return false;
    const uint32_t nameReference = InternString(name);

    int32_t byteSize = 0, nodeIndex = -1, isArray = 0, nodeVersion = 0, childCount = 0;
    uint32_t metaFlags = 0, skipped = 0;
    if (!ReadValue(cursor, end, swap, byteSize))
        return false;
    // Version 2 has one more 32-bit value here; it is read just to keep the cursor in step.
    // Version 3 lacks the index and meta flags, which stay -1 and 0.
    if (version == 2 && !ReadValue(cursor, end, swap, skipped))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, nodeIndex))
        return false;
    if (!ReadValue(cursor, end, swap, isArray) || !ReadValue(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, metaFlags))
        return false;
    if (!ReadValue(cursor, end, swap, childCount))
        return false;

    // This reference is valid only until AddChild below grows the array, so the loop works with
    // the index.
    TypeTreeNode& node = m_Nodes[index];
    node.m_TypeStrOffset = typeReference;
    node.m_NameStrOffset = nameReference;
    node.m_ByteSize = byteSize;
    node.m_Index = nodeIndex;
    node.m_TypeFlags = static_cast<uint8_t>(isArray);
    node.m_Version = static_cast<uint16_t>(nodeVersion);
    node.m_MetaFlag = metaFlags;

    // The cast turns a negative count into a huge one, so it is refused too. Levels count from 0:
    // a node at level 49 may exist but may not have children.
    if (static_cast<uint32_t>(childCount) > kMaxNestedChildren || (childCount > 0 && level + 1 >= kMaxNestedLevel))
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        const TypeTreeIterator child = AddChild(TypeTreeIterator(this, index));
        if (!ReadNestedNode(child.GetIndex(), cursor, end, version, swap, level + 1))
            return false;
    }
    return true;
}

// Version 11 takes the nested form although 10 and 12 use the blob. The nested form appends below
// the existing root, so the tree should be new or cleared.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap)
{
    if (formatVersion == 10 || formatVersion >= 12)
        return tree.ReadBlob(cursor, end, swap);
    return tree.ReadNested(tree.Root(), cursor, end, formatVersion, swap);
}

// Compares size, version, alignment flag, both names and the children in order. Index, type flags,
// other meta flags and byte offsets do not count.
bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& left = a.GetNode();
    const TypeTreeNode& right = b.GetNode();
    if (left.m_ByteSize != right.m_ByteSize || left.m_Version != right.m_Version)
        return false;
    if ((left.m_MetaFlag & kTypeTreeAlignBytesFlag) != (right.m_MetaFlag & kTypeTreeAlignBytesFlag))
        return false;
    if (std::strcmp(a.GetName(), b.GetName()) != 0 || std::strcmp(a.GetTypeName(), b.GetTypeName()) != 0)
        return false;
    TypeTreeIterator childA = a.FirstChild();
    TypeTreeIterator childB = b.FirstChild();
    while (childA.IsValid() && childB.IsValid())
    {
        if (!TypeTreesEqual(childA, childB))
            return false;
        childA = childA.NextSibling();
        childB = childB.NextSibling();
    }
    // Equal only if both child lists ended together; one left over means a differing count.
    return childA.IsValid() == childB.IsValid();
}
