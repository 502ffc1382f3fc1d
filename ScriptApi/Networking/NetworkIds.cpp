/*
 * Compares, prints and validates the network ids, and checks a server's list of networked scripts
 * against the table of this process. All access to that table goes through one registry object,
 * made on first use, which also holds the enabled flag. Validate compares the counts first and
 * then each entry's channel; on a mismatch it logs the reason if the log level allows, dumps both
 * lists and returns false. The blocks at the end register the types with the script runtime under
 * the names that script code sees.
 */
#include "ScriptApi/Networking/NetworkIds.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"

namespace NuvroEngine::Networking
{
bool NetworkObjectId::Equals(Ref<ScriptRuntime::Object> other) const
{
    // The class is compared before anything is unboxed, because the cast below reads the box as an
    // object id whatever it holds. A boxed integer 5 is therefore not equal to id 5, and null is
    // equal to no id.
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<NetworkObjectId>())
        return false;
    return static_cast<const NetworkObjectId*>(ScriptRuntime::Unbox(other.Get()))->m_Value == m_Value;
}

Ref<System::String> NetworkObjectId::ToString() const
{
    return System::String::New(std::to_string(m_Value));
}

bool NetworkSceneObjectId::Equals(Ref<ScriptRuntime::Object> other) const
{
    // A boxed NetworkObjectId of the same number is refused too: both types hold one 32-bit value,
    // and only the class tells them apart.
    if (other.Get() == nullptr || ScriptRuntime::GetObjectClass(other.Get()) != ScriptRuntime::ClassOf<NetworkSceneObjectId>())
        return false;
    return static_cast<const NetworkSceneObjectId*>(ScriptRuntime::Unbox(other.Get()))->m_Value == m_Value;
}

Ref<System::String> NetworkSceneObjectId::ToString() const
{
    return System::String::New(std::to_string(m_Value));
}

bool NetworkAssetId::IsValid() const
{
    // The scan stops at the first non-zero byte, so only an id of 16 zero bytes is read to the end
    // and found invalid.
    for (uint8_t byte : m_Bytes)
        if (byte != 0)
            return true;
    return false;
}

Ref<System::String> NetworkAssetId::ToString() const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kByteCount * 2);
    for (uint8_t byte : m_Bytes)
    {
        // The high half of the byte goes first: 0xA0 gives index 10, then 0, so "a0". Small bytes
        // keep their leading zero, which makes the text 32 digits long for every id.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return System::String::New(text);
}

Ref<NetworkScriptRegistry> NetworkScriptRegistry::s_Instance;

Ref<NetworkScriptRegistry> NetworkScriptRegistry::Instance()
{
    // The table is attached here and not by the registry itself, so a registry made any other way
    // would have no table. Scripts() and the enabled accessors rely on this step.
    if (s_Instance.Get() == nullptr)
    {
        s_Instance = ScriptRuntime::New<NetworkScriptRegistry>();
        s_Instance->m_Scripts = ScriptRuntime::New<ScriptTable>();
    }
    return s_Instance;
}

void NetworkScriptRegistry::ResetForTests()
{
    // The enabled flag goes with the table, since both live in the registry. A table reference
    // fetched earlier still points to the old one, so fetch it again after a reset.
    s_Instance = nullptr;
}

Ref<NetworkScriptRegistry::ScriptTable> NetworkScriptRegistry::Scripts()
{
    return Instance()->m_Scripts;
}

bool NetworkScriptRegistry::enabled()
{
    return Instance()->m_Enabled;
}

void NetworkScriptRegistry::set_enabled(bool value)
{
    Instance()->m_Enabled = value;
}

void NetworkScriptRegistry::Dump(Ref<NetworkScriptEntries> entries)
{
    for (const auto& entry : Scripts()->Entries())
        NetworkLog::Log("local script " + System::String::Utf8Of(entry.key) + " on channel " + std::to_string(entry.value));
    // The local entries are already written by now, so a null list still leaves a useful log.
    if (entries.Get() == nullptr)
        return;
    for (const NetworkScriptEntry& entry : *entries.Get())
        NetworkLog::Log("received script " + System::String::Utf8Of(entry.m_Name) + " on channel " + std::to_string(entry.m_Channel));
}

