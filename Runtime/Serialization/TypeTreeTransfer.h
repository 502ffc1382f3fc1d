#pragma once
// Describes the current layout of a class as a TypeTree: each field opened with
// BeginField becomes a node under the field that is open, with its byte size summed
// into its parent (-1 once any variable-sized field is inside), its meta flags OR-ed
// with its parent's, and its byte offset inside the object when its address lies there.

#include <cstdint>

#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"

struct StreamingInfo;

class TypeTreeTransfer
{
public:
    TypeTreeTransfer(TypeTree& tree, int options, const void* objectBase = nullptr, int32_t objectSize = 0);

    int GetOptions() const { return m_Options; }
    void* GetUserData() const { return m_UserData; }
    void SetScriptData(const void* base, int32_t size)
    {
        m_ScriptBase = base;
        m_ScriptSize = size;
    }

    void BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags);
    void EndArray();
    void Align();
    void SetVersion(int version);
    // The byte size of the field that is open.
    void SetByteSize(int32_t size);
    // One basic value: a field of the given width with no children.
    void TransferBasic(const char* name, const char* typeName, const void* address, int32_t size, uint32_t metaFlags = 0);
    // A string field: "Array" of "char" under a node of type "string", then Align.
    void TransferString(const char* name, const void* address, uint32_t metaFlags = 0);
    void TransferTypeless(const void* countAddress, const char* name, uint32_t metaFlags);
    void TransferTypelessData(int32_t, const void*) {}
    void TransferStreamingInfo(const char* name, const StreamingInfo& info);

    TypeTreeIterator GetCurrent() const { return m_Current; }
    TypeTree& GetTree() { return *m_Tree; }

private:
    int m_Options;
    void* m_UserData = nullptr;
    TypeTree* m_Tree;
    TypeTreeIterator m_Current;
    const void* m_ObjectBase;
    int32_t m_ObjectSize;
    const void* m_ScriptBase = nullptr;
    int32_t m_ScriptSize = 0;
    int32_t m_NextIndex = 0;
};
