/*
 * Judges each new contact on a collider that uses an effector, and moves bodies along surfaces.
 * The platform compares the contact normal with its own up direction once, when the contact
 * begins, and leaves the verdict on the contact as a persistent disable or as zeroed friction and
 * bounce. The surface overrides friction and bounce at the same moment, then changes body
 * velocities in ApplyEffect from the live contact records. CheckConsistency brings the settings
 * into the ranges this arithmetic relies on.
 */
#include "Modules/Physics2D/Public/CollisionEffectors2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord PlatformEffector2D::s_Type;
TypeRecord SurfaceEffector2D::s_Type;

namespace
{
constexpr float kCollisionEffectorLimit = 1000000.0f;
constexpr float kCollisionEffectorEpsilon = 1.1920929e-7f;

// Clamps with NaN left as it is.
float ClampSurfaceValue(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// An arc in degrees: negative or unusable is 0, at most the limit.
float CorrectedArc(float arc, float limit)
{
    // The negated comparison catches NaN, which fails >=, and isfinite catches infinity. With a
    // limit of 360, an arc of 400 becomes 360 and -3 becomes 0.
    if (!(arc >= 0) || !std::isfinite(arc))
        return 0;
    return std::min(arc, limit);
}

// The contact's normal pointing from the effector's collider to the other one.
b2Vec2 NormalFromEffector(b2Contact& contact, bool ownSideIsA, b2WorldManifold& manifold)
{
    // The library's normal runs from fixture A to fixture B. The contact must have manifold
    // points, because with none the library leaves the normal unset.
    contact.GetWorldManifold(&manifold);
    return ownSideIsA ? manifold.normal : -manifold.normal;
}
} // namespace

// ---------------------------------------------------------------------------------------
// PlatformEffector2D

template<typename Fields>
void PlatformEffector2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_RotationalOffset", m_RotationalOffset);
    fields.Basic("m_UseOneWay", m_UseOneWay);
    fields.Basic("m_UseOneWayGrouping", m_UseOneWayGrouping);
    fields.Align();
    fields.Basic("m_SurfaceArc", m_SurfaceArc);
    fields.Basic("m_UseSideFriction", m_UseSideFriction);
    fields.Basic("m_UseSideBounce", m_UseSideBounce);
    fields.Align();
    fields.Basic("m_SideArc", m_SideArc);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PlatformEffector2D)

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamping alone would let NaN through, hence the isfinite test. Values are cut, not wrapped:
    // 400 becomes 359.9999, not 40.
    m_RotationalOffset = std::isfinite(m_RotationalOffset) ? ClampSurfaceValue(m_RotationalOffset, -359.9999f, 359.9999f) : 0.0f;
    m_SurfaceArc = CorrectedArc(m_SurfaceArc, 360.0f);
    m_SideArc = CorrectedArc(m_SideArc, 180.0f);
}

void PlatformEffector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_RotationalOffset = 0;
    m_UseOneWay = true;
    m_UseOneWayGrouping = false;
    m_SurfaceArc = 180.0f;
    m_UseSideFriction = false;
    m_UseSideBounce = false;
    m_SideArc = 1.0f;
}

// A plain SetEnabled(false) lasts for one step, because the library enables a contact again when
// it updates it. The persistent mark outlasts that, and OnContactBegin reads it back.
void PlatformEffector2D::DisableContact(b2Contact& contact)
{
    if (PhysicsScene2DData* scene = GetScene(); scene != nullptr && scene->contacts != nullptr)
        scene->contacts->SetPersistentDisable(contact, true);
    else
        contact.SetEnabled(false);
}

