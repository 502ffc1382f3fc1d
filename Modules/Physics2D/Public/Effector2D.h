#pragma once
// Effector2D: the abstract base of the 2D effectors. An effector acts through the colliders
// of its GameObject that are marked as used by an effector: it keeps a record of every
// contact they have (also while it is disabled), decides with its collider mask which other
// colliders may touch them, and while it holds contacts its scene calls it after every
// simulation step. What a contact's begin and each step do is the subclasses' business.
//
// Stored form, after the Behaviour part: m_UseColliderMask (bool), align, m_ColliderMask
// ("BitField", version 2, holding m_Bits).

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;
struct PhysicsScene2DData;

// One contact of a collider that uses an effector, from that collider's side.
struct EffectorContact2D
{
    b2Body* ownBody = nullptr;
    Collider2D* ownCollider = nullptr;
    b2Fixture* ownFixture = nullptr;
    uint32_t ownChildIndex = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    uint32_t otherChildIndex = 0;
    b2Contact* contact = nullptr;
    bool ownSideIsA = false;
};

// Marsaglia's xorshift128 from a fixed seed: every effector that holds one starts the same
// sequence when it is made. Draws lie in [0, 1], 1 included.
class EffectorRandom
{
public:
    float Draw();

private:
    uint32_t m_X = 0;
    uint32_t m_Y = 1;
    uint32_t m_Z = 1812433254u;
    uint32_t m_W = 1900727103u;
};

class Effector2D : public Behaviour
{
public:
    typedef Behaviour Super;
    static constexpr int kColliderMaskVersion = 2;

    Effector2D(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_SceneNode(this) {}
    ~Effector2D() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // A contact of one of its colliders begins while the effector is enabled.
    virtual void OnContactBegin(EffectorContact2D& contact) = 0;
    // After each simulation step while the contact list is not empty.
    virtual void ApplyEffect(float stepTime) = 0;
    virtual bool TracksContacts() const = 0;
    virtual bool RefusesCollider(const Collider2D& other) const
    {
        (void)other;
        return false;
    }
    virtual bool IsDesignedForTrigger() const = 0;
    virtual bool IsDesignedForCollision() const = 0;
    // Filters its colliders' contacts again and wakes the bodies involved.
    virtual void RefreshContacts();

    // The contact listener's calls, for both colliders of the contact.
    static void NotifyContactBegin(b2Contact& contact);
    static void NotifyContactEnd(b2Contact& contact);
    // The contact filter's test for colliders used by an effector with its mask on.
    static bool AcceptsCollider(const Collider2D& collider, const Collider2D& other);
    static bool AcceptsContact(const Collider2D& a, const Collider2D& b);
    // Whether the collider is used by an attached effector whose collider mask is on.
    static bool DecidesContactsOf(const Collider2D& collider);

    // Orders the contact list by (other body, other fixture), and finds the last record of
    // the run of records that share the given record's other body.
    void SortContactsByOtherBody();
    size_t FindGroupEnd(size_t first) const;

    const dynamic_array<EffectorContact2D>& GetContacts() const { return m_Contacts; }
    PhysicsScene2DData* GetScene() const { return m_Scene; }
    ListNode<Effector2D>& GetSceneNode() { return m_SceneNode; }

    bool m_UseColliderMask = true;
    uint32_t m_ColliderMask = 0xFFFFFFFFu;

private:
    static void AddContact(Collider2D* collider, b2Contact& contact, bool sideA);
    // Drops the record of the contact; false when the list holds none.
    bool RemoveContact(const b2Contact& contact);

    dynamic_array<EffectorContact2D> m_Contacts{kMemPhysics2D};
    ListNode<Effector2D> m_SceneNode;
    PhysicsScene2DData* m_Scene = nullptr;
};

// The collider's attached effector, when it is an Effector2D; null otherwise.
Effector2D* AttachedEffector2D(const Collider2D& collider);
