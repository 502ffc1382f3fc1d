#pragma once
// The objects one side of a session knows by network object id, and the class-wide
// registries by asset id the client makes announced objects from: prefabs, custom spawn
// callbacks and custom unspawn callbacks. A stored identity that is null or destroyed
// counts as absent for every reader.

#include <cstdint>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
class NetworkIdentity;

using NetworkSpawnHandler = ScriptRuntime::Delegate<Ref<NuvroEngine::GameObject>(Vector3, NetworkAssetId)>;
using NetworkUnspawnHandler = ScriptRuntime::Delegate<void(Ref<NuvroEngine::GameObject>)>;

class NetworkObjectTable : public ScriptRuntime::Object
{
public:
    using ObjectDictionary = System::Collections::Generic::Dictionary<NetworkObjectId, Ref<NetworkIdentity>>;
    using PrefabDictionary = System::Collections::Generic::Dictionary<NetworkAssetId, Ref<NuvroEngine::GameObject>>;

    void ctor();

    Ref<ObjectDictionary> GetObjects() const { return m_Objects; }
    // A live identity already stored under the id is kept, even for another object; the
    // flags are ORed into the identity that is kept.
    void SetLocalObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj, bool isClient, bool isServer);
    Ref<NuvroEngine::GameObject> FindLocalObject(NetworkObjectId netId) const;
    bool TryGetIdentity(NetworkObjectId netId, Ref<NetworkIdentity>* identity) const;
    bool RemoveObject(NetworkObjectId netId) { return m_Objects->Remove(netId); }
    void ClearObjects() { m_Objects->Clear(); }
    // Unspawn callbacks take their objects; scene objects are kept inactive for reuse;
    // the rest are destroyed. The table is empty afterwards.
    void DestroyAllClientObjects();

    static void RegisterPrefab(Ref<NuvroEngine::GameObject> prefab);
    static bool TryGetPrefab(NetworkAssetId assetId, Ref<NuvroEngine::GameObject>* prefab);
    static bool TryGetSpawnHandler(NetworkAssetId assetId, NetworkSpawnHandler* handler);
    static bool RunUnspawnHandler(NetworkAssetId assetId, Ref<NuvroEngine::GameObject> obj);
    // The registries the client scene fills.
    static Ref<PrefabDictionary> prefabs();
    static std::unordered_map<NetworkAssetId, NetworkSpawnHandler>& spawnHandlers();
    static std::unordered_map<NetworkAssetId, NetworkUnspawnHandler>& unspawnHandlers();
    static void ResetForTests();

    Ref<ObjectDictionary> m_Objects;

    static Ref<PrefabDictionary> s_Prefabs;
};
} // namespace NuvroEngine::Networking
