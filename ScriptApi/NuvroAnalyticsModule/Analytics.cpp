/*
 * Sends named custom events, with or without typed parameters, through the engine's analytics
 * calls, and passes session changes on to script handlers. A report checks the name, then asks
 * whether analytics is initialised, and only after that creates a native event, fills it from the
 * dictionary, sends it and releases it. The native event is held through one pointer, which is
 * cleared on release so that Dispose and the finaliser can both run. The registrations at the end
 * tie the C++ types and methods to the names they have in script.
 */
#include "ScriptApi/NuvroAnalyticsModule/Analytics.h"

#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDecimal.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/AnalyticsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/CustomEventDataCalls.h"

namespace NuvroEngine::Analytics
{
namespace
{
using ScriptRuntime::ScriptCall;
using ScriptRuntime::Object;
ScriptCall<AnalyticsCalls::IsInitialized> s_IsInitialized;
ScriptCall<AnalyticsCalls::SendCustomEventName> s_SendCustomEventName;
ScriptCall<AnalyticsCalls::SendCustomEvent> s_SendCustomEvent;
ScriptCall<CustomEventDataCalls::Internal_Create> s_Create;
ScriptCall<CustomEventDataCalls::Internal_Destroy> s_Destroy;
ScriptCall<CustomEventDataCalls::AddString> s_AddString;
ScriptCall<CustomEventDataCalls::AddInt32> s_AddInt32;
ScriptCall<CustomEventDataCalls::AddUInt32> s_AddUInt32;
ScriptCall<CustomEventDataCalls::AddInt64> s_AddInt64;
ScriptCall<CustomEventDataCalls::AddUInt64> s_AddUInt64;
ScriptCall<CustomEventDataCalls::AddBool> s_AddBool;
ScriptCall<CustomEventDataCalls::AddDouble> s_AddDouble;

// The text a null parameter is sent as.
constexpr char kNullText[] = "null";

// The null test has to come first, as Length() needs a string to read from. A null string and one
// of length 0 are treated alike.
bool IsNullOrEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

// Both reports call this before anything else, so a bad name raises ArgumentException even when
// analytics is not initialised, and before an engine call is made.
void CheckEventName(const Ref<System::String>& name)
{
    if (IsNullOrEmpty(name))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "A custom event needs a name that is neither null nor empty");
}

// Reads the box as a T without checking it, so T must be the object's exact class. AddEntries
// compares the class with ClassOf<T>() before each use.
template<typename T>
T UnboxAs(Object* boxed)
{
    return *static_cast<const T*>(ScriptRuntime::Unbox(boxed));
}

// A value type's text: its own ToString where it has one, else its class's full name.
Ref<System::String> ValueText(Object* boxed)
{
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(boxed);
    // An enumeration is answered here, before the method lookup, through System::Enum's ToString:
    // a boxed Weather::Rainy gives "Rainy".
    if ((klass->kind & ScriptRuntime::kKindEnum) != 0)
        return static_cast<System::Enum*>(boxed)->ToString();
    if (const ScriptRuntime::Method* toString = ScriptRuntime::FindMethod(klass, "ToString", 0))
    {
        Object* exception = nullptr;
        Object* text = ScriptRuntime::Invoke(toString, boxed, nullptr, &exception);
        // An exception raised inside the script's ToString comes back through the out parameter.
        // Throwing it on stops the report, so the event is not sent with a wrong text.
        if (exception != nullptr)
            throw ScriptRuntime::ScriptException(exception);
        // The cast to String is valid only for an object of exactly that class. A null or other
        // result falls through to the class name.
        if (text != nullptr && ScriptRuntime::GetObjectClass(text) == ScriptRuntime::ClassOf<System::String>())
            return Ref<System::String>(static_cast<System::String*>(text));
    }
    return System::String::New(klass->FullName());
}
} // namespace

// Scales the value until its seventh significant digit is in the units place, rounds to a whole
// number and scales back. For 0.1f, which widens to about 0.10000000149, the exponent is -1 and
// the scale 10^7; 1000000.0149 rounds to 1000000, and dividing gives 0.1.
double RoundToSevenDigits(float value)
{
    const double exact = value;
    // The logarithm of zero is minus infinity, and infinities and NaN have no digits to round, so
    // these go back as they came.
    if (exact == 0 || !std::isfinite(exact))
        return exact;
    // floor, not truncation, is needed below 1: log10 of 0.3333333 is about -0.48 and must give
    // -1, or only six digits would be kept. fabs lets negative values through the logarithm.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(exact))));
    // 123456.7 has exponent 5 and so scale 10, while 3.4e38 has exponent 38 and scale 10^-32. The
    // smallest float, near 1.4e-45, needs 10^51, which a double holds easily.
    const double scale = std::pow(10.0, 6 - exponent);
    // nearbyint rounds half to even in the default rounding mode.
    return std::nearbyint(exact * scale) / scale;
}

