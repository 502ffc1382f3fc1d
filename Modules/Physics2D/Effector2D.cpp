/*
 * Holds what effectors share: finding the effector attached to a collider, recording contacts, and
 * deciding by layer mask which colliders may touch. When a contact begins, each of its two sides
 * is offered to the effector on that side, which stores a record if it tracks contacts and is
 * called if it is enabled. The contact's end removes the record again, as records point at Box2D
 * objects that do not last. Sorting the records by other body lets the contacts of one body be
 * handled as a group.
 */
#include "Modules/Physics2D/Public/Effector2D.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord Effector2D::s_Type;

// An xorshift generator over four words of state, which must not all be zero, or it would yield
// zero for ever. The low 23 bits divided by their largest value, 8388607, give a result from 0 to
// 1 with both ends included.
float EffectorRandom::Draw()
{
    const uint32_t t = m_X ^ (m_X << 11);
    m_X = m_Y;
    m_Y = m_Z;
    m_Z = m_W;
    m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
    return float(m_W & 0x7FFFFFu) / 8388607.0f;
}

// The attached component is checked before the cast, so callers get null both for no effector and
// for a component of another type.
Effector2D* AttachedEffector2D(const Collider2D& collider)
{
    Nuvro::Component* effector = collider.GetAttachedEffector();
    return effector != nullptr && effector->Is<Effector2D>() ? static_cast<Effector2D*>(effector) : nullptr;
}

Effector2D::~Effector2D()
{
    m_SceneNode.RemoveFromList();
}

template<typename Fields>
void Effector2D::TransferFields(Fields& fields)
{
    fields.Basic("m_UseColliderMask", m_UseColliderMask);
    fields.Align();
    fields.Record("m_ColliderMask", "BitField", &m_ColliderMask, [&] {
        fields.Version(kColliderMaskVersion);
        fields.Basic("m_Bits", m_ColliderMask);
    });
}

NUVRO_DEFINE_FIELD_TRANSFERS(Effector2D)

void Effector2D::CleanupBeforeDestroy()
{
    // The scene's list links to this node directly, so it has to be taken out before the effector
    // goes away.
    m_SceneNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void Effector2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A change of the effector's values reaches the contacts that already exist.
    if (loadMode == 0 || (loadMode & (0x04 | 0x10)) != 0)
        RefreshContacts();
}

void Effector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_UseColliderMask = true;
    m_ColliderMask = 0xFFFFFFFFu;
}

void Effector2D::RegisterWithManager()
{
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    m_Scene = manager != nullptr && GetGameObject() != nullptr ? manager->GetPhysicsSceneOf(*GetGameObject()) : nullptr;
    if (TracksContacts() && m_Scene != nullptr)
    {
        // Taken out first so that registering again, perhaps in another scene, does not leave the
        // node in two lists.
        m_SceneNode.RemoveFromList();
        m_Scene->effectors.push_back(m_SceneNode);
    }
}

void Effector2D::UnregisterFromManager()
{
    // The contact list stays: contacts go on being recorded while the effector is
    // disabled, without the begin call.
    if (TracksContacts())
        m_SceneNode.RemoveFromList();
    m_Scene = nullptr;
}

// Has the fixtures of this GameObject's effector colliders refreshed, then wakes the bodies
// touching them. A disabled effector, or one without a usable collider, wakes nothing.
void Effector2D::RefreshContacts()
{
    if (!GetEnabled() || GetGameObject() == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    const GameObject& gameObject = *GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        if (component == nullptr || !component->Is<Collider2D>())
            continue;
        Collider2D* collider = static_cast<Collider2D*>(component);
        if (collider->IsUsedByEffector() && collider->GetEnabled() && !collider->GetFixtures().empty())
            colliders.push_back(collider);
    }
    if (colliders.empty())
        return;
    for (Collider2D* collider : colliders)
        collider->RefreshFixtures();
    // A sleeping body would not respond to the changed values until something else woke it. Static
    // bodies do not move and are passed over.
    for (const EffectorContact2D& record : m_Contacts)
        if (record.otherBody != nullptr && record.otherBody->GetType() != b2_staticBody)
            record.otherBody->SetAwake(true);
}

// Describes the contact as seen from one side. With sideA false, the own fixture and child index
// are those of B and the other ones those of A.
void Effector2D::AddContact(Collider2D* collider, b2Contact& contact, bool sideA)
{
    if (collider == nullptr || !collider->IsUsedByEffector())
        return;
    Effector2D* effector = AttachedEffector2D(*collider);
    if (effector == nullptr)
        return;
    EffectorContact2D record;
    b2Fixture* own = sideA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* other = sideA ? contact.GetFixtureB() : contact.GetFixtureA();
    record.ownBody = own->GetBody();
    record.ownCollider = collider;
    record.ownFixture = own;
    record.ownChildIndex = uint32_t(sideA ? contact.GetChildIndexA() : contact.GetChildIndexB());
    record.otherBody = other->GetBody();
    record.otherCollider = reinterpret_cast<Collider2D*>(FixtureUserPointer(*other));
    record.otherFixture = other;
    record.otherChildIndex = uint32_t(sideA ? contact.GetChildIndexB() : contact.GetChildIndexA());
    record.contact = &contact;
    record.ownSideIsA = sideA;
    // Recording does not depend on the effector being enabled, only the begin call does. An
    // effector enabled later therefore already knows its contacts.
    if (effector->TracksContacts())
        effector->m_Contacts.push_back(record);
    if (effector->GetEnabled())
        effector->OnContactBegin(record);
}