void PlatformEffector2D::OnContactBegin(EffectorContact2D& record)
{
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    b2Contact& contact = *record.contact;
    if (contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor())
        return;
    PhysicsScene2DData* scene = GetScene();
    PhysicsContacts2D* contacts = scene != nullptr ? scene->contacts.get() : nullptr;
    if (m_UseOneWayGrouping && contacts != nullptr && record.otherBody != nullptr)
    {
        // A body passing one collider of this platform passes its others too.
        for (b2ContactEdge* edge = record.otherBody->GetContactList(); edge != nullptr; edge = edge->next)
        {
            // Looks for a contact of the same body that this platform has already let through.
            // Contacts without the mark are passed over, so a first touch is judged by its own
            // normal.
            b2Contact& other = *edge->contact;
            if (&other == &contact || !contacts->HasPersistentDisable(other))
                continue;
            bool ours = false;
            for (b2Fixture* fixture : {other.GetFixtureA(), other.GetFixtureB()})
            {
                const Collider2D* collider = reinterpret_cast<const Collider2D*>(FixtureUserPointer(*fixture));
                ours = ours || (collider != nullptr && collider->IsUsedByEffector() && AttachedEffector2D(*collider) == this);
            }
            if (ours)
            {
                DisableContact(contact);
                break;
            }
        }
    }
    if (contacts != nullptr && contacts->HasPersistentDisable(contact))
        return;
    // Zero needs its own case: the cosine test below would compare with cos(0) = 1 and still hold
    // a body whose normal lies exactly along up.
    if (m_UseOneWay && m_SurfaceArc < kCollisionEffectorEpsilon)
    {
        DisableContact(contact);
        return;
    }
    GameObject* gameObject = record.ownCollider != nullptr ? record.ownCollider->GetGameObject() : nullptr;
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const float offset = m_RotationalOffset * kPhysics2DDegreesToRadians;
    // A positive offset turns local up counter-clockwise, 90 degrees giving about (-1, 0). The
    // object's rotation and scale come on top, so a y scale of -1 makes the underside solid.
    const Vector3f up3 = transform->TransformVector(Vector3f(std::sin(-offset), std::cos(offset), 0));
    b2Vec2 up(up3.x, up3.y);
    const float length = up.Length();
    if (length < kCollisionEffectorEpsilon)
        return;
    up *= 1.0f / length;
    b2WorldManifold manifold;
    const b2Vec2 normal = NormalFromEffector(contact, record.ownSideIsA, manifold);
    if (m_UseOneWay)
    {
        // Both vectors have unit length, so d is the cosine of the angle between them. For an arc
        // of 180 the limit is cos(90°) = 0: a body on top has d = 1 and is held, one underneath
        // has d = -1 and passes. The 1e-6 slack keeps a normal on the arc's edge solid despite
        // rounding.
        const float arc = std::cos(m_SurfaceArc * 0.5f * kPhysics2DDegreesToRadians);
        const float d = b2Dot(up, normal);
        if (d < arc && std::fabs(d - arc) > 1e-6f)
        {
            DisableContact(contact);
            return;
        }
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    // With up at (0, 1), along is simply normal.x. A side arc of 1 degree gives a limit of
    // cos(0.5°) = 0.99996, so a normal must be almost horizontal, to the left or right, to count
    // as a side.
    const float side = std::cos(m_SideArc * 0.5f * kPhysics2DDegreesToRadians);
    const float along = up.y * normal.x - up.x * normal.y;
    if (along < -side || along > side)
    {
        if (!m_UseSideFriction)
            contact.SetFriction(0);
        if (!m_UseSideBounce)
            contact.SetRestitution(0);
    }
    else
    {
        contact.ResetFriction();
        contact.ResetRestitution();
    }
}

void PlatformEffector2D::RefreshContacts()
{
    GameObject* gameObject = GetGameObject();
    PhysicsScene2DData* scene = GetScene();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The library does not allow contacts to be destroyed during a step, so a locked world goes
    // straight to the base class. Friction and restitution overrides live on the contact and go
    // with it.
    if (scene != nullptr && scene->GetWorld() != nullptr && !scene->GetWorld()->IsLocked())
    {
        // Destroying a touching contact ends it first, which takes its record away: the
        // contacts are gathered before any goes.
        dynamic_array<b2Contact*> gathered(kMemTempAlloc);
        for (const EffectorContact2D& record : GetContacts())
        {
            if (record.otherBody != nullptr && record.otherBody->GetType() != b2_staticBody)
                record.otherBody->SetAwake(true);
            // Destroying the same contact twice would touch freed memory, so duplicates are left
            // out.
            if (record.contact != nullptr && std::find(gathered.begin(), gathered.end(), record.contact) == gathered.end())
                gathered.push_back(record.contact);
        }
        b2ContactManager& manager = const_cast<b2ContactManager&>(scene->GetWorld()->GetContactManager());
        for (b2Contact* contact : gathered)
            manager.Destroy(contact);
    }
    Super::RefreshContacts();
}

// ---------------------------------------------------------------------------------------
// SurfaceEffector2D

template<typename Fields>
void SurfaceEffector2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_Speed", m_Speed);
    fields.Basic("m_SpeedVariation", m_SpeedVariation);
    fields.Basic("m_ForceScale", m_ForceScale);
    fields.Basic("m_UseContactForce", m_UseContactForce);
    fields.Basic("m_UseFriction", m_UseFriction);
    fields.Basic("m_UseBounce", m_UseBounce);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(SurfaceEffector2D)

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = ClampSurfaceValue(m_Speed, -kCollisionEffectorLimit, kCollisionEffectorLimit);
    m_SpeedVariation = ClampSurfaceValue(m_SpeedVariation, -kCollisionEffectorLimit, kCollisionEffectorLimit);
    m_ForceScale = ClampSurfaceValue(m_ForceScale, 0, 1);
}