// Releases the native event if Dispose has not already done so. The exception is swallowed because
// one that leaves a destructor, noexcept by default, ends the process.
CustomEventData::~CustomEventData()
{
    try
    {
        Destroy();
    }
    catch (...)
    {
    }
}

// The engine call gets this object as well as the name. The pointer it returns belongs to this
// object until Destroy gives it back.
void CustomEventData::ctor(Ref<System::String> name)
{
    m_NativePtr = s_Create(this, name.Get());
}

// Shared by Dispose and the finaliser. The null test makes a repeated call do nothing, as it does
// when no native event was ever stored.
void CustomEventData::Destroy()
{
    if (m_NativePtr.m_value == nullptr)
        return;
    System::IntPtr held = m_NativePtr;
    // Cleared before the engine call, so that if that call throws, the finaliser does not release
    // the same pointer a second time.
    m_NativePtr.m_value = nullptr;
    s_Destroy(held);
}

void CustomEventData::Dispose()
{
    Destroy();
}

// Returns the engine's answer unchanged, as the other typed adds below do. They differ only in the
// type of value they hand over, and AddEntries chooses between them.
bool CustomEventData::AddString(Ref<System::String> key, Ref<System::String> value)
{
    return s_AddString(this, key.Get(), value.Get());
}

bool CustomEventData::AddInt32(Ref<System::String> key, int32_t value)
{
    return s_AddInt32(this, key.Get(), value);
}

bool CustomEventData::AddUInt32(Ref<System::String> key, uint32_t value)
{
    return s_AddUInt32(this, key.Get(), value);
}

bool CustomEventData::AddInt64(Ref<System::String> key, int64_t value)
{
    return s_AddInt64(this, key.Get(), value);
}

bool CustomEventData::AddUInt64(Ref<System::String> key, uint64_t value)
{
    return s_AddUInt64(this, key.Get(), value);
}

bool CustomEventData::AddBool(Ref<System::String> key, bool value)
{
    return s_AddBool(this, key.Get(), value);
}

bool CustomEventData::AddDouble(Ref<System::String> key, double value)
{
    return s_AddDouble(this, key.Get(), value);
}

// Chooses the add for each value by comparing its class for identity, with no conversion between
// types. The dictionary must not be null, a case ReportCustomEvent handles beforehand; an empty
// one adds nothing.
bool CustomEventData::AddEntries(Ref<EventParameters> eventData)
{
    using ScriptRuntime::ClassOf;
    for (const auto& entry : eventData->Entries())
    {
        const Ref<System::String>& key = entry.key;
        Object* value = entry.value.Get();
        // Handled first, since a null has no object to take a class from.
        if (value == nullptr)
        {
            AddString(key, System::String::New(kNullText));
            continue;
        }
        ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
        // The exact classes are tested before IsValueType, which holds for numbers too and would
        // send them as text. Narrow integers widen without loss: an int16 of -5 stays -5 as a
        // 32-bit value, and a uint16 of 65535 stays 65535 as an unsigned one. An enumeration has
        // its own class, not that of its integer, so it gets as far as ValueText.
        if (klass == ClassOf<System::String>())
            AddString(key, Ref<System::String>(static_cast<System::String*>(value)));
        else if (klass == ClassOf<char16_t>())
            AddString(key, System::String::NewUtf16(std::u16string(1, UnboxAs<char16_t>(value))));
        else if (klass == ClassOf<int8_t>())
            AddInt32(key, UnboxAs<int8_t>(value));
        else if (klass == ClassOf<uint8_t>())
            AddInt32(key, UnboxAs<uint8_t>(value));
        else if (klass == ClassOf<int16_t>())
            AddInt32(key, UnboxAs<int16_t>(value));
        else if (klass == ClassOf<int32_t>())
            AddInt32(key, UnboxAs<int32_t>(value));
        else if (klass == ClassOf<uint16_t>())
            AddUInt32(key, UnboxAs<uint16_t>(value));
        else if (klass == ClassOf<uint32_t>())
            AddUInt32(key, UnboxAs<uint32_t>(value));
        else if (klass == ClassOf<int64_t>())
            AddInt64(key, UnboxAs<int64_t>(value));
        else if (klass == ClassOf<uint64_t>())
            AddUInt64(key, UnboxAs<uint64_t>(value));
        else if (klass == ClassOf<bool>())
            AddBool(key, UnboxAs<bool>(value));
        else if (klass == ClassOf<float>())
            AddDouble(key, RoundToSevenDigits(UnboxAs<float>(value)));
        else if (klass == ClassOf<double>())
            AddDouble(key, UnboxAs<double>(value));
        else if (klass == ClassOf<System::Decimal>())
            AddDouble(key, UnboxAs<System::Decimal>(value).ToDouble());
        else if (klass->IsValueType())
            AddString(key, ValueText(value));
        else
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Invalid type: " + klass->FullName() + " cannot be sent as a custom event parameter");
    }
    return true;
}

