#pragma once
// The small shared id types of the package: the network-wide id of a spawned object, the
// id of an object placed in a scene, the 16-byte id of the prefab an object is spawned
// from, and the process-wide table of networked script names with their channels, which
// a client compares with the list its server sends.

#include <array>
#include <cstdint>
#include <functional>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;

// 0 means no id; ids handed out start at 1.
struct NetworkObjectId
{
    static constexpr uint32_t kInvalid = 0xFFFFFFFF;
    static constexpr uint32_t kZero = 0;

    uint32_t m_Value;

    static NetworkObjectId Of(uint32_t value) { return NetworkObjectId{value}; }
    static NetworkObjectId Invalid() { return Of(kInvalid); }
    static NetworkObjectId Zero() { return Of(kZero); }
    void ctor(uint32_t value) { m_Value = value; }
    uint32_t Value() const { return m_Value; }
    bool IsEmpty() const { return m_Value == 0; }
    bool operator==(const NetworkObjectId& other) const { return m_Value == other.m_Value; }
    bool Equals(NetworkObjectId other) const { return m_Value == other.m_Value; }
    // True only for a boxed object id of the same value.
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    Ref<System::String> ToString() const;
};

struct NetworkSceneObjectId
{
    uint32_t m_Value;

    static NetworkSceneObjectId Of(uint32_t value) { return NetworkSceneObjectId{value}; }
    uint32_t Value() const { return m_Value; }
    bool IsEmpty() const { return m_Value == 0; }
    bool operator==(const NetworkSceneObjectId& other) const { return m_Value == other.m_Value; }
    bool Equals(NetworkSceneObjectId other) const { return m_Value == other.m_Value; }
    // True only for a boxed scene object id of the same value.
    bool Equals(Ref<ScriptRuntime::Object> other) const;
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    // The value in unsigned decimal.
    Ref<System::String> ToString() const;
};

// Valid when any byte is non-zero; equal when all 16 bytes are.
struct NetworkAssetId
{
    static constexpr int32_t kByteCount = 16;

    std::array<uint8_t, kByteCount> m_Bytes;

    bool IsValid() const;
    bool operator==(const NetworkAssetId& other) const { return m_Bytes == other.m_Bytes; }
    // The bytes in order, two lower-case hex digits each.
    Ref<System::String> ToString() const;
};

// One entry of a script list a server sends: a networked script's name and its channel.
struct NetworkScriptEntry
{
    Ref<System::String> m_Name;
    uint8_t m_Channel;
};
using NetworkScriptEntries = ScriptRuntime::Array<NetworkScriptEntry>;

class NetworkScriptRegistry : public ScriptRuntime::Object
{
public:
    using ScriptTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;

    // The one table of the process, made on first use.
    static Ref<ScriptTable> Scripts();
    static bool enabled();
    static void set_enabled(bool value);
    static bool Validate(Ref<NetworkScriptEntries> entries, int32_t channelCount);
    // The local entries, then the received ones; written whatever the log level.
    static void Dump(Ref<NetworkScriptEntries> entries);

    // Drops the table, so a test starts from an empty one.
    static void ResetForTests();

    static Ref<NetworkScriptRegistry> Instance();
    Ref<ScriptTable> m_Scripts;
    bool m_Enabled;

    static Ref<NetworkScriptRegistry> s_Instance;
};
} // namespace NuvroEngine::Networking

template<>
struct std::hash<NuvroEngine::Networking::NetworkObjectId>
{
    size_t operator()(NuvroEngine::Networking::NetworkObjectId id) const noexcept { return std::hash<uint32_t>()(id.m_Value); }
};

template<>
struct std::hash<NuvroEngine::Networking::NetworkSceneObjectId>
{
    size_t operator()(NuvroEngine::Networking::NetworkSceneObjectId id) const noexcept { return std::hash<uint32_t>()(id.m_Value); }
};

template<>
struct std::hash<NuvroEngine::Networking::NetworkAssetId>
{
    size_t operator()(const NuvroEngine::Networking::NetworkAssetId& id) const noexcept
    {
        size_t hash = 0;
        for (uint8_t byte : id.m_Bytes)
            hash = hash * 131 + byte;
        return hash;
    }
};
