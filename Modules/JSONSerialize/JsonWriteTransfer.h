#pragma once
// The JSON document writer. A JsonWriteTransfer holds one document whose root is an
// object; every field writer turns one value into one member of the current node
// (or, inside an array, one element), through the same frame: a field whose own meta
// flags hold 0x80000 is skipped under option 0x2; otherwise its flags, ORed with those
// of the enclosing fields, are pushed, the value is built in a fresh node, and that node
// is attached to the parent under the field's name.
//
// Numbers, strings and the two text layouts are RapidJSON's: compact, or pretty with
// four blanks of indent; NaN and the infinities as bare words, zero of either sign as
// 0.0. All document memory comes from "TempAlloc".

#include <cstddef>
#include <cstdint>

#include <rapidjson/allocators.h>
#include <rapidjson/document.h>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// Meta flags and options the writer tests.
inline constexpr uint32_t kJsonBooleanFlag = 0x100;
inline constexpr uint32_t kJsonHex64Flag = 0x1000000;
inline constexpr uint32_t kJsonSkippableFlag = 0x80000;
inline constexpr uint32_t kJsonOptionSkipFlagged = 0x2;

// RapidJSON's base allocator over the engine's "TempAlloc" label, 16-byte aligned.
class JsonTempAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* pointer);
};

typedef rapidjson::MemoryPoolAllocator<JsonTempAllocator> JsonAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator> JsonValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, JsonTempAllocator> JsonDocument;

class JsonWriteTransfer
{
public:
    explicit JsonWriteTransfer(uint32_t options = 0);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    uint32_t GetOptions() const { return m_Options; }
    // The combined meta flags of the field being written.
    uint32_t GetMetaFlags() const { return m_MetaFlags; }
    JsonValue& GetCurrentNode() { return *m_Current; }
    const JsonDocument& GetDocument() const { return m_Document; }

    // Writes one field through the frame: fill(*this) makes the current node its value.
    // Answers false when the field was skipped.
    template<typename Fill>
    bool WriteField(const char* name, uint32_t metaFlags, Fill&& fill)
    {
        if ((metaFlags & kJsonSkippableFlag) != 0 && (m_Options & kJsonOptionSkipFlagged) != 0)
            return false;
        const uint32_t outerFlags = m_MetaFlags;
        m_MetaFlags = metaFlags | outerFlags;
        JsonValue* parent = m_Current;
        if (JsonValue* slot = AddEmptyToParent(*parent, name))
        {
            m_Current = slot;
            fill(*this);
        }
        else
        {
            JsonValue node(rapidjson::kObjectType);
            m_Current = &node;
            fill(*this);
            AddToParent(*parent, name, node);
        }
        m_Current = parent;
        m_MetaFlags = outerFlags;
        return true;
    }
    // An array field: the current node becomes an array and element(*this, i) writes
    // element i (through a field writer, named "data").
    template<typename Element>
    void WriteArrayField(const char* name, uint32_t metaFlags, size_t count, Element&& element)
    {
        WriteField(name, metaFlags, [&](JsonWriteTransfer& transfer) {
            transfer.SetCurrentArray();
            for (size_t i = 0; i < count; ++i)
                element(transfer, i);
        });
    }

    // Attaches node to parent (an object: as a member named name; an array: as an
    // element) and takes its content; any other parent logs "Unexpected node type." and
    // drops it.
    void AddToParent(JsonValue& parent, const char* name, JsonValue& node);
    // The same with an empty object, which the caller then fills where it lies in the
    // parent; null when the parent is neither an object nor an array. A node made apart and
    // copied in is read back whole just after its parts were written, a read the processor
    // cannot serve from its store queue, on every field. Nothing is added to the parent
    // while its last node is filled, so the node stays where it is.
    JsonValue* AddEmptyToParent(JsonValue& parent, const char* name);
    void SetCurrentString(const char* text);
    void SetCurrentString(const char* text, size_t length);
    void SetCurrentArray();
    void WriteVersion(int version);
    void BeginGroup(const char* name);
    void EndGroup();
    void OutputToString(core::string& text, bool pretty) const;

    // Field writers.
    void WriteInt(int32_t value, const char* name, uint32_t metaFlags = 0);
    void WriteUInt32(uint32_t value, const char* name, uint32_t metaFlags = 0);
    void WriteSInt16(int16_t value, const char* name, uint32_t metaFlags = 0);
    void WriteSInt8(int8_t value, const char* name, uint32_t metaFlags = 0);
    void WriteUInt16(uint16_t value, const char* name, uint32_t metaFlags = 0);
    void WriteUInt8(uint8_t value, const char* name, uint32_t metaFlags = 0);
    void WriteSInt64(int64_t value, const char* name, uint32_t metaFlags = 0);
    void WriteUInt64(uint64_t value, const char* name, uint32_t metaFlags = 0);
    void WriteFloat(float value, const char* name, uint32_t metaFlags = 0);
    void WriteDouble(double value, const char* name, uint32_t metaFlags = 0);
    void WriteBool(bool value, const char* name, uint32_t metaFlags = 0);
    void WriteString(const char* text, const char* name, uint32_t metaFlags = 0);

private:
    struct Group
    {
        JsonValue value;
        core::string name;
    };
    void Write64(uint64_t bits, bool isSigned, const char* name, uint32_t metaFlags);

    uint32_t m_Options;
    dynamic_array<Group*> m_Groups;
    // The combined flags of the field being written; each field keeps its parent's on its
    // own stack frame while it is written.
    uint32_t m_MetaFlags = 0;
    JsonValue* m_Current = nullptr;
    JsonTempAllocator m_BaseAllocator;
    JsonAllocator m_Allocator;
    JsonDocument m_Document;
};
