#include "Modules/Input/InputModuleTestSupport.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace InputModuleTesting
{
namespace
{
std::vector<std::string> s_Calls;
std::vector<SeenUpdate> s_Updates;
std::function<void(NativeInputEventBuffer&)> s_UpdateBehaviour;
SystemInformationCalls s_SavedSystemCalls;

double FixedInputClock()
{
    return InputModuleTest::kNow;
}

void EmptyTheBuffer(NativeInputEventBuffer& record)
{
    record.eventCount = 0;
    record.sizeInBytes = 0;
}
} // namespace

std::vector<std::string>& Calls()
{
    return s_Calls;
}

std::vector<SeenUpdate>& Updates()
{
    return s_Updates;
}

std::function<void(NativeInputEventBuffer&)>& UpdateBehaviour()
{
    return s_UpdateBehaviour;
}

std::vector<SeenEvent> ParseEvents(const uint8_t* data, int32_t eventCount)
{
    std::vector<SeenEvent> events;
    int32_t offset = 0;
    for (int32_t i = 0; i < eventCount; ++i)
    {
        NativeInputEvent header;
        std::memcpy(&header, data + offset, sizeof(header));
        events.push_back({header.type, header.sizeInBytes, header.deviceId, header.eventId, header.time, offset});
        offset = (offset + header.sizeInBytes + 3) & ~3;
    }
    return events;
}

// The script class the module calls, with the three static methods it looks up.
class NativeInputSystemStandIn : public ScriptRuntime::Object
{
public:
    static void NotifyDeviceDiscovered(int32_t deviceId, ScriptRuntime::Ref<System::String> descriptor)
    {
        s_Calls.push_back("discovered " + std::to_string(deviceId) + " " + descriptor->ToUtf8());
    }
    static void NotifyBeforeUpdate(int32_t updateType) { s_Calls.push_back("before " + std::to_string(updateType)); }
    static void NotifyUpdate(int32_t updateType, intptr_t address)
    {
        s_Calls.push_back("update " + std::to_string(updateType));
        NativeInputEventBuffer& record = *reinterpret_cast<NativeInputEventBuffer*>(address);
        SeenUpdate seen;
        seen.updateType = updateType;
        seen.record = record;
        if (record.eventBuffer != nullptr)
            seen.bytes.assign(static_cast<const uint8_t*>(record.eventBuffer), static_cast<const uint8_t*>(record.eventBuffer) + record.sizeInBytes);
        s_Updates.push_back(seen);
        if (s_UpdateBehaviour)
            s_UpdateBehaviour(record);
    }
};

void InputModuleTest::SetUp()
{
    ScriptHostTest::SetUp();
    MakeOpenManager({"NuvroEngine.InputModule.dll"});
    Thread::SetCurrentThreadAsMainThread();
    s_SavedSystemCalls = GetSystemInformationCalls();
    GetSystemInformationCalls().getElapsedSeconds = &FixedInputClock;
    DestroyInputModuleState();
    CreateInputModuleState();
    DestroyInputScriptingClasses();
    s_Calls.clear();
    s_Updates.clear();
    s_UpdateBehaviour = &EmptyTheBuffer;
}

void InputModuleTest::TearDown()
{
    DestroyInputModuleState();
    DestroyInputScriptingClasses();
    SetInputEventBufferMaxCapacity(kInputEventBufferDefaultMaxCapacity);
    SetInputFocusQuery(nullptr);
    GetSystemInformationCalls() = s_SavedSystemCalls;
    s_UpdateBehaviour = nullptr;
    ScriptHostTest::TearDown();
}

InputScriptingClasses InputModuleTest::MethodsWithoutUpdate()
{
    InputScriptingClasses methods = GetInputScriptingClasses();
    methods.nativeInputSystem_NotifyUpdate = nullptr;
    return methods;
}

std::vector<uint8_t> MakeInputEvent(uint32_t type, int32_t size, uint16_t deviceId, double time)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size < kNativeInputEventHeaderSize ? kNativeInputEventHeaderSize : size));
    for (size_t i = kNativeInputEventHeaderSize; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i - kNativeInputEventHeaderSize);
    NativeInputEvent header;
    header.type = type;
    header.sizeInBytes = static_cast<uint16_t>(size);
    header.deviceId = deviceId;
    header.eventId = 0;
    header.time = time;
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}
} // namespace InputModuleTesting

NUVRO_SCRIPT_CLASS(InputModuleTesting::NativeInputSystemStandIn, ScriptRuntime::Object, "NuvroEngine.InputModule.dll", "NuvroEngineInternal.Input",
                   "NativeInputSystem")
{
    c.Method("NotifyDeviceDiscovered", &InputModuleTesting::NativeInputSystemStandIn::NotifyDeviceDiscovered);
    c.Method("NotifyBeforeUpdate", &InputModuleTesting::NativeInputSystemStandIn::NotifyBeforeUpdate);
    c.Method("NotifyUpdate", &InputModuleTesting::NativeInputSystemStandIn::NotifyUpdate);
}
