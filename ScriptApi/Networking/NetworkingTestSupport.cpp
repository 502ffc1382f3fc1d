#include "ScriptApi/Networking/NetworkingTestSupport.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkChannelBuffer.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"

namespace NuvroEngine::Networking
{
void ResetNetworkingStatics()
{
    LogFilter::ResetForTests();
    NetworkReader::ResetForTests();
    NetworkScriptRegistry::ResetForTests();
    NetworkChannelBuffer::ResetSharedState();
    NetworkManager::ResetForTests();
}

void NetworkingScriptTest::SetUp()
{
    ScriptRuntime::InitializeDomain("High-level networking tests");
    m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
    NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
    m_Fakes->Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [this] { return m_Realtime; });
    m_Fakes->Add<float()>("NuvroEngine.Time::get_time()", [this] { return m_Time; });
    ResetNetworkingStatics();
}

void NetworkingScriptTest::TearDown()
{
    ResetNetworkingStatics();
    m_Fakes.reset();
    ScriptRuntime::Shutdown();
}

int NetworkingScriptTest::CountLog(const std::string& prefix) const
{
    int count = 0;
    for (const std::string& line : m_Log)
        if (line.rfind(prefix, 0) == 0)
            ++count;
    return count;
}

bool NetworkingScriptTest::LogHas(int type, const std::string& part) const
{
    const std::string prefix = std::to_string(type) + ": ";
    for (const std::string& line : m_Log)
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos)
            return true;
    return false;
}

std::string NetworkingScriptTest::LogText() const
{
    std::string text;
    for (const std::string& line : m_Log)
        text += line + "\n";
    return text;
}

ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> NetworkingScriptTest::Bytes(const std::vector<uint8_t>& bytes)
{
    ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> array = ScriptRuntime::NewArray<uint8_t>(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->begin(), bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> NetworkingScriptTest::Contents(const ScriptRuntime::Array<uint8_t>* array, int32_t count)
{
    if (array == nullptr)
        return {};
    auto* bytes = const_cast<ScriptRuntime::Array<uint8_t>*>(array)->begin();
    return std::vector<uint8_t>(bytes, bytes + (count < 0 ? array->Length() : count));
}
} // namespace NuvroEngine::Networking
