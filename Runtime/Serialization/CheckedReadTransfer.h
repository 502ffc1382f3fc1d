#pragma once
// Reads an object whose stored layout differs from the current class: each field the
// class asks for is looked up by name in the stored type tree, the stream is
// positioned on its bytes, and the class is told whether to read it directly, field
// by field, through a converter, or not at all (the field keeps its default).

#include <cstdint>

#include "Runtime/Serialization/CachedReader.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct StreamingInfo;
class CheckedReadTransfer;

typedef bool (*TypeConverter)(void* destination, CheckedReadTransfer& transfer);

enum CheckedReadResult : int
{
    kFieldAbsent = 0,
    kFieldReadByTransfer = 1,
    kFieldReadDirectly = 2,
    kFieldTypeDiffers = -1,
};

class CheckedReadTransfer
{
public:
    CheckedReadTransfer();
    CheckedReadTransfer(const CheckedReadTransfer&) = delete;
    CheckedReadTransfer& operator=(const CheckedReadTransfer&) = delete;

    void Setup(const TypeTreeIterator& storedRoot, uint64_t dataStart, uint64_t dataSize, int options, MemLabelId label);
    // Setup and open the reader over the stored object in one step.
    void Init(CacheReaderBase& provider, const TypeTreeIterator& storedRoot, uint64_t dataStart, uint64_t dataSize, int options);
    BlockCacheReader& GetCachedReader() { return m_Reader; }
    int GetOptions() const { return m_Options; }
    void* GetUserData() const { return m_UserData; }
    MemLabelId GetMemLabel() const { return m_Label; }
    bool ConvertEndianess() const { return (m_Options & kSwapEndianess) != 0; }

    int BeginField(const char* name, const char* typeName, TypeConverter* converter, bool matchAnyType);
    void EndField();
    int BeginArray(const char* name, const char* typeName, int32_t& count);
    void EndArray();
    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsStoredVersionAtMost(int version) const;
    bool DidReadLastField() const { return m_DidReadLastField; }
    // The class whose fields the object's top level holds besides its own, as a script
    // instance's fields follow its host's: former names registered for that class match
    // there too. Null for none; the name must outlive its use.
    void SetCurrentClassName(const char* className) { m_CurrentClassName = className; }
    const char* GetCurrentClassName() const { return m_CurrentClassName; }
    // Former names of the next field asked for: when the next BeginField names fieldName,
    // a stored field under any of the former names matches it too (one the current name
    // does not find). The next BeginField forgets them whatever it names. The names must
    // outlive that call.
    void SetNextFieldFormerNames(const char* fieldName, const char* const* formerNames, uint32_t count)
    {
        m_NextFieldName = fieldName;
        m_NextFieldFormerNames = formerNames;
        m_NextFieldFormerNameCount = count;
    }
    void ClearNextFieldFormerNames() { SetNextFieldFormerNames(nullptr, nullptr, 0); }
    // Starts the open array's elements again from the first one.
    void ResetArrayElementIndex()
    {
        if (!m_Arrays.empty())
            m_Arrays.back().elementIndex = 0;
    }

    bool TransferTypeless(int32_t& count, const char* name);
    void TransferTypelessData(int32_t count, void* destination);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // The open field's stored node and the absolute position of its bytes.
    TypeTreeIterator GetCurrentStoredNode() const;
    uint64_t GetCurrentPosition() const;
    // Bytes of the stored object from the open field's position to its end.
    uint64_t GetRemainingInObject() const;

    // Reads the open field's value at its stored position, byte-swapped for big-endian data.
    template<typename T>
    T ReadCurrent()
    {
        T value;
        m_Reader.ReadAt<sizeof(T)>(&value, GetCurrentPosition());
        if (ConvertEndianess() && sizeof(T) > 1)
            value = SwapBytes(value);
        return value;
    }
    template<typename T>
    T ReadAtPosition(uint64_t position)
    {
        T value;
        m_Reader.ReadAt<sizeof(T)>(&value, position);
        if (ConvertEndianess() && sizeof(T) > 1)
            value = SwapBytes(value);
        return value;
    }

    // Field helpers for basic values, strings and arrays of basic values.
    template<typename T>
    void TransferBasic(T& value, const char* name, const char* typeName)
    {
        TypeConverter converter = nullptr;
        const int result = BeginField(name, typeName, &converter, false);
        if (result == kFieldAbsent)
            return;
        if (result > 0)
            value = ReadCurrent<T>();
        else if (converter != nullptr)
            converter(&value, *this);
        EndField();
    }
    void TransferString(core::string& value, const char* name);
    bool ReadStringValue(core::string& value);

    template<typename T>
    static T SwapBytes(T value)
    {
        uint8_t bytes[sizeof(T)];
        __builtin_memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            const uint8_t keep = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = keep;
        }
        __builtin_memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    struct FieldRecord
    {
        TypeTreeIterator stored;
        const char* requestedType;
        uint64_t position;
        int expectedVersion;
        uint64_t searchPosition;
        TypeTreeIterator searchChild;
    };
    struct ArrayRecord
    {
        int32_t elementIndex;
        uint64_t cachedPosition;
        int32_t cachedIndex;
    };

    // The position after a stored field that starts at position.
    uint64_t SkipStoredField(const TypeTreeIterator& node, uint64_t position);
    uint64_t ObjectEnd() const { return m_DataStart + m_DataSize; }

    int m_Options = 0;
    void* m_UserData = nullptr;
    MemLabelId m_Label = kMemDefault;
    BlockCacheReader m_Reader;
    uint64_t m_DataStart = 0;
    uint64_t m_DataSize = 0;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<FieldRecord> m_Fields;
    dynamic_array<ArrayRecord> m_Arrays;
    uint64_t m_TypelessPosition = 0;
    bool m_DidReadLastField = false;
    const char* m_CurrentClassName = nullptr;
    const char* m_NextFieldName = nullptr;
    const char* const* m_NextFieldFormerNames = nullptr;
    uint32_t m_NextFieldFormerNameCount = 0;
};

// Converters between stored and expected basic types; one global table.
void RegisterTypeConverter(const char* storedType, const char* expectedType, TypeConverter converter);
TypeConverter FindTypeConverter(const char* storedType, const char* expectedType);
void RegisterBuiltinTypeConverters();
void ClearTypeConverters();

// Former names of renamed fields, keyed by the enclosing type name and the current name.
void RegisterRenamedSerializedField(const char* className, const char* formerName, const char* currentName);
// The same for the named class and every class derived from it, keyed by each class's name.
void RegisterRenamedSerializedFieldForDerived(const char* baseClassName, const char* formerName, const char* currentName);
bool IsRenamedSerializedField(const char* className, const char* currentName, const char* storedName);
void ClearRenamedSerializedFields();