// True means that the client can work with the server's channels. The enabled flag is not
// consulted here, so a caller that wants the check to be optional has to ask enabled() itself.
bool NetworkScriptRegistry::Validate(Ref<NetworkScriptEntries> entries, int32_t channelCount)
{
    Ref<ScriptTable> scripts = Scripts();
    // A null list counts as an empty one, so it matches a client that has no networked scripts.
    const int32_t received = entries.Get() != nullptr ? entries->Length() : 0;
    if (received != scripts->Count())
    {
        // The log level silences only this message. The dump and the result are the same at every
        // level.
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("the server has " + std::to_string(received) + " networked scripts, this client " + std::to_string(scripts->Count()));
        Dump(entries);
        return false;
    }
    // Both counts are zero here and the list may be null, so this return has to come before the
    // loop that dereferences it. Past this point the list has at least one entry.
    if (scripts->Count() == 0)
        return true;
    for (const NetworkScriptEntry& entry : *entries.Get())
    {
        const std::string name = System::String::Utf8Of(entry.m_Name);
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("checking script " + name + " on channel " + std::to_string(entry.m_Channel));
        int32_t localChannel = 0;
        // A name missing from the local table is no mismatch: with "a" here and "b" from the
        // server the counts agree and the entry passes. It still has to pass the range check
        // below.
        if (scripts->TryGetValue(entry.m_Name, &localChannel) && localChannel != entry.m_Channel)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("script " + name + " uses channel " + std::to_string(localChannel) + " here but " + std::to_string(entry.m_Channel) +
                                  " on the server");
            Dump(entries);
            return false;
        }
        // Channels run from 0 to channelCount - 1, so channel 1 fails with a count of 1 and passes
        // with 2. The received channel is unsigned and needs no lower bound.
        if (entry.m_Channel >= channelCount)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("script " + name + " uses channel " + std::to_string(entry.m_Channel) + ", which this connection does not have");
            Dump(entries);
            return false;
        }
    }
    return true;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_STRUCT(NetworkObjectId, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkObjectId")
{
    c.Field("m_Value", &NetworkObjectId::m_Value, ScriptRuntime::kFieldPrivate);
    // The script constructor is an ordinary method that fills an existing value. The struct itself
    // has no C++ constructor, which is why NetworkObjectId{value} works.
    c.Method(".ctor", &NetworkObjectId::ctor);
    c.Method("get_Value", &NetworkObjectId::Value);
    c.Method("IsEmpty", &NetworkObjectId::IsEmpty);
    c.Method("GetHashCode", &NetworkObjectId::GetHashCode);
    c.Method("ToString", &NetworkObjectId::ToString);
}

NUVRO_SCRIPT_STRUCT(NetworkSceneObjectId, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkSceneObjectId")
{
    c.Field("m_Value", &NetworkSceneObjectId::m_Value, ScriptRuntime::kFieldPrivate);
    c.Method("get_Value", &NetworkSceneObjectId::Value);
    c.Method("IsEmpty", &NetworkSceneObjectId::IsEmpty);
    c.Method("GetHashCode", &NetworkSceneObjectId::GetHashCode);
    // Equals is overloaded, so the cast is needed to pick the version that takes a boxed object.
    c.Method("Equals", static_cast<bool (NetworkSceneObjectId::*)(Ref<ScriptRuntime::Object>) const>(&NetworkSceneObjectId::Equals));
    c.Method("ToString", &NetworkSceneObjectId::ToString);
}

NUVRO_SCRIPT_STRUCT(NetworkAssetId, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkAssetId")
{
    c.Method("IsValid", &NetworkAssetId::IsValid);
    c.Method("ToString", &NetworkAssetId::ToString);
}

NUVRO_SCRIPT_STRUCT(NetworkScriptEntry, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkScriptEntry")
{
    // These two names differ from the C++ members. Script code finds the fields by the strings, so
    // a member can be renamed freely but its string cannot.
    c.Field("name", &NetworkScriptEntry::m_Name);
    c.Field("channel", &NetworkScriptEntry::m_Channel);
}

NUVRO_SCRIPT_CLASS(NetworkScriptRegistry, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkScriptRegistry")
{
    c.Field("m_Scripts", &NetworkScriptRegistry::m_Scripts, ScriptRuntime::kFieldPrivate);
    c.Field("m_Enabled", &NetworkScriptRegistry::m_Enabled, ScriptRuntime::kFieldPrivate);
    c.StaticField("s_Instance", &NetworkScriptRegistry::s_Instance, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    // Instance and ResetForTests are not registered, so script code gets the table through this
    // method.
    c.Method("get_Scripts", &NetworkScriptRegistry::Scripts);
    c.Method("get_enabled", &NetworkScriptRegistry::enabled);
    c.Method("set_enabled", &NetworkScriptRegistry::set_enabled);
    c.Method("Validate", &NetworkScriptRegistry::Validate);
    c.Method("Dump", &NetworkScriptRegistry::Dump);
}
