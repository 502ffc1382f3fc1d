#pragma once
// The animation binding of ParticleSystem: one table of every animatable module value
// ("VelocityModule.x.scalar", ...), sorted by the signed CRC-32 of the name and searched
// by bisection; the reads and writes of bound curves go through a key index built from
// the sorted table, which gives the same answers. Each entry names the module-binding
// object that reads and writes the value, and the value's index within that module (0 is
// always the module's switch). Writes complete the system's pending update first.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GenericAnimationBinding.h"

class ParticleSystem;
class IParticleSystemModulePropertyBindings;
struct ParticleSystemModuleSet;

struct ParticleSystemPropertyEntry
{
    int32_t key;
    const IParticleSystemModulePropertyBindings* module;
    const TypeRecord* valueType;
    int32_t index;
};

// One animatable value of a module: its name, whether it is a switch (bool), and how it
// is read and written. Most rows also describe their write as one of a few plain forms
// (a store, a clamp, a curve scalar set) with its limits and the member it writes, so
// that the binding can carry it out without a call through the row.
struct ParticleSystemPropertyRow
{
    const char* name;
    bool isSwitch;
    float (*get)(const ParticleSystem& system);
    void (*set)(ParticleSystem& system, float value);
    uint8_t form;
    float low;
    float high;
    // The member in a module set, null for rows written only through set.
    void* (*locate)(ParticleSystemModuleSet& modules);
};

// Where a row's value sits in a module set and in which plain form it is read and
// written; a row of no plain form (form 0) goes through its getter and setter.
struct ParticleSystemRowPlacement
{
    // Byte offsets from the start of the module set of the member the form writes (a
    // bool, float or curve) and of the bool or float a read returns.
    uint32_t offset;
    uint32_t readOffset;
    float low;
    float high;
    uint8_t form;
    uint8_t read;
};