AnalyticsResult Analytics::ReportCustomEvent(Ref<System::String> customEventName)
{
    CheckEventName(customEventName);
    // Asked before a native event is made, so nothing has to be released when the answer is no.
    if (!s_IsInitialized())
        return AnalyticsResult::NotInitialized;
    // The engine's number is cast without a range check, so the values of AnalyticsResult have to
    // stay equal to the engine's codes.
    return static_cast<AnalyticsResult>(s_SendCustomEventName(customEventName.Get()));
}

AnalyticsResult Analytics::ReportCustomEvent(Ref<System::String> customEventName, Ref<EventParameters> eventData)
{
    CheckEventName(customEventName);
    if (!s_IsInitialized())
        return AnalyticsResult::NotInitialized;
    // A null dictionary sends the name alone. An empty one still goes through CustomEventData and
    // SendCustomEvent.
    if (eventData.Get() == nullptr)
        return static_cast<AnalyticsResult>(s_SendCustomEventName(customEventName.Get()));
    // An error while adding leaves the event to its finaliser, unsent.
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(customEventName);
    data->AddEntries(eventData);
    // The result is kept in a local because the native event must live through the send and be
    // released before returning.
    const AnalyticsResult result = static_cast<AnalyticsResult>(s_SendCustomEvent(data.Get()));
    // Runs whatever result the engine gave. The finaliser later finds the pointer cleared and does
    // nothing.
    data->Dispose();
    return result;
}

// The event is made on the first call, once even if threads race for it. It is never deleted, so
// it remains usable while other static objects are being destroyed at exit.
ScriptRuntime::Event<AnalyticsSessionState, int64_t, int64_t, bool>& AnalyticsSessionInfo::sessionStateChanged()
{
    static auto* s_Event = new ScriptRuntime::Event<AnalyticsSessionState, int64_t, int64_t, bool>();
    return *s_Event;
}

void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime, bool sessionChanged)
{
    sessionStateChanged().Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}
} // namespace NuvroEngine::Analytics

using NuvroEngine::Analytics::Analytics;
using NuvroEngine::Analytics::AnalyticsResult;
using NuvroEngine::Analytics::AnalyticsSessionInfo;
using NuvroEngine::Analytics::AnalyticsSessionState;
using NuvroEngine::Analytics::ContinuousEvent;
using NuvroEngine::Analytics::CustomEventData;
using NuvroEngine::Analytics::EventParameters;

// C++ keeps no enumerator names at run time, so they are listed by hand. A constant added to
// AnalyticsResult needs its own line here.
NUVRO_SCRIPT_STRUCT(AnalyticsResult, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "AnalyticsResult")
{
    c.EnumValue("Ok", AnalyticsResult::Ok);
    c.EnumValue("NotInitialized", AnalyticsResult::NotInitialized);
    c.EnumValue("AnalyticsDisabled", AnalyticsResult::AnalyticsDisabled);
    c.EnumValue("TooManyItems", AnalyticsResult::TooManyItems);
    c.EnumValue("SizeLimitReached", AnalyticsResult::SizeLimitReached);
    c.EnumValue("TooManyRequests", AnalyticsResult::TooManyRequests);
    c.EnumValue("InvalidData", AnalyticsResult::InvalidData);
    c.EnumValue("UnsupportedPlatform", AnalyticsResult::UnsupportedPlatform);
}

// No constants are listed because the enum declares none; a state is handled purely as a number.
NUVRO_SCRIPT_STRUCT(AnalyticsSessionState, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "AnalyticsSessionState") {}

NUVRO_SCRIPT_CLASS(CustomEventData, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "CustomEventData")
{
    c.Field("m_NativePtr", &CustomEventData::m_NativePtr);
    c.Method("Dispose", &CustomEventData::Dispose);
    c.Method("AddEntries", &CustomEventData::AddEntries);
}

NUVRO_SCRIPT_CLASS(Analytics, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "Analytics")
{
    // The address of an overloaded function is ambiguous, so the cast selects the overload that
    // takes parameters.
    c.Method("ReportCustomEvent", static_cast<AnalyticsResult (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<EventParameters>)>(&Analytics::ReportCustomEvent));
}

NUVRO_SCRIPT_CLASS(AnalyticsSessionInfo, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "AnalyticsSessionInfo")
{
    c.Method("CallSessionStateChanged", &AnalyticsSessionInfo::CallSessionStateChanged);
}

NUVRO_SCRIPT_CLASS(ContinuousEvent, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine.Analytics", "ContinuousEvent") {}
