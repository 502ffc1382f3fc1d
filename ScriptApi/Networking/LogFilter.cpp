#include "ScriptApi/Networking/LogFilter.h"

#include <array>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"

namespace NuvroEngine::Networking
{
int32_t LogFilter::s_CurrentLogLevel = LogFilter::kInitialLevel;

namespace NetworkLog
{
void Log(std::string_view text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
void Warning(std::string_view text)
{
    NuvroEngine::Debug::LogWarning(System::String::New(text));
}
void Error(std::string_view text)
{
    NuvroEngine::Debug::LogError(System::String::New(text));
}
} // namespace NetworkLog

namespace
{
// Indexed by message type; an empty entry falls back to the type's number.
constexpr std::array<const char*, NetworkMessageType::kNamedTypes> kMessageTypeNames = {
    "", // 0
    "DestroyObject", // 1
    "", // 2
    "SpawnObject", // 3
    "Owner", // 4
    "", // 5
    "", // 6
    "", // 7
    "", // 8
    "", // 9
    "SpawnSceneObject", // 10
    "PeerList", // 11
    "SpawnSequence", // 12
    "HideObject", // 13
    "ScriptChannelList", // 14
    "ClientAuthority", // 15
    "", // 16
    "Fragment", // 17
    "PeerAuthority", // 18
    "", // 19
    "", // 20
    "", // 21
    "", // 22
    "", // 23
    "", // 24
    "", // 25
    "", // 26
    "", // 27
    "", // 28
    "", // 29
    "", // 30
    "", // 31
    "Connect", // 32
    "Disconnect", // 33
    "ErrorCode", // 34
    "Ready", // 35
    "NotReady", // 36
    "AddPlayer", // 37
    "RemovePlayer", // 38
    "SceneName", // 39
    "AnimationState", // 40
    "AnimationParameters", // 41
    "AnimationTrigger", // 42
    "LobbyReady", // 43
    "LobbySceneLoaded", // 44
    "LobbyAddPlayerFailed", // 45
    "LobbyReturn", // 46
    "Reconnect", // 47
};
} // namespace

std::string NetworkMessageType::TextOf(uint16_t id)
{
    if (id >= kNamedTypes)
        return std::string();
    const char* name = kMessageTypeNames[id];
    if (name[0] == '\0')
        return "[" + std::to_string(id) + "]";
    return name;
}

Ref<System::String> NetworkMessageType::ToText(uint16_t id)
{
    return System::String::New(TextOf(id));
}

float NetworkCompat::FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t NetworkCompat::BitsFromFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

Ref<System::String> NetworkCompat::ErrorCodeText(int32_t errorCode)
{
    return System::String::New(std::to_string(errorCode));
}

Ref<System::String> NetworkCompat::MethodName(Ref<NetworkMessageCallback> callback)
{
    return System::String::New(callback->MethodName());
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(LogFilter, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "LogFilter")
{
    c.Method("get_currentLogLevel", &LogFilter::currentLogLevel);
    c.Method("set_currentLogLevel", &LogFilter::set_currentLogLevel);
    c.Method("get_isDeveloperEnabled", &LogFilter::isDeveloperEnabled);
    c.Method("get_isDebugEnabled", &LogFilter::isDebugEnabled);
    c.Method("get_isInfoEnabled", &LogFilter::isInfoEnabled);
    c.Method("get_isWarningEnabled", &LogFilter::isWarningEnabled);
    c.Method("get_isErrorEnabled", &LogFilter::isErrorEnabled);
}

NUVRO_SCRIPT_CLASS(NetworkMessageType, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMessageType")
{
    c.Method("ToText", &NetworkMessageType::ToText);
}

NUVRO_SCRIPT_CLASS(NetworkCompat, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkCompat")
{
    c.Method("FloatFromBits", &NetworkCompat::FloatFromBits);
    c.Method("ErrorCodeText", &NetworkCompat::ErrorCodeText);
    c.Method("MethodName", &NetworkCompat::MethodName).Attribute(ScriptRuntime::ClassOf<NetworkDiagnosticAttribute>());
}

NUVRO_SCRIPT_CLASS(NetworkPlayerLoopAttribute, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkPlayerLoopAttribute") {}
NUVRO_SCRIPT_CLASS(NetworkDiagnosticAttribute, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkDiagnosticAttribute") {}
