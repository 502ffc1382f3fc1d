/*
 * Maps net ids to the live identities of one side and keeps the prefabs and spawn callbacks that
 * all tables share. Each table owns its m_Objects, while s_Prefabs and the two handler maps are
 * static. An entry can outlive its engine object, so lookups test IsAlive and report a dead one as
 * missing. Clearing a client goes through the unspawn callbacks first and disables or destroys
 * just what they leave.
 */
#include "ScriptApi/Networking/NetworkObjectTable.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"

namespace NuvroEngine::Networking
{
Ref<NetworkObjectTable::PrefabDictionary> NetworkObjectTable::s_Prefabs;

void NetworkObjectTable::ctor()
{
    m_Objects = ScriptRuntime::New<ObjectDictionary>();
}

void NetworkObjectTable::SetLocalObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj, bool isClient, bool isServer)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("object table: " + std::to_string(netId.m_Value) + " " + ObjectNameText(obj.Get()));
    // A dead object does not remove the id: the key stays with a null value, which the lookups
    // treat as missing.
    if (!IsAlive(obj.Get()))
    {
        m_Objects->Set(netId, nullptr);
        return;
    }
    Ref<NetworkIdentity> identity;
    // A live entry is kept even if obj is another object. If id 5 already holds a live A, a call
    // with B leaves A in the table and updates A's client and server flags.
    if (!m_Objects->TryGetValue(netId, &identity) || !IsAlive(identity.Get()))
    {
        identity = obj->GetComponent<NetworkIdentity>();
        m_Objects->Set(netId, identity);
    }
    // Null when obj carries no NetworkIdentity; the null has then been stored under the id as
    // well.
    if (identity != nullptr)
        identity->UpdateClientServer(isClient, isServer);
}

Ref<NuvroEngine::GameObject> NetworkObjectTable::FindLocalObject(NetworkObjectId netId) const
{
    Ref<NetworkIdentity> identity;
    if (!m_Objects->TryGetValue(netId, &identity) || !IsAlive(identity.Get()))
        return nullptr;
    return identity->gameObject();
}

bool NetworkObjectTable::TryGetIdentity(NetworkObjectId netId, Ref<NetworkIdentity>* identity) const
{
    *identity = nullptr;
    // Read into a local first, so a dead identity never reaches the caller: on false the output is
    // null.
    Ref<NetworkIdentity> stored;
    if (!m_Objects->TryGetValue(netId, &stored) || !IsAlive(stored.Get()))
        return false;
    *identity = std::move(stored);
    return true;
}

void NetworkObjectTable::DestroyAllClientObjects()
{
    // A copy: unspawn callbacks may change the table.
    std::vector<Ref<NetworkIdentity>> identities;
    for (const auto& entry : m_Objects->Entries())
        identities.push_back(entry.value);
    for (const Ref<NetworkIdentity>& identity : identities)
    {
        // Checked for each entry in turn, because a callback run for an earlier one may have
        // destroyed this one. It also skips ids stored with null.
        if (!IsAlive(identity.Get()))
            continue;
        Ref<NuvroEngine::GameObject> gameObject = identity->gameObject();
        if (!IsAlive(gameObject.Get()))
            continue;
        // A handler that ran has taken charge of the object, so it is neither disabled nor
        // destroyed here.
        if (RunUnspawnHandler(identity->assetId(), gameObject))
            continue;
        // Objects with a scene id are reset and switched off instead of destroyed, so they remain
        // in the scene and can be used again.
        if (!identity->sceneId().IsEmpty())
        {
            identity->MarkForReset();
            gameObject->SetActive(false);
        }
        else
            NuvroEngine::Object::Destroy(gameObject.Get());
    }
    ClearObjects();
}

Ref<NetworkObjectTable::PrefabDictionary> NetworkObjectTable::prefabs()
{
    if (s_Prefabs.Get() == nullptr)
        s_Prefabs = ScriptRuntime::New<PrefabDictionary>();
    return s_Prefabs;
}

// A static inside the function is built at the first call, so code that registers handlers during
// static initialisation finds a finished map.
std::unordered_map<NetworkAssetId, NetworkSpawnHandler>& NetworkObjectTable::spawnHandlers()
{
    static std::unordered_map<NetworkAssetId, NetworkSpawnHandler> handlers;
    return handlers;
}

