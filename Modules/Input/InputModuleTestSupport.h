#pragma once
// Test support for the new input module: a fresh module record around each test on a
// started script host, a fixed input clock, and the script class
// NuvroEngineInternal.Input.NativeInputSystem with subscribers that record what the module
// tells it and empty the event buffer as the input package does (a test may replace what
// the update subscriber does).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Modules/Input/InputModule.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace InputModuleTesting
{
// One NotifyUpdate as the stand-in saw it: the record and a copy of the used bytes.
struct SeenUpdate
{
    int32_t updateType = 0;
    NativeInputEventBuffer record{};
    std::vector<uint8_t> bytes;
};

struct SeenEvent
{
    uint32_t type;
    uint16_t size;
    uint16_t deviceId;
    uint32_t eventId;
    double time;
    int32_t offset;  // from the start of the buffer
};

// What the stand-in recorded, in call order: "discovered <id> <json>", "before <type>",
// "update <type>".
std::vector<std::string>& Calls();
std::vector<SeenUpdate>& Updates();
// What NotifyUpdate does with the record after recording it; by default it sets the
// count and used bytes to 0.
std::function<void(NativeInputEventBuffer&)>& UpdateBehaviour();

// An event of the given type and size (payload bytes counting up from 0).
std::vector<uint8_t> MakeInputEvent(uint32_t type, int32_t size, uint16_t deviceId = 1, double time = 1.0);

// The events lying in a buffer of that many events, in order.
std::vector<SeenEvent> ParseEvents(const uint8_t* data, int32_t eventCount);

class InputModuleTest : public ScriptHostTest
{
public:
    // What the input clock reads during a test.
    static constexpr double kNow = 12.5;

protected:
    void SetUp() override;
    void TearDown() override;

    // The cache's methods, or with some of them missing.
    static const InputScriptingClasses& Methods() { return GetInputScriptingClasses(); }
    static InputScriptingClasses MethodsWithoutUpdate();

    static std::vector<uint8_t> MakeEvent(uint32_t type, int32_t size, uint16_t deviceId = 1, double time = 1.0)
    {
        return MakeInputEvent(type, size, deviceId, time);
    }
    static bool Queue(std::vector<uint8_t>& event) { return QueueInputEvent(reinterpret_cast<NativeInputEvent*>(event.data())); }
};
} // namespace InputModuleTesting
