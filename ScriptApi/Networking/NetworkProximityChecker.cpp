/*
 * Decides which client connections observe an object, by how near their players are. On an active
 * server Update periodically asks the object's NetworkIdentity for a rebuild; OnRebuildObservers
 * fills a list of connections from a physics overlap query, while OnCheckObserver answers for a
 * single connection from its player's position. Both look at m_HideFromAll before any distance.
 * SetRenderersVisible stands apart from this and switches the renderers of an object tree for
 * local visibility. The registrations at the end tie the fields and methods to their script names.
 */
#include "ScriptApi/Networking/NetworkProximityChecker.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine::Networking
{
namespace
{
using ConnectionList = System::Collections::Generic::List<Ref<NetworkConnection>>;

// False for a null reference and also for an object that has been destroyed while a Ref still
// points at it, so a null test alone isn't enough for engine objects here.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// The connection of a player's object, added once however many colliders it has.
void AddPlayerOf(const Ref<NuvroEngine::GameObject>& go, ConnectionList* observers)
{
    if (!Present(go.Get()))
        return;
    Ref<NetworkIdentity> identity = go->GetComponent<NetworkIdentity>();
    if (!Present(identity.Get()))
        return;
    Ref<NetworkConnection> conn = identity->connectionToClient();
    // Contains searches the whole list, including what the caller had already put in it. A player
    // with two colliders gives two hits, and the second one stops here.
    if (conn.Get() != nullptr && !observers->Contains(conn))
        observers->Add(conn);
}

// Only logs, and only when the filter lets errors through. Callers carry on afterwards.
void ReportMissingIdentity()
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("NetworkProximityChecker needs a NetworkIdentity on its object");
}
} // namespace

// Sets just the two defaults that aren't zero. The other fields start at zero, which means
// Physics3D, not hidden, and a last rebuild at time 0.
void NetworkProximityChecker::ctor()
{
    m_Range = 10;
    m_RebuildInterval = 1.0f;
}

void NetworkProximityChecker::Update()
{
    if (!NetworkServer::active())
        return;
    const float now = NuvroEngine::Time::time();
    // The comparison is strict about the interval: with 1 second, a pass 0.5 s after the last
    // rebuild returns here and one 1.1 s after it goes on. Since the last time starts at 0, the
    // first rebuild waits until game time has passed the interval.
    if (now - m_LastRebuildTime <= m_RebuildInterval)
        return;
    Ref<NetworkIdentity> identity = GetComponent<NetworkIdentity>();
    if (!Present(identity.Get()))
        ReportMissingIdentity();
    else
        identity->RebuildObservers(false);
    // Stamped even when the identity is missing, so the error comes once per interval and not on
    // every frame. Using the current time means a long frame isn't followed by extra rebuilds to
    // catch up.
    m_LastRebuildTime = now;
}

bool NetworkProximityChecker::OnCheckObserver(Ref<NetworkConnection> newObserver)
{
    // Applies to the owner's connection too; the owner gets in only through OnRebuildObservers.
    if (m_HideFromAll)
        return false;
    Ref<NuvroEngine::GameObject> player;
    if (Ref<NetworkConnection::PlayerControllerList> controllers = newObserver->playerControllers(); controllers.Get() != nullptr)
        for (const Ref<NetworkPlayerController>& controller : *controllers.Get())
            if (controller.Get() != nullptr && Present(controller->gameObject.Get()))
            {
                // The first controller with a live object stands for the whole connection; any
                // later players on it aren't measured.
                player = controller->gameObject;
                break;
            }
    if (player.Get() == nullptr)
        return false;
    // Measured between the two transform positions in all three dimensions, whichever query method
    // is set. At range 10, a distance of 9.99 passes and exactly 10 doesn't.
    return (player->transform()->position() - transform()->position()).magnitude() < static_cast<float>(m_Range);
}