void SurfaceEffector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Speed = 1.0f;
    m_SpeedVariation = 0;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = true;
    m_UseBounce = true;
}

void SurfaceEffector2D::OnContactBegin(EffectorContact2D& record)
{
    // The library keeps an override until it is set again or reset, so it need not be repeated in
    // each step.
    if (!m_UseFriction)
        record.contact->SetFriction(0);
    if (!m_UseBounce)
        record.contact->SetRestitution(0);
}

void SurfaceEffector2D::ApplyEffect(float)
{
    for (const EffectorContact2D& record : GetContacts())
    {
        // Drawn before the skips, so a record uses up one number whether or not it moves a body.
        const float draw = m_Random.Draw();
        // A contact without manifold points (a trigger's) has no normal to move along.
        if (record.contact == nullptr || record.contact->GetManifold()->pointCount == 0)
            continue;
        b2WorldManifold manifold;
        const b2Vec2 normal = NormalFromEffector(*record.contact, record.ownSideIsA, manifold);
        b2Body* body = record.otherBody;
        if (body == nullptr || body->GetType() != b2_dynamicBody)
            continue;
        body->SetAwake(true);
        // The normal turned clockwise by a right angle: (0, 1) on top gives (1, 0), and (0, -1)
        // underneath gives (-1, 0).
        const b2Vec2 tangent(normal.y, -normal.x);
        const float speed = m_Speed + m_SpeedVariation * draw;
        // Closes the share m_ForceScale of the gap to the target speed per call, whatever the step
        // length. With speed 1 and scale 0.1 a resting body reaches 0.1, then 0.19, then 0.271.
        const b2Vec2 impulse = (body->GetMass() * m_ForceScale * (speed - b2Dot(body->GetLinearVelocity(), tangent))) * tangent;
        // A push at the centre of mass has no lever arm and leaves the spin alone; one at the
        // contact point can add rotation.
        const b2Vec2 point = m_UseContactForce ? manifold.points[0] : body->GetWorldCenter();
        const float inverseMass = body->GetMass() > 0 ? 1.0f / body->GetMass() : 0.0f;
        // GetInertia is measured about the body's origin, so the offset term is taken off to get
        // the value about the centre of mass. Fixed rotation gives 0 and therefore no spin.
        const float inertia = body->GetInertia() - body->GetMass() * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
        const float inverseInertia = inertia > 0 ? 1.0f / inertia : 0.0f;
        body->SetLinearVelocity(body->GetLinearVelocity() + inverseMass * impulse);
        body->SetAngularVelocity(body->GetAngularVelocity() + inverseInertia * b2Cross(point - body->GetWorldCenter(), impulse));
    }
}
