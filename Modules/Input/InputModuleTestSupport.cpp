/*
 * Gives the input tests a fresh module state, a fixed clock and script handlers that record what
 * the module sends. The handlers are plain functions, so they write to file-level lists that the
 * tests read through accessors. In an update the handler first stores a copy of the record and its
 * bytes, then lets the test's chosen behaviour edit the record the module will take back. Set-up
 * and tear-down reset everything shared between tests.
 */
#include "Modules/Input/InputModuleTestSupport.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/SystemInformation.h"
#include "ScriptApi/InputModule/NativeInputSystem.h"

namespace ScriptInput = NuvroEngineInternal::Input;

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
    // A constant, so tests can compare event times for exact equality.
    return InputModuleTest::kNow;
}

// The default behaviour, standing for a script that consumed everything; without it the same
// events would come again in the next update.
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

// Relies on eventCount matching the data, as it has no length to check against. Headers are copied
// out rather than read in place.
std::vector<SeenEvent> ParseEvents(const uint8_t* data, int32_t eventCount)
{
    std::vector<SeenEvent> events;
    int32_t offset = 0;
    for (int32_t i = 0; i < eventCount; ++i)
    {
        NativeInputEvent header;
        std::memcpy(&header, data + offset, sizeof(header));
        events.push_back({header.type, header.sizeInBytes, header.deviceId, header.eventId, header.time, offset});
        // Follows the module's layout, where events start at multiples of 4: a 21-byte event at
        // offset 0 puts the next one at 24.
        offset = (offset + header.sizeInBytes + 3) & ~3;
    }
    return events;
}

namespace
{
// What the script class's subscribers see, recorded as the module's calls; an update
// then does what the test asks of the record.
void RecordDiscovered(int32_t deviceId, ScriptRuntime::Ref<System::String> descriptor)
{
    s_Calls.push_back("discovered " + std::to_string(deviceId) + " " + descriptor->ToUtf8());
}

void RecordBeforeUpdate(ScriptInput::NativeInputUpdateType updateType)
{
    s_Calls.push_back("before " + std::to_string(static_cast<int32_t>(updateType)));
}

void RecordUpdate(ScriptInput::NativeInputUpdateType updateType, ScriptInput::NativeInputEventBuffer* scriptRecord)
{
    // The cast below lets one side's record be read as the other's, which needs at least equal
    // sizes.
    static_assert(sizeof(ScriptInput::NativeInputEventBuffer) == sizeof(NativeInputEventBuffer), "both sides read one record");
    s_Calls.push_back("update " + std::to_string(static_cast<int32_t>(updateType)));
    NativeInputEventBuffer& record = *reinterpret_cast<NativeInputEventBuffer*>(scriptRecord);
    SeenUpdate seen;
    seen.updateType = static_cast<int32_t>(updateType);
    seen.record = record;
    // An update without events passes a null buffer, and the recorded bytes then stay empty. The
    // copy is needed because the module may reuse or replace the memory after the call.
    if (record.eventBuffer != nullptr)
        seen.bytes.assign(static_cast<const uint8_t*>(record.eventBuffer), static_cast<const uint8_t*>(record.eventBuffer) + record.sizeInBytes);
    s_Updates.push_back(seen);
    // Calling an empty std::function would throw, so a test may clear the behaviour to leave the
    // record untouched.
    if (s_UpdateBehaviour)
        s_UpdateBehaviour(record);
}

void Subscribe()
{
    ScriptInput::NativeInputSystem::onDeviceDiscovered().Add(ScriptRuntime::Delegate<void(int32_t, ScriptRuntime::Ref<System::String>)>(&RecordDiscovered));
    ScriptInput::NativeInputSystem::onBeforeUpdate().Add(ScriptRuntime::Delegate<void(ScriptInput::NativeInputUpdateType)>(&RecordBeforeUpdate));
    ScriptInput::NativeInputSystem::onUpdate().Add(ScriptInput::NativeUpdateCallback(&RecordUpdate));
}

void Unsubscribe()
{
    ScriptInput::NativeInputSystem::onDeviceDiscovered().Clear();
    ScriptInput::NativeInputSystem::onBeforeUpdate().Clear();
    ScriptInput::NativeInputSystem::onUpdate().Clear();
}
} // namespace

void InputModuleTest::SetUp()
{
    ScriptHostTest::SetUp();
    MakeOpenManager({"NuvroEngine.InputModule.dll"});
    // Makes events queued by the test go straight into the event buffer instead of the
    // cross-thread queue.
    Thread::SetCurrentThreadAsMainThread();
    // Saved before the clock is replaced, so that tear-down can put the original calls back.
    s_SavedSystemCalls = GetSystemInformationCalls();
    GetSystemInformationCalls().getElapsedSeconds = &FixedInputClock;
    // Creation does nothing while a state exists, so a leftover one must go first for ids and
    // buffer to start afresh.
    DestroyInputModuleState();
    CreateInputModuleState();
    DestroyInputScriptingClasses();
    s_Calls.clear();
    s_Updates.clear();
    s_UpdateBehaviour = &EmptyTheBuffer;
    // The script class as the input package finds it: initialised (no discovery callback
    // yet, which its internal call tells the module), with the recording handlers
    // subscribed.
    RunInternalCallRegistrars();
    ScriptInput::NativeInputSystem::InitializeClass();
    Subscribe();
}

void InputModuleTest::TearDown()
{
    // Comes first, so the handlers are gone before the state they report on is destroyed.
    Unsubscribe();
    DestroyInputModuleState();
    DestroyInputScriptingClasses();
    // The capacity bound and the focus query live outside the module state, so destroying that
    // does not reset them.
    SetInputEventBufferMaxCapacity(kInputEventBufferDefaultMaxCapacity);
    SetInputFocusQuery(nullptr);
    GetSystemInformationCalls() = s_SavedSystemCalls;
    s_UpdateBehaviour = nullptr;
    ScriptHostTest::TearDown();
}

InputScriptingClasses InputModuleTest::MethodsWithoutUpdate()
{
    // A copy, so clearing the update method leaves the cached class as it was. An update with
    // these methods stops before the drain, which lets a test look at events still waiting.
    InputScriptingClasses methods = GetInputScriptingClasses();
    methods.nativeInputSystem_NotifyUpdate = nullptr;
    return methods;
}

std::vector<uint8_t> MakeInputEvent(uint32_t type, int32_t size, uint16_t deviceId, double time)
{
    // A size below the header still gets a full header's memory, while sizeInBytes keeps the small
    // value so tests can offer undersized events.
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