// Returning true makes the list the answer, even if it is empty; false leaves the choice to the
// default rule. The entries are added to what the caller passes in, and the list is never cleared
// here.
bool NetworkProximityChecker::OnRebuildObservers(Ref<ConnectionList> observers, bool initialize)
{
    (void)initialize;
    if (m_HideFromAll)
    {
        Ref<NetworkIdentity> identity = GetComponent<NetworkIdentity>();
        // Without an identity or an owner nothing is added, and the true below then means that
        // nobody observes the object. The owner is added with no duplicate check, so the list
        // shouldn't hold it already.
        if (!Present(identity.Get()))
            ReportMissingIdentity();
        else if (Ref<NetworkConnection> conn = identity->connectionToClient(); conn.Get() != nullptr)
            observers->Add(conn);
        return true;
    }
    const Vector3 position = transform()->position();
    switch (m_ProximityMethod)
    {
    case ProximityMethod::Physics3D:
    {
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider>>> hits = NuvroEngine::Physics::OverlapSphere(position, static_cast<float>(m_Range));
        if (hits.Get() != nullptr)
            for (const Ref<NuvroEngine::Collider>& hit : *hits.Get())
                if (Present(hit.Get()))
                    AddPlayerOf(hit->gameObject(), observers.Get());
        return true;
    }
    case ProximityMethod::Physics2D:
    {
        // Only x and y reach the query, so an object far away along z still counts as near.
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider2D>>> hits =
            NuvroEngine::Physics2D::OverlapCircleAll(Vector2{position.x, position.y}, static_cast<float>(m_Range));
        if (hits.Get() != nullptr)
            for (const Ref<NuvroEngine::Collider2D>& hit : *hits.Get())
                if (Present(hit.Get()))
                    AddPlayerOf(hit->gameObject(), observers.Get());
        return true;
    }
    // Reached when the field holds a number that names no method, such as 2. The list is left
    // untouched.
    default: return false;
    }
}

void NetworkProximityChecker::OnSetLocalVisibility(bool visible)
{
    SetRenderersVisible(gameObject(), visible);
}

void NetworkProximityChecker::SetRenderersVisible(Ref<NuvroEngine::GameObject> go, bool visible)
{
    if (!Present(go.Get()))
        return;
    if (Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> renderers = go->GetComponents<NuvroEngine::Renderer>(); renderers.Get() != nullptr)
        for (const Ref<NuvroEngine::Renderer>& renderer : *renderers.Get())
            renderer->set_enabled(visible);
    // GetComponents covers only this object's own renderers, so descendants are reached by
    // recursion, including those below a child that has no renderer.
    Ref<NuvroEngine::Transform> own = go->transform();
    const int32_t children = own->childCount();
    for (int32_t i = 0; i < children; ++i)
        SetRenderersVisible(own->GetChild(i)->gameObject(), visible);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The strings are the names scripts know these values by, so they must stay in step with the
// script side when the C++ names change.
NUVRO_SCRIPT_STRUCT(NetworkProximityChecker::ProximityMethod, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkProximityChecker/ProximityMethod")
{
    c.EnumValue("Physics3D", NetworkProximityChecker::ProximityMethod::Physics3D);
    c.EnumValue("Physics2D", NetworkProximityChecker::ProximityMethod::Physics2D);
}

NUVRO_SCRIPT_CLASS(NetworkProximityChecker, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkProximityChecker")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("range", &NetworkProximityChecker::m_Range, kept);
    c.Field("rebuildInterval", &NetworkProximityChecker::m_RebuildInterval, kept);
    c.Field("proximityMethod", &NetworkProximityChecker::m_ProximityMethod, kept);
    c.Field("hideFromAll", &NetworkProximityChecker::m_HideFromAll, kept);
    // Kept out of serialization because it is a game time that means something only in the current
    // run.
    c.Field("lastRebuildTime", &NetworkProximityChecker::m_LastRebuildTime, kept | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &NetworkProximityChecker::ctor);
    c.Method("Update", &NetworkProximityChecker::Update);
    c.Method("SetRenderersVisible", &NetworkProximityChecker::SetRenderersVisible);
}
