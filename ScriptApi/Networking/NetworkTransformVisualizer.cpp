/*
 * Shows the state last received by a NetworkTransform as a movable copy of a prefab and as debug
 * lines. OnStartClient has to come first: it finds the transform, makes the shared line material
 * and creates the copy, and without those the later callbacks return early. FixedUpdate then puts
 * the received position, rotation and velocity on the copy, while OnRenderObject draws from the
 * same received values. Both stand aside where this side has authority over the object, and
 * OnStartLocalPlayer removes the copy for a local player with that authority or on the server.
 */
#include "ScriptApi/Networking/NetworkTransformVisualizer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Graphics.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkTransform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine::Networking
{
// One material serves all visualizers. It is made by the first one that finds none and is not
// released when a visualizer is destroyed.
Ref<NuvroEngine::Material> NetworkTransformVisualizer::s_LineMaterial;

namespace
{
// Presence is decided by the engine's conversion to bool, not by comparing the pointer. References
// that were never set or were reset to null are passed in as well.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void Line(Vector3 from, Vector3 to, NuvroEngine::Color color)
{
    NuvroEngine::GL::Begin(NuvroEngine::GL::LINES);
    // The color comes before the vertices because immediate mode gives each vertex the color
    // current at that moment.
    NuvroEngine::GL::Color(color);
    NuvroEngine::GL::Vertex3(from.x, from.y, from.z);
    NuvroEngine::GL::Vertex3(to.x, to.y, to.z);
    NuvroEngine::GL::End();
}
} // namespace

Ref<NuvroEngine::Material> NetworkTransformVisualizer::lineMaterial()
{
    return s_LineMaterial;
}

void NetworkTransformVisualizer::OnStartClient()
{
    // Without a prefab the transform is not looked up either, so FixedUpdate and OnRenderObject
    // find nothing present and do nothing.
    if (!Present(m_VisualizerPrefab.Get()))
        return;
    m_NetworkTransform = GetComponent<NetworkTransform>();
    CreateLineMaterial();
    m_Visualizer = CastTo<NuvroEngine::GameObject>(
        NuvroEngine::Object::Instantiate(m_VisualizerPrefab.Get(), transform()->position(), Quaternion::identity()).Get());
}

// True where this side itself decides the object's movement, so that there is no received state
// worth showing.
bool NetworkTransformVisualizer::AuthorityOverOwnedObject()
{
    return hasAuthority() && Present(m_NetworkTransform.Get()) && m_NetworkTransform->localPlayerAuthority();
}

void NetworkTransformVisualizer::OnStartLocalPlayer()
{
    if (!Present(m_Visualizer.Get()))
        return;
    if ((Present(m_NetworkTransform.Get()) && m_NetworkTransform->localPlayerAuthority()) || isServer())
    {
        NuvroEngine::Object::Destroy(m_Visualizer.Get());
        // Clearing the reference makes the other callbacks, OnDestroy included, treat the copy as
        // gone.
        m_Visualizer = nullptr;
    }
}

void NetworkTransformVisualizer::OnDestroy()
{
    if (Present(m_Visualizer.Get()))
        NuvroEngine::Object::Destroy(m_Visualizer.Get());
}

// Callers must have checked m_NetworkTransform, which is used here unchecked. Without a body the
// result is the identity; if both kinds were present, the 2D angle about z would win.
Quaternion NetworkTransformVisualizer::ReceivedRotation()
{
    Quaternion rotation = Quaternion::identity();
    if (Present(m_NetworkTransform->rigidbody3D().Get()))
        rotation = m_NetworkTransform->targetSyncRotation3D();
    if (Present(m_NetworkTransform->rigidbody2D().Get()))
        rotation = Quaternion::Euler(0.0f, 0.0f, m_NetworkTransform->targetSyncRotation2D());
    return rotation;
}

void NetworkTransformVisualizer::FixedUpdate()
{
    if (!Present(m_Visualizer.Get()) || !Present(m_NetworkTransform.Get()))
        return;
    if (!NetworkServer::active() && !NetworkClient::active())
        return;
    if (!isServer() && !isClient())
        return;
    if (AuthorityOverOwnedObject())
        return;
    m_Visualizer->transform()->set_position(m_NetworkTransform->targetSyncPosition());
    // The velocity is passed on only if the watched object and the copy both have a body of the
    // same kind; a prefab without one just gets its position and rotation.
    if (Present(m_NetworkTransform->rigidbody3D().Get()))
        if (Ref<NuvroEngine::Rigidbody> body = m_Visualizer->GetComponent<NuvroEngine::Rigidbody>(); Present(body.Get()))
            body->set_velocity(m_NetworkTransform->targetSyncVelocity());
    if (Present(m_NetworkTransform->rigidbody2D().Get()))
        if (Ref<NuvroEngine::Rigidbody2D> body = m_Visualizer->GetComponent<NuvroEngine::Rigidbody2D>(); Present(body.Get()))
        {
            const Vector3 velocity = m_NetworkTransform->targetSyncVelocity();
            body->set_velocity(Vector2{velocity.x, velocity.y});
        }
    m_Visualizer->transform()->set_rotation(ReceivedRotation());
}

void NetworkTransformVisualizer::OnRenderObject()
{
    if (!Present(m_Visualizer.Get()) || !Present(m_NetworkTransform.Get()) || AuthorityOverOwnedObject())
        return;
    // A sync time of 0 means that no update has arrived, so the target position is not yet a
    // received one.
    if (m_NetworkTransform->lastClientSyncTime() == 0.0f || !Present(s_LineMaterial.Get()))
        return;
    // The pass must be active before the first GL::Begin, as the lines are drawn with whatever
    // pass was set last.
    s_LineMaterial->SetPass(0);
    const Vector3 position = transform()->position();
    Line(position, m_NetworkTransform->targetSyncPosition(), NuvroEngine::Color::white());
    const Quaternion rotation = ReceivedRotation();
    // An identity rotation, which is also the answer for an object without a body, has no facing
    // to compare, so the white line stays alone.
    if (Quaternion::op_Equality(rotation, Quaternion::identity()))
        return;
    Line(position, position + transform()->right(), NuvroEngine::Color::yellow());
    // The received facing is the x axis turned by the rotation: 90 degrees about z turn (1, 0, 0)
    // into (0, 1, 0), one unit up from the object.
    Line(position, position + Quaternion::op_Multiply(rotation, Vector3::right()), NuvroEngine::Color::green());
}

void NetworkTransformVisualizer::CreateLineMaterial()
{
    if (Present(s_LineMaterial.Get()))
        return;
    Ref<NuvroEngine::Shader> shader = NuvroEngine::Shader::Find(System::String::New(kLineShader));
    // A failed search leaves the material null, so the next visualizer to start searches and warns
    // again. OnStartClient still creates its copy; only the lines are missing.
    if (!Present(shader.Get()))
    {
        NuvroEngine::Debug::LogWarning(System::String::New(std::string("NetworkTransformVisualizer: no shader ") + kLineShader + " for its lines"));
        return;
    }
    s_LineMaterial = ScriptRuntime::New<NuvroEngine::Material>(shader.Get());
    s_LineMaterial->set_hideFlags(kLineMaterialHideFlags);
    s_LineMaterial->SetInt(System::String::New(kLineShaderProperty), 0);
}

void NetworkTransformVisualizer::ResetForTests()
{
    s_LineMaterial = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkTransformVisualizer, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransformVisualizer")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    constexpr uint32_t shared = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic;
    c.Field("m_VisualizerPrefab", &NetworkTransformVisualizer::m_VisualizerPrefab, kept);
    // The found transform and the copy are set anew by OnStartClient, so they are marked as not
    // serialized, unlike the prefab.
    c.Field("m_NetworkTransform", &NetworkTransformVisualizer::m_NetworkTransform, kept | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Visualizer", &NetworkTransformVisualizer::m_Visualizer, kept | ScriptRuntime::kFieldNotSerialized);
    c.StaticField("s_LineMaterial", &NetworkTransformVisualizer::s_LineMaterial, shared);
    c.Method("OnDestroy", &NetworkTransformVisualizer::OnDestroy);
    c.Method("FixedUpdate", &NetworkTransformVisualizer::FixedUpdate);
    c.Method("OnRenderObject", &NetworkTransformVisualizer::OnRenderObject);
    c.Method("get_visualizerPrefab", &NetworkTransformVisualizer::visualizerPrefab);
    c.Method("set_visualizerPrefab", &NetworkTransformVisualizer::set_visualizerPrefab);
}
