#pragma once
// Test support: a running script runtime with the engine log faked into a list, and the
// package's class-wide state put back to its first values around each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Networking
{
// Puts every class-wide value of the package back as a new process has it; it lets go of
// the script objects the package keeps, so it runs before the runtime stops.
void ResetNetworkingStatics();

class NetworkingScriptTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Log entries as "type: text" (0 error, 2 warning, 3 plain).
    int CountLog(const std::string& prefix) const;
    bool LogHas(int type, const std::string& part) const;
    std::string LogText() const;

    // A new array holding the bytes.
    static ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> Bytes(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> Contents(const ScriptRuntime::Array<uint8_t>* array, int32_t count = -1);

    float m_Realtime = 0.0f;
    float m_Time = 0.0f;
    std::vector<std::string> m_Log;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace NuvroEngine::Networking