std::unordered_map<NetworkAssetId, NetworkUnspawnHandler>& NetworkObjectTable::unspawnHandlers()
{
    static std::unordered_map<NetworkAssetId, NetworkUnspawnHandler> handlers;
    return handlers;
}

void NetworkObjectTable::RegisterPrefab(Ref<NuvroEngine::GameObject> prefab)
{
    Ref<NetworkIdentity> identity = prefab->GetComponent<NetworkIdentity>();
    if (identity == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("prefab '" + ObjectNameText(prefab.Get()) + "' not registered: it has no NetworkIdentity");
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("prefab '" + ObjectNameText(prefab.Get()) + "' registered as asset " + System::String::Utf8Of(identity->assetId().ToString()));
    // Replaces an earlier prefab with the same asset id. The check for several identities comes
    // afterwards and only warns: such a prefab stays registered.
    prefabs()->Set(identity->assetId(), prefab);
    Ref<ScriptRuntime::Array<Ref<NetworkIdentity>>> identities = prefab->GetComponentsInChildren<NetworkIdentity>(false);
    if (identities.Get() != nullptr && identities->Length() > 1 && LogFilter::isWarningEnabled())
        NetworkLog::Warning("prefab '" + ObjectNameText(prefab.Get()) +
                            "' carries more than one NetworkIdentity; an object may carry only one");
}

bool NetworkObjectTable::TryGetPrefab(NetworkAssetId assetId, Ref<NuvroEngine::GameObject>* prefab)
{
    *prefab = nullptr;
    if (!assetId.IsValid())
        return false;
    Ref<NuvroEngine::GameObject> stored;
    // A prefab that was destroyed after it was registered counts as not found, though its entry
    // stays.
    if (!prefabs()->TryGetValue(assetId, &stored) || !IsAlive(stored.Get()))
        return false;
    *prefab = std::move(stored);
    return true;
}

bool NetworkObjectTable::TryGetSpawnHandler(NetworkAssetId assetId, NetworkSpawnHandler* handler)
{
    auto found = spawnHandlers().find(assetId);
    if (found == spawnHandlers().end())
    {
        *handler = NetworkSpawnHandler();
        return false;
    }
    *handler = found->second;
    return true;
}

// True means that a handler was called. A registered but empty function counts as no handler, and
// the caller then disposes of the object itself.
bool NetworkObjectTable::RunUnspawnHandler(NetworkAssetId assetId, Ref<NuvroEngine::GameObject> obj)
{
    auto found = unspawnHandlers().find(assetId);
    if (found == unspawnHandlers().end() || !found->second)
        return false;
    // Called through a copy, because the handler may unregister itself and so erase the map entry
    // it is running from.
    NetworkUnspawnHandler handler = found->second;
    handler(std::move(obj));
    return true;
}

// Clears what is shared between tables; the objects of a single table are left to ClearObjects.
void NetworkObjectTable::ResetForTests()
{
    s_Prefabs = nullptr;
    spawnHandlers().clear();
    unspawnHandlers().clear();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkObjectTable, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkObjectTable")
{
    c.Field("m_Objects", &NetworkObjectTable::m_Objects, ScriptRuntime::kFieldPrivate);
    c.StaticField("s_Prefabs", &NetworkObjectTable::s_Prefabs, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method(".ctor", &NetworkObjectTable::ctor);
    c.Method("GetObjects", &NetworkObjectTable::GetObjects);
    c.Method("SetLocalObject", &NetworkObjectTable::SetLocalObject);
    c.Method("FindLocalObject", &NetworkObjectTable::FindLocalObject);
    c.Method("TryGetIdentity", &NetworkObjectTable::TryGetIdentity);
    c.Method("RemoveObject", &NetworkObjectTable::RemoveObject);
    c.Method("ClearObjects", &NetworkObjectTable::ClearObjects);
    c.Method("DestroyAllClientObjects", &NetworkObjectTable::DestroyAllClientObjects);
    c.Method("RegisterPrefab", &NetworkObjectTable::RegisterPrefab);
    c.Method("TryGetPrefab", &NetworkObjectTable::TryGetPrefab);
}
