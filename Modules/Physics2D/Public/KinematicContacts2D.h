#pragma once
// KinematicContacts2D: the contacts of pairs without a dynamic body. The library's pair
// search refuses every such pair before the contact filter is asked, so a kinematic body
// would never meet a trigger or a static collider, nor another kinematic body with full
// kinematic contacts. After each step this side channel finds the overlapping pairs with a
// kinematic body and no dynamic one that the scene's filter accepts, keeps a contact of
// its own for each, and updates them as the step updates the library's, so the contact
// store hears their begin and end like any other. It is the world's destruction observer:
// a fixture about to go ends and drops its contacts first.

#include <cstdint>

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_world_callbacks.h>

#include "Runtime/Utilities/dynamic_array.h"

class b2Contact;
class b2Fixture;
class b2World;
class PhysicsContacts2D;

class KinematicContacts2D : public b2DestructionListener
{
public:
    KinematicContacts2D(b2World& world, PhysicsContacts2D& store);
    // Drops every contact without telling the store: the world and its records go too.
    ~KinematicContacts2D() override;
    KinematicContacts2D(const KinematicContacts2D&) = delete;
    KinematicContacts2D& operator=(const KinematicContacts2D&) = delete;

    // Finds the new pairs, updates the pairs held and ends those no longer wanted.
    void Update();
    // A body of the world was made kinematic or became so. Every pair of this channel has a
    // kinematic body, so until the first one the search for new pairs is skipped.
    void NoteKinematicBody() { m_HadKinematicBody = true; }
    size_t GetContactCount() const { return m_Contacts.size(); }

    void SayGoodbye(b2Joint* joint) override { (void)joint; }
    void SayGoodbye(b2Fixture* fixture) override;

private:
    struct HeldContact
    {
        b2Fixture* fixtureA;
        int32_t childA;
        b2Fixture* fixtureB;
        int32_t childB;
        b2Contact* contact;
    };
    bool Holds(const b2Fixture* a, int32_t childA, const b2Fixture* b, int32_t childB) const;
    bool StillWanted(const HeldContact& held) const;
    void FindNewPairs();
    // Ends the contact (when it touches) and destroys it; the last one takes its place.
    void Drop(size_t index);

    b2World& m_World;
    PhysicsContacts2D& m_Store;
    b2BlockAllocator m_Allocator;
    dynamic_array<HeldContact> m_Contacts;
    bool m_HadKinematicBody = false;
};
