/*
 * Pairs Awake with OnDestroy, so the transform added to the manager's start positions is the same
 * one taken out again. Both methods are registered by name for the script runtime to call; nothing
 * here calls them directly.
 */
#include "ScriptApi/Networking/NetworkStartPosition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkManager.h"

namespace NuvroEngine::Networking
{
void NetworkStartPosition::Awake()
{
    NetworkManager::AddStartPosition(transform());
}

void NetworkStartPosition::OnDestroy()
{
    NetworkManager::RemoveStartPosition(transform());
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkStartPosition, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkStartPosition")
{
    c.Method("Awake", &NetworkStartPosition::Awake);
    c.Method("OnDestroy", &NetworkStartPosition::OnDestroy);
}
