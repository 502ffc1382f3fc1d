#pragma once
// Test support: small serializable classes of the binary formatter's tests and fuzz
// target ("Serialization.Tests.dll"), and the list that lets the formatter write and read
// them. SavedNode is written field by field; SavedPair writes itself as two name/value
// pairs; UnlistedNode is registered with the runtime but never listed.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace SerializationTests
{
class SavedNode : public ScriptRuntime::Object
{
public:
    bool m_Flag;
    int16_t m_Small;
    int32_t m_Count;
    int64_t m_Large;
    float m_Weight;
    double m_Ratio;
    ScriptRuntime::Ref<System::String> m_Label;
    ScriptRuntime::Ref<SavedNode> m_Next;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> m_Texts;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Anything;
    int32_t m_Transient;  // registered as not serialized
};

// A node whose own field follows its base's.
class SavedLeaf : public SavedNode
{
public:
    int32_t m_Depth;
};

class SavedPair : public ScriptRuntime::Object
{
public:
    int32_t m_First;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<SavedNode>>> m_Nodes;
};

class UnlistedNode : public ScriptRuntime::Object
{
public:
    UnlistedNode() { ++s_Made; }
    int32_t m_Value;
    static inline int s_Made = 0;
};

// The stream names of the listed classes and their library.
inline constexpr const char* kNodeStreamName = "Tests.SavedNode";
inline constexpr const char* kLeafStreamName = "Tests.SavedLeaf";
inline constexpr const char* kPairStreamName = "Tests.SavedPair";
inline constexpr const char* kTestLibrary = "Serialization.Tests";

// SavedNode, SavedLeaf and SavedPair, under the names above.
ScriptRuntime::SerializableClassList SerializationTestClasses();

// Bytes of a stream written by hand from the format's layout, for fixtures that the
// formatter's own writer does not make.
class StreamLayout
{
public:
    StreamLayout& Byte(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    StreamLayout& Int32(int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(uint8_t(static_cast<uint32_t>(value) >> shift));
        return *this;
    }
    StreamLayout& Int64(int64_t value)
    {
        Int32(int32_t(uint64_t(value) & 0xFFFFFFFFu));
        return Int32(int32_t(uint64_t(value) >> 32));
    }
    StreamLayout& Text(std::string_view text)
    {
        size_t length = text.size();
        do
        {
            m_Bytes.push_back(uint8_t((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
            length >>= 7;
        } while (length != 0);
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The header record of a stream whose root has the id.
    StreamLayout& Header(int32_t rootId) { return Byte(0).Int32(rootId).Int32(-1).Int32(1).Int32(0); }
    StreamLayout& Library(int32_t id, std::string_view name) { return Byte(12).Int32(id).Text(name); }
    StreamLayout& String(int32_t id, std::string_view text) { return Byte(6).Int32(id).Text(text); }
    StreamLayout& Reference(int32_t id) { return Byte(9).Int32(id); }
    StreamLayout& Null() { return Byte(10); }
    StreamLayout& End() { return Byte(11); }

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};
} // namespace SerializationTests
