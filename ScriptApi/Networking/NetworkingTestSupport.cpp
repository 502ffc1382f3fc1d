/*
 * Puts the package's class-wide state back to its starting values and converts between plain byte
 * vectors and script arrays. The fixture runs the reset before and after a test, both times while
 * the script runtime is up. Both conversions copy, so changing one side afterwards does not show
 * in the other.
 */
#include "ScriptApi/Networking/NetworkingTestSupport.h"

#include <cstring>

#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkChannelBuffer.h"
#include "ScriptApi/Networking/NetworkAnimator.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"
#include "ScriptApi/Networking/NetworkLobbyManager.h"
#include "ScriptApi/Networking/NetworkTransformVisualizer.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/Networking/NetworkObjectTable.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkNameResolver.h"
#include "ScriptApi/Networking/NetworkReader.h"

namespace NuvroEngine::Networking
{
void ResetNetworkingStatics()
{
    NetworkServer::ResetForTests();
    NetworkClient::ResetForTests();
    NetworkClientScene::ResetForTests();
    NetworkIdentity::ResetForTests();
    NetworkBehaviour::ResetForTests();
    NetworkObjectTable::ResetForTests();
    LogFilter::ResetForTests();
    NetworkReader::ResetForTests();
    NetworkScriptRegistry::ResetForTests();
    NetworkChannelBuffer::ResetSharedState();
    NetworkManager::ResetForTests();
    NetworkNameResolver::SetActive(nullptr);
    NetworkAnimator::ResetForTests();
    NetworkLobbyManager::ResetForTests();
    NetworkTransformVisualizer::ResetForTests();
}

ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> NewByteArray(const std::vector<uint8_t>& bytes)
{
    ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> array = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(array->begin(), bytes.data(), bytes.size());
    return array;
}

std::vector<uint8_t> ByteArrayContents(const ScriptRuntime::Array<uint8_t>* array, int32_t count)
{
    if (array == nullptr)
        return {};
    // The cast reaches the non-const begin(); the bytes are read here and not written.
    auto* bytes = const_cast<ScriptRuntime::Array<uint8_t>*>(array)->begin();
    // A negative count takes the whole array. Otherwise count is used as given, so it must not
    // exceed Length(): 3 on an array of 8 returns the first three bytes.
    return std::vector<uint8_t>(bytes, bytes + (count < 0 ? array->Length() : count));
}
} // namespace NuvroEngine::Networking
