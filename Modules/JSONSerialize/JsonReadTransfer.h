#pragma once
// The JSON document reader. A JsonReadTransfer parses one text (without recursion, NaN
// and the infinities accepted as numbers) and then fills values member by member: a
// member is looked up by name in the current node (or under a former name of the
// current type), a missing one leaves its target as it was, and a value of the wrong
// kind is coerced by the rules of the target's type. Meta flags are inherited by every
// nested member.

#include <cstddef>
#include <cstdint>

#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Utilities/CoreString.h"

class JsonReadTransfer
{
public:
    // With inSitu the text, which must end with a zero byte, is parsed in place and
    // changed; the caller keeps it alive for the reader's life.
    JsonReadTransfer(char* text, size_t length, uint32_t options, bool inSitu);
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    int GetParseError() const { return static_cast<int>(m_Document.GetParseError()); }
    bool RootIsObject() const { return m_Document.IsObject(); }
    uint32_t GetOptions() const { return m_Options; }
    uint32_t GetMetaFlags() const { return m_Entry->metaFlags; }
    const JsonValue* GetCurrentNode() const { return m_Current; }
    const char* GetCurrentTypeName() const { return m_TypeName; }
    void SetCurrentTypeName(const char* typeName) { m_TypeName = typeName; }
    bool DidReadLastField() const { return m_DidRead; }
    void SetVersion(int version) { m_Version = version; }
    int GetDataVersion();

    // The field read protocol: finds the member, makes it the current node with typeName
    // as the current type and read(*this, value) fills the target from it. Answers
    // whether the member was present.
    template<typename Read>
    bool ReadMember(const char* name, const char* typeName, uint32_t metaFlags, Read&& read)
    {
        m_DidRead = false;
        if ((metaFlags & kJsonSkippableFlag) != 0 && (m_Options & kJsonOptionSkipFlagged) != 0)
            return false;
        if (name != nullptr && (m_Current == nullptr || !m_Current->IsObject()))
            return false;
        const JsonValue* found = name != nullptr ? FindMember(*m_Current, name) : m_Current;
        if (found == nullptr)
            return false;
        const JsonValue* savedNode = m_Current;
        const char* savedType = m_TypeName;
        Entry* savedEntry = m_Entry;
        Entry entry;
        entry.dataVersion = -1;
        entry.metaFlags = metaFlags | savedEntry->metaFlags;
        m_Current = found;
        m_TypeName = typeName;
        m_Entry = &entry;
        read(*this, *found);
        m_Entry = savedEntry;
        m_Current = savedNode;
        m_TypeName = savedType;
        m_DidRead = true;
        return true;
    }
    // Runs read against value as the current node (an array element), without a member
    // lookup or an entry of its own.
    template<typename Read>
    void ReadElement(const JsonValue& value, const char* typeName, Read&& read)
    {
        const JsonValue* savedNode = m_Current;
        const char* savedType = m_TypeName;
        m_Current = &value;
        m_TypeName = typeName;
        read(*this, value);
        m_Current = savedNode;
        m_TypeName = savedType;
    }
    // An array member: null gives count 0, an array of n values count n (each read by
    // element(*this, value, i) after resize(n)); any other kind logs
    // "Unexpected node type." and leaves the container alone. Answers whether the
    // container was resized.
    template<typename Resize, typename Element>
    bool ReadArrayMember(const char* name, const char* elementTypeName, uint32_t metaFlags, Resize&& resize, Element&& element)
    {
        bool resized = false;
        ReadMember(name, "Array", metaFlags, [&](JsonReadTransfer& transfer, const JsonValue& value) { resized = transfer.ReadArrayValue(value, elementTypeName, resize, element); });
        return resized;
    }
    template<typename Resize, typename Element>
    bool ReadArrayValue(const JsonValue& value, const char* elementTypeName, Resize&& resize, Element&& element)
    {
        if (value.IsNull())
        {
            resize(size_t(0));
            return true;
        }
        if (!value.IsArray())
        {
            ReportUnexpectedNode();
            return false;
        }
        resize(static_cast<size_t>(value.Size()));
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
            ReadElement(value[i], elementTypeName, [&](JsonReadTransfer& transfer, const JsonValue& item) { element(transfer, item, static_cast<size_t>(i)); });
        return true;
    }

    // Scalar members.
    void Transfer(int32_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(uint32_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(int16_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(int8_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(uint16_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(uint8_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(int64_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(uint64_t& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(float& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(double& value, const char* name, uint32_t metaFlags = 0);
    void TransferBool(bool& value, const char* name, uint32_t metaFlags = 0);
    void Transfer(core::string& value, const char* name, uint32_t metaFlags = 0);

    // The coercions of one value into a type (the current meta flags apply).
    int32_t ToInt(const JsonValue& value) const;
    uint32_t ToUInt(const JsonValue& value) const;
    uint8_t ToUInt8(const JsonValue& value) const;
    // 64-bit values: false leaves the target unchanged.
    bool ToInt64(const JsonValue& value, uint64_t& bits, bool isSigned) const;
    float ToFloat(const JsonValue& value) const;
    double ToDouble(const JsonValue& value) const;
    static bool ToBool(const JsonValue& value);
    static void ToString(const JsonValue& value, core::string& text);

    static void ReportUnexpectedNode();

private:
    struct Entry
    {
        int32_t dataVersion;
        uint32_t metaFlags;
    };
    const JsonValue* FindMember(const JsonValue& object, const char* name) const;

    uint32_t m_Options;
    int m_Version = 0;
    const char* m_TypeName = nullptr;
    bool m_DidRead = false;
    const JsonValue* m_Current = nullptr;
    // The entry of the member being read. Each member's lies in the frame that reads it,
    // which keeps its parent's: no stack of entries to grow, and its fields are written
    // and read one by one (an entry made apart and copied into a stack was read back whole
    // from its two halves just written, a read the processor cannot serve from its store
    // queue).
    Entry m_RootEntry = {-1, 0};
    Entry* m_Entry = &m_RootEntry;
    JsonTempAllocator m_BaseAllocator;
    JsonAllocator m_Allocator;
    JsonDocument m_Document;
};

// The text parsers the coercions use: decimal integers after leading white space with a
// sign, wrapping; a decimal number without exponent, in float precision.
uint32_t JsonParseInt(const char* text, size_t length);
uint64_t JsonParseInt64(const char* text, size_t length);
float JsonStringToFloat(const char* text, size_t length);
