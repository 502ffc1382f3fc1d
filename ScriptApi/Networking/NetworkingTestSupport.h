#pragma once
// Test support: a running script runtime with the engine log faked into a list, and the
// package's class-wide state put back to its first values around each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

namespace NuvroEngine::Networking
{
// Puts every class-wide value of the package back as a new process has it; it lets go of
// the script objects the package keeps, so it runs before the runtime stops.
void ResetNetworkingStatics();
// A new array holding the bytes, and the first count bytes of an array (all for -1).
ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> NewByteArray(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ByteArrayContents(const ScriptRuntime::Array<uint8_t>* array, int32_t count = -1);

// Kept in the header: the support library itself does not link the test framework, which
// the benchmark and fuzz programs that link it lack.

class NetworkingScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("High-level networking tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_Fakes->Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [this] { return m_Realtime; });
        m_Fakes->Add<float()>("NuvroEngine.Time::get_time()", [this] { return m_Time; });
        ResetNetworkingStatics();
    }
    void TearDown() override
    {
        ResetNetworkingStatics();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    // Log entries are "type: text" (0 error, 2 warning, 3 plain).
    int CountLog(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : m_Log)
            if (line.rfind(prefix, 0) == 0)
                ++count;
        return count;
    }
    bool LogHas(int type, const std::string& part) const
    {
        const std::string prefix = std::to_string(type) + ": ";
        for (const std::string& line : m_Log)
            if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string LogText() const
    {
        std::string text;
        for (const std::string& line : m_Log)
            text += line + "\n";
        return text;
    }

    static ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> Bytes(const std::vector<uint8_t>& bytes) { return NewByteArray(bytes); }
    static std::vector<uint8_t> Contents(const ScriptRuntime::Array<uint8_t>* array, int32_t count = -1) { return ByteArrayContents(array, count); }

    float m_Realtime = 0.0f;
    float m_Time = 0.0f;
    std::vector<std::string> m_Log;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace NuvroEngine::Networking
