#pragma once
// Limits which clients see its object: on the server it rebuilds the object's observers
// from the players within a range at an interval, found through 3D or 2D overlap queries;
// it can also hide the object from everybody but its own client. Players are objects
// whose identity has a connection to a client; server-owned objects add nothing.

#include <cstdint>

#include "ScriptApi/Networking/NetworkBehaviour.h"

namespace NuvroEngine::Networking
{
class NetworkProximityChecker : public NetworkBehaviour
{
public:
    enum class ProximityMethod : int32_t
    {
        Physics3D = 0,
        Physics2D = 1,
    };

    void ctor();

    int32_t range() const { return m_Range; }
    void set_range(int32_t value) { m_Range = value; }
    float rebuildInterval() const { return m_RebuildInterval; }
    void set_rebuildInterval(float value) { m_RebuildInterval = value; }
    ProximityMethod proximityMethod() const { return m_ProximityMethod; }
    void set_proximityMethod(ProximityMethod value) { m_ProximityMethod = value; }
    bool hideFromAll() const { return m_HideFromAll; }
    void set_hideFromAll(bool value) { m_HideFromAll = value; }
    float lastRebuildTime() const { return m_LastRebuildTime; }

    void Update();
    bool OnCheckObserver(Ref<NetworkConnection> newObserver) override;
    bool OnRebuildObservers(Ref<System::Collections::Generic::List<Ref<NetworkConnection>>> observers, bool initialize) override;
    void OnSetLocalVisibility(bool visible) override;

    // Enables or disables every renderer of the object and of its children, depth first.
    static void SetRenderersVisible(Ref<NuvroEngine::GameObject> go, bool visible);

    int32_t m_Range;
    float m_RebuildInterval;
    ProximityMethod m_ProximityMethod;
    bool m_HideFromAll;
    float m_LastRebuildTime;
};
} // namespace NuvroEngine::Networking
