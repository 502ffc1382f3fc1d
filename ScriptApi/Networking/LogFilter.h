#pragma once
// The pieces every class of the high-level networking package stands on: the package's
// log gate, the display names of the message types and a few conversion helpers. None of
// them touches the transport.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;

// The package's verbosity threshold: a message is written while the level is below its
// gate. 0 developer, 1 debug, 2 info, 3 warning, 4 error; 5 or more silences everything.
class LogFilter : public ScriptRuntime::Object
{
public:
    static constexpr int32_t Developer = 0;
    static constexpr int32_t Debug = 1;
    static constexpr int32_t Info = 2;
    static constexpr int32_t Warning = 3;
    static constexpr int32_t Error = 4;
    static constexpr int32_t kInitialLevel = Info;

    static int32_t currentLogLevel() { return s_CurrentLogLevel; }
    // Stored as given; no range check.
    static void set_currentLogLevel(int32_t value) { s_CurrentLogLevel = value; }
    static bool isDeveloperEnabled() { return s_CurrentLogLevel <= Developer; }
    static bool isDebugEnabled() { return s_CurrentLogLevel < Info; }
    static bool isInfoEnabled() { return s_CurrentLogLevel < Warning; }
    static bool isWarningEnabled() { return s_CurrentLogLevel < Error; }
    static bool isErrorEnabled() { return s_CurrentLogLevel < Error + 1; }

    static void ResetForTests() { s_CurrentLogLevel = kInitialLevel; }

    static int32_t s_CurrentLogLevel;
};

// The package's writes to the engine log, at the plain, warning and error types. The
// callers test the gate first, so nothing is formatted for a closed gate.
namespace NetworkLog
{
void Log(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
} // namespace NetworkLog

// Display names of the message types 0 to 47.
class NetworkMessageType : public ScriptRuntime::Object
{
public:
    static constexpr uint16_t kNamedTypes = 48;
    // The package's own message types.
    static constexpr int16_t ObjectDestroy = 1;
    static constexpr int16_t Rpc = 2;
    static constexpr int16_t ObjectSpawn = 3;
    static constexpr int16_t Owner = 4;
    static constexpr int16_t Command = 5;
    static constexpr int16_t LocalPlayerTransform = 6;
    static constexpr int16_t SyncEvent = 7;
    static constexpr int16_t UpdateVars = 8;
    static constexpr int16_t SyncList = 9;
    static constexpr int16_t ObjectSpawnScene = 10;
    static constexpr int16_t SpawnFinished = 12;
    static constexpr int16_t ObjectHide = 13;
    static constexpr int16_t ScriptChannels = 14;
    static constexpr int16_t LocalClientAuthority = 15;
    static constexpr int16_t LocalChildTransform = 16;
    static constexpr int16_t Fragment = 17;
    static constexpr int16_t Connect = 32;
    static constexpr int16_t Disconnect = 33;
    static constexpr int16_t Error = 34;
    static constexpr int16_t Ready = 35;
    static constexpr int16_t NotReady = 36;
    static constexpr int16_t AddPlayer = 37;
    static constexpr int16_t RemovePlayer = 38;
    static constexpr int16_t Scene = 39;
    static constexpr int16_t Animation = 40;
    static constexpr int16_t AnimationParameters = 41;
    static constexpr int16_t AnimationTrigger = 42;
    static constexpr int16_t ReconnectPlayer = 47;
    // "" above 47.
    static Ref<System::String> ToText(uint16_t id);
    static std::string TextOf(uint16_t id);
};

class NetworkMessageCallback;

class NetworkCompat : public ScriptRuntime::Object
{
public:
    // The name of the method the callback calls, for diagnostics; null raises
    // NullReferenceException.
    static Ref<System::String> MethodName(Ref<NetworkMessageCallback> callback);
    // The bits taken as an IEEE single, with no numeric conversion.
    static float FloatFromBits(uint32_t bits);
    static uint32_t BitsFromFloat(float value);
    // The decimal text of a socket error code.
    static Ref<System::String> ErrorCodeText(int32_t errorCode);
};

// Two markers without fields or behaviour. The first marks the members the engine's
// player loop calls once a frame (NetworkClient.UpdateClients, NetworkServer.Update); the
// second a member that serves diagnostics only (NetworkCompat.MethodName).
class NetworkPlayerLoopAttribute : public ScriptRuntime::Object
{
};
class NetworkDiagnosticAttribute : public ScriptRuntime::Object
{
};
} // namespace NuvroEngine::Networking