// Both sides are offered, so a contact between two effector colliders can be recorded by each
// effector.
void Effector2D::NotifyContactBegin(b2Contact& contact)
{
    AddContact(reinterpret_cast<Collider2D*>(FixtureUserPointer(*contact.GetFixtureA())), contact, true);
    AddContact(reinterpret_cast<Collider2D*>(FixtureUserPointer(*contact.GetFixtureB())), contact, false);
}

// The last record fills the gap, which avoids shifting the rest but changes their order. Code that
// relies on groups has to sort again afterwards.
bool Effector2D::RemoveContact(const b2Contact& contact)
{
    for (size_t i = 0; i < m_Contacts.size(); ++i)
        if (m_Contacts[i].contact == &contact)
        {
            m_Contacts[i] = m_Contacts.back();
            m_Contacts.pop_back();
            return true;
        }
    return false;
}

void Effector2D::NotifyContactEnd(b2Contact& contact)
{
    for (b2Fixture* fixture : {contact.GetFixtureA(), contact.GetFixtureB()})
    {
        const Collider2D* collider = reinterpret_cast<Collider2D*>(FixtureUserPointer(*fixture));
        Effector2D* attached = collider != nullptr ? AttachedEffector2D(*collider) : nullptr;
        if (attached == nullptr || attached->RemoveContact(contact))
            continue;
        // The contact began under another effector of the GameObject: the collider is
        // attached to the one added last, or to the first after a load or after its attached
        // one was removed. Left in that effector's list, the record would keep it acting on
        // the other body, and a later contact made in the freed contact's memory would be
        // taken for it.
        const GameObject* gameObject = collider->GetGameObject();
        for (size_t i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(i);
            if (component != nullptr && component != attached && component->Is<Effector2D>() &&
                static_cast<Effector2D*>(component)->RemoveContact(contact))
                break;
        }
    }
}

// Judges one direction only. A collider not meant for an effector accepts everything, while one
// that is marked but has none accepts nothing. With the mask switched off, RefusesCollider is not
// asked either.
bool Effector2D::AcceptsCollider(const Collider2D& collider, const Collider2D& other)
{
    if (!collider.IsUsedByEffector())
        return true;
    const Effector2D* effector = AttachedEffector2D(collider);
    if (effector == nullptr)
        return false;
    if (!effector->m_UseColliderMask)
        return true;
    if (effector->RefusesCollider(other))
        return false;
    const uint32_t layer = other.GetGameObject()->GetLayer();
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined. With
    // a mask of 5, layer 2 is accepted (bit value 4) and layer 1 is refused (bit value 2).
    return layer < 32 && (effector->m_ColliderMask & (1u << layer)) != 0;
}

// Both colliders must be enabled and each must accept the other, so one refusal is enough to
// prevent the contact.
bool Effector2D::AcceptsContact(const Collider2D& a, const Collider2D& b)
{
    return a.GetEnabled() && b.GetEnabled() && AcceptsCollider(a, b) && AcceptsCollider(b, a);
}

bool Effector2D::DecidesContactsOf(const Collider2D& collider)
{
    if (!collider.IsUsedByEffector())
        return false;
    const Effector2D* effector = AttachedEffector2D(collider);
    return effector != nullptr && effector->m_UseColliderMask;
}

// Brings the records of one body together, as FindGroupEnd requires, and within a body those of
// one fixture. std::less orders unrelated pointers reliably, which a plain comparison does not
// promise. The order follows addresses, so it can differ between runs.
void Effector2D::SortContactsByOtherBody()
{
    std::stable_sort(m_Contacts.begin(), m_Contacts.end(), [](const EffectorContact2D& a, const EffectorContact2D& b) {
        if (a.otherBody != b.otherBody)
            return std::less<const b2Body*>()(a.otherBody, b.otherBody);
        return std::less<const b2Fixture*>()(a.otherFixture, b.otherFixture);
    });
}

// Returns the index of the group's last record, not one past it. For bodies A, A, B and first = 0
// the result is 1, and the next group starts at 2. The index passed in must be valid and the
// records sorted.
size_t Effector2D::FindGroupEnd(size_t first) const
{
    size_t last = first;
    while (last + 1 < m_Contacts.size() && m_Contacts[last + 1].otherBody == m_Contacts[first].otherBody)
        ++last;
    return last;
}
