#pragma once
// Custom events with typed parameters (namespace NuvroEngine.Analytics), and the
// session notifications the engine raises. Parameters are added by their exact type:
// integers as 32-bit, unsigned 32-bit or 64-bit values, floats rounded to seven digits
// first so that 0.1 arrives as 0.1, enumerations and other value types as their text,
// null as "null"; any other reference type is refused.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine::Analytics
{
using ScriptRuntime::Ref;
using EventParameters = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<ScriptRuntime::Object>>;

enum class AnalyticsResult : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
    UnsupportedPlatform = 7,
};

// The engine's session states; their values come from the engine.
enum class AnalyticsSessionState : int32_t
{
};

class CustomEventData : public ScriptRuntime::Object
{
public:
    ~CustomEventData() override;
    void ctor(Ref<System::String> name);
    void Dispose();

    bool AddString(Ref<System::String> key, Ref<System::String> value);
    bool AddInt32(Ref<System::String> key, int32_t value);
    bool AddUInt32(Ref<System::String> key, uint32_t value);
    bool AddInt64(Ref<System::String> key, int64_t value);
    bool AddUInt64(Ref<System::String> key, uint64_t value);
    bool AddBool(Ref<System::String> key, bool value);
    bool AddDouble(Ref<System::String> key, double value);
    // Every entry in the dictionary's order; raises ArgumentException at a value of a
    // type it cannot send (the entries before it stay added).
    bool AddEntries(Ref<EventParameters> eventData);

    System::IntPtr m_NativePtr;

private:
    void Destroy();
};

class Analytics : public ScriptRuntime::Object
{
public:
    static AnalyticsResult ReportCustomEvent(Ref<System::String> customEventName);
    static AnalyticsResult ReportCustomEvent(Ref<System::String> customEventName, Ref<EventParameters> eventData);
};

class AnalyticsSessionInfo : public ScriptRuntime::Object
{
public:
    using SessionStateChangedHandler = ScriptRuntime::Delegate<void(AnalyticsSessionState, int64_t, int64_t, bool)>;
    static ScriptRuntime::Event<AnalyticsSessionState, int64_t, int64_t, bool>& sessionStateChanged();
    static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged);
};

// The class of the continuous events the engine's analytics samples; the engine looks it
// up by name, and scripts reach those events through the engine's calls only.
class ContinuousEvent : public ScriptRuntime::Object
{
};

// The float rounded to seven significant digits, half to even, as a double.
double RoundToSevenDigits(float value);
} // namespace NuvroEngine::Analytics