class IParticleSystemModulePropertyBindings
{
public:
    virtual void RegisterProperties(std::vector<ParticleSystemPropertyEntry>& entries) const = 0;
    virtual float GetFloatValue(const ParticleSystem& system, int32_t index) const = 0;
    virtual void SetFloatValue(ParticleSystem& system, int32_t index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
};

// A module's bindings over a static table of rows, registered in row order. A switch
// reads 1 or 0 and is on for values outside [-0.001, 0.001]; unknown indices read 0 and
// write nothing. syncAll makes writes wait for every other pending particle job too.
class ParticleSystemModuleRowBindings : public IParticleSystemModulePropertyBindings
{
public:
    // Measures where each row's member sits, in a module set made for the purpose (every
    // system's set has the same layout).
    ParticleSystemModuleRowBindings(const ParticleSystemPropertyRow* rows, int32_t count, bool syncAll);
    void RegisterProperties(std::vector<ParticleSystemPropertyEntry>& entries) const override;
    float GetFloatValue(const ParticleSystem& system, int32_t index) const override;
    void SetFloatValue(ParticleSystem& system, int32_t index, float value) const override;
    int32_t GetRowCount() const { return m_Count; }
    // The row of an index below the row count.
    const ParticleSystemPropertyRow& GetRow(int32_t index) const { return m_Rows[index]; }
    const ParticleSystemRowPlacement& GetPlacement(int32_t index) const { return m_Placements[static_cast<size_t>(index)]; }
    bool SyncsAll() const { return m_SyncAll; }

protected:
    ~ParticleSystemModuleRowBindings() = default;

private:
    const ParticleSystemPropertyRow* m_Rows;
    int32_t m_Count;
    bool m_SyncAll;
    std::vector<ParticleSystemRowPlacement> m_Placements;
};

#define NUVRO_PARTICLE_MODULE_BINDINGS(Name)                  \
    class Name final : public ParticleSystemModuleRowBindings \
    {                                                         \
    public:                                                   \
        Name();                                               \
    }
NUVRO_PARTICLE_MODULE_BINDINGS(ClampVelocityModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(CollisionModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(ColorBySpeedModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(ColorModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(CustomDataModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(ExternalForcesModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(EmissionModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(ForceModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(InheritVelocityModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(InitialModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(LightsModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(NoiseModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(RotationBySpeedModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(RotationModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(ShapeModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(SizeBySpeedModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(SizeModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(TrailModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(TriggerModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(UVModulePropertyBindings);
NUVRO_PARTICLE_MODULE_BINDINGS(VelocityModulePropertyBindings);
#undef NUVRO_PARTICLE_MODULE_BINDINGS

class ParticleSystemPropertyBinding final : public KolvexAnimation::IGenericBinding
{
public:
    static constexpr int kBindingType = 27;

    ParticleSystemPropertyBinding();
    ~ParticleSystemPropertyBinding() = default;
    ParticleSystemPropertyBinding(const ParticleSystemPropertyBinding&) = delete;
    ParticleSystemPropertyBinding& operator=(const ParticleSystemPropertyBinding&) = delete;

    // Sorts the entries by key; false (with an error logged) when two share a key, since
    // one of the two properties could then never be reached.
    static bool SortEntries(std::vector<ParticleSystemPropertyEntry>& entries);
    // The entry of a key, or null: a binary search of the sorted entries.
    const ParticleSystemPropertyEntry* Find(int32_t key) const;
    // What serves a key: the module binding (null when no property has the key) and the
    // property's index within it.
    struct ResolvedProperty
    {
        const IParticleSystemModulePropertyBindings* module;
        int32_t index;
    };
    // The same answer as Find through the key index built with the table. The reads and
    // writes of bound curves, which come many times a frame with the same keys, go
    // through the index straight to the module's row, as the module binding would.
    ResolvedProperty FindIndexed(int32_t key) const;
    // False when the table could not be built.
    bool IsValid() const { return m_Valid; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    const std::vector<ParticleSystemPropertyEntry>& GetEntries() const { return m_Entries; }

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    // Writes the name's key into the record; true when a property has that key.
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    // The bound index receives the key.
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

private:
    ParticleSystem* Target(const KolvexAnimation::BoundCurveRecord& record) const;

    void BuildKeyIndex(const ParticleSystemModuleRowBindings* const* modules, size_t moduleCount);

    std::vector<ParticleSystemPropertyEntry> m_Entries;
    // What the reads and writes of bound curves need of a property, side by side: its
    // module binding, row and the row's placement.
    struct BoundProperty
    {
        const ParticleSystemModuleRowBindings* module;
        const ParticleSystemPropertyRow* row;
        ParticleSystemRowPlacement placement;
        int32_t index;
        bool syncAll;
    };
    // A two-choice (cuckoo) index over the keys: every key sits in one of the two slots
    // its two multiplicative hashes name, so a look-up reads both slots and keeps the one
    // holding the key, without a probe loop whose length varies from key to key. A slot
    // holds the key and its bound property; empty slots hold a key no property has, with
    // no property. At least twice the entries' count of slots. The index and the bound
    // properties never change after they are built, so readers on any thread share them.
    struct KeySlot
    {
        int32_t key;
        const BoundProperty* property;
    };
    // The bound property of a key, or null.
    const BoundProperty* FindProperty(int32_t key) const;
    bool TryBuildKeyIndex(uint32_t bits, uint32_t firstMultiplier, uint32_t secondMultiplier);
    std::vector<BoundProperty> m_BoundProperties;

    std::vector<KeySlot> m_KeyIndex;
    uint32_t m_KeyIndexShift = 32;
    uint32_t m_KeyMultipliers[2] = {0, 0};
    bool m_Valid = false;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// The signed key of a property name: the CRC-32 of its bytes.
int32_t ParticleSystemPropertyKey(const char* name);

// Creates the binding and registers it for ParticleSystem, only when the animation module
// is present; Unregister withdraws and destroys it.
void RegisterParticleSystemPropertyBinding();
void UnregisterParticleSystemPropertyBinding();
// The registered binding, or null.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding();
