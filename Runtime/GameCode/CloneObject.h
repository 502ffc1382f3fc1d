#pragma once
// Deep copies of engine objects. A game object or a component is cloned with its
// whole island: the game object that holds it, every game object below it in the
// transform hierarchy and all their components. Each clone's data are copied through
// the stream form, references into the island are redirected to the clones, and the
// clones are awakened as freshly loaded objects (load mode 4).

#include <cstdint>

#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Transform;
struct Vector3f;
struct Quaternionf;

struct CloneRemapPair
{
    int32_t source;
    int32_t clone;
};

// Maps the instance ID of an island object to its clone's; every other ID is kept.
// The table must be sorted by source ID.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const dynamic_array<CloneRemapPair>& table) : m_Table(table) {}
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const dynamic_array<CloneRemapPair>& m_Table;
};

// The clone of the source itself (the clone game object for a game object, the clone
// component for a component), named after it with "(Clone)" appended; null when the
// clone was destroyed while being awakened.
Object* CloneObject(Object& source);
// The same placed under parent; with worldPositionStays the clone keeps the source's
// world pose. A parent stored in an asset is refused with an error and the clone gets
// no parent.
Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays);
// A clone without a parent at the given world position and rotation.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Gives to's transform from's world position, rotation and scale; nothing happens
// unless both have a transform (their own or their game object's).
void CopyWorldPose(Object& from, Object& to);

// Classes hosting a script instance need it created for the source's script class
// before the clone's data are read. The script host installs this; it is called for
// every clone once the island is produced and registered (outside the registry lock),
// before any data are copied. Null: nothing.
typedef void (*CloneScriptInstanceHook)(Object& source, Object& clone);
void SetCloneScriptInstanceHook(CloneScriptInstanceHook hook);
