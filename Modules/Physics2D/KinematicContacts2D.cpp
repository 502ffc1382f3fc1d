/*
 * Keeps Box2D contacts for kinematic bodies touching static or other kinematic bodies, pairs for
 * which the world's own contact manager makes no contact. Each update first searches the broad
 * phase for new overlaps, then walks the held list, dropping pairs that no longer qualify and
 * refreshing those with an awake body. Contacts are created and destroyed through one allocator
 * member, and begin and end events go through the store's listener. Held entries point straight at
 * fixtures, so a fixture's entries must be removed before it is destroyed.
 */
#include "Modules/Physics2D/Public/KinematicContacts2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

namespace
{
bool IsKinematic(const b2Body& body)
{
    return body.GetType() == b2_kinematicBody;
}

bool IsAwakeAndMoving(const b2Body& body)
{
    // Velocity is not checked: an awake kinematic body standing still also counts.
    return body.GetType() != b2_staticBody && body.IsAwake();
}

// A pair the side channel looks after: a kinematic body and no dynamic one.
bool IsSideChannelPair(const b2Body& a, const b2Body& b)
{
    // Kinematic-static and kinematic-kinematic pass; static-static fails, as do two fixtures of
    // one body.
    return &a != &b && a.GetType() != b2_dynamicBody && b.GetType() != b2_dynamicBody && (IsKinematic(a) || IsKinematic(b));
}

// Collects the broad-phase proxies overlapping one fixture child's box.
class KinematicPairQuery2D
{
public:
    KinematicPairQuery2D(const b2BroadPhase& broadPhase, dynamic_array<const b2FixtureProxy*>& found) : m_BroadPhase(broadPhase), m_Found(found) {}
    bool QueryCallback(int32 proxyId)
    {
        m_Found.push_back(static_cast<const b2FixtureProxy*>(m_BroadPhase.GetUserData(proxyId)));
        // Returning true keeps the tree query going, so the list receives every overlap.
        return true;
    }

private:
    const b2BroadPhase& m_BroadPhase;
    dynamic_array<const b2FixtureProxy*>& m_Found;
};
} // namespace

KinematicContacts2D::KinematicContacts2D(b2World& world, PhysicsContacts2D& store) : m_World(world), m_Store(store), m_Contacts(kMemPhysics2D) {}

KinematicContacts2D::~KinematicContacts2D()
{
    // Unlike Drop, this teardown sends no EndContact for pairs still touching.
    for (HeldContact& held : m_Contacts)
        DestroyContactOutsideWorld(*held.contact, m_Allocator);
    m_Contacts.clear();
}

// Matches either order, because two awake kinematic bodies find each other once from each side and
// must share one contact.
bool KinematicContacts2D::Holds(const b2Fixture* a, int32_t childA, const b2Fixture* b, int32_t childB) const
{
    for (const HeldContact& held : m_Contacts)
        if ((held.fixtureA == a && held.childA == childA && held.fixtureB == b && held.childB == childB) ||
            (held.fixtureA == b && held.childA == childB && held.fixtureB == a && held.childB == childA))
            return true;
    return false;
}

bool KinematicContacts2D::StillWanted(const HeldContact& held) const
{
    b2Body& bodyA = *held.fixtureA->GetBody();
    b2Body& bodyB = *held.fixtureB->GetBody();
    return IsSideChannelPair(bodyA, bodyB) && b2TestOverlap(held.fixtureA->GetAABB(held.childA), held.fixtureB->GetAABB(held.childB)) &&
           m_Store.ShouldCollide(*held.fixtureA, *held.fixtureB);
}

void KinematicContacts2D::FindNewPairs()
{
    if (!m_HadKinematicBody)
        return;
    const b2BroadPhase& broadPhase = m_World.GetContactManager().m_broadPhase;
    dynamic_array<const b2FixtureProxy*> found(kMemTempAlloc);
    for (b2Body* body = m_World.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (!IsKinematic(*body) || !body->IsAwake() || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                // The list is reused, so hits from the previous child must go first.
                found.clear();
                KinematicPairQuery2D query(broadPhase, found);
                broadPhase.Query(&query, fixture->GetAABB(child));
                for (const b2FixtureProxy* proxy : found)
                {
                    b2Fixture* other = proxy->fixture;
                    if (!IsSideChannelPair(*body, *other->GetBody()) || Holds(fixture, child, other, proxy->childIndex))
                        continue;
                    // The broad phase stores enlarged boxes, so a hit may be only a near miss.
                    // Testing the fixtures' own boxes applies the same condition as StillWanted,
                    // which would otherwise drop the new pair straight away.
                    if (!b2TestOverlap(fixture->GetAABB(child), other->GetAABB(proxy->childIndex)) || !m_Store.ShouldCollide(*fixture, *other))
                        continue;
                    if (b2Contact* contact = CreateContactOutsideWorld(*fixture, child, *other, proxy->childIndex, m_Allocator))
                        m_Contacts.push_back({fixture, child, other, proxy->childIndex, contact});
                }
            }
    }
}

void KinematicContacts2D::Update()
{
    if (m_World.IsLocked())
        return;
    // Runs before the loop so that new pairs get their first contact update in this same call.
    FindNewPairs();
    for (size_t i = 0; i < m_Contacts.size();)
    {
        HeldContact& held = m_Contacts[i];
        if (!StillWanted(held))
        {
            Drop(i);
            // Drop has put another entry at i, so the index stays and the held reference must not
            // be used again.
            continue;
        }
        // As the step's collide phase: a pair whose bodies all rest is left alone.
        if (IsAwakeAndMoving(*held.fixtureA->GetBody()) || IsAwakeAndMoving(*held.fixtureB->GetBody()))
        {
            // Read before the contact update and reapplied after it, so that a persistent disable
            // outlasts the update.
            const bool disabled = m_Store.HasPersistentDisable(*held.contact);
            UpdateContactOutsideStep(*held.contact, &m_Store.GetListener());
            if (disabled)
                held.contact->SetEnabled(false);
        }
        ++i;
    }
}

// Removes by moving the last entry into the gap, so order is not kept: dropping index 1 of 4 puts
// entry 3 at index 1 and leaves 3. The contact pointer is copied first because its slot is
// overwritten. EndContact comes before destruction, as the listener receives the contact itself.
void KinematicContacts2D::Drop(size_t index)
{
    b2Contact* contact = m_Contacts[index].contact;
    m_Contacts[index] = m_Contacts.back();
    m_Contacts.pop_back();
    if (contact->IsTouching())
        m_Store.GetListener().EndContact(contact);
    DestroyContactOutsideWorld(*contact, m_Allocator);
}

// Must be called while the fixture is still alive, since Drop may hand its contact to the
// listener.
void KinematicContacts2D::SayGoodbye(b2Fixture* fixture)
{
    for (size_t i = 0; i < m_Contacts.size();)
    {
        if (m_Contacts[i].fixtureA == fixture || m_Contacts[i].fixtureB == fixture)
            Drop(i);
        else
            ++i;
    }
}
