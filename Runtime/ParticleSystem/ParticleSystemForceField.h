#pragma once
// ParticleSystemForceField: a behaviour whose game object acts on the particles of the
// systems that take external forces into account. Its parameters are shared with the
// update jobs that read them: a heap block with an atomic reference count. Writers make
// the block unique first, so a job that holds a reference keeps reading the values it
// started with.
//
// ParticleSystemForceFieldManager lists the active force fields; order is not kept.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemForceFieldParameters
{
public:
    // A new block, reference count 1, with the defaults.
    static ParticleSystemForceFieldParameters* Create(MemLabelId label);
    // The block itself when no one else holds it, else a private copy (count 1) after
    // releasing the caller's reference to the shared one.
    static ParticleSystemForceFieldParameters* MakeUnique(ParticleSystemForceFieldParameters* block);

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel); }
    // The holder that drops the count to zero frees the block.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    void ResetToDefaults();
    // Ranges, focus and randomness into their bounds; attraction curves into [0, 1], drag >= 0.
    void CheckConsistency();
    // The serialized fields, in stored order; reads rebuild the curves' optimized forms
    // and clamp nothing. The vector-field cache is not stored.
    template<typename Fields>
    void TransferFields(Fields& fields);

    MemLabelId label;
    int32_t m_Shape;
    float m_StartRange;
    float m_EndRange;
    float m_Length;
    float m_GravityFocus;
    Vector2f m_RotationRandomness;
    MinMaxCurve m_DirectionCurveX;
    MinMaxCurve m_DirectionCurveY;
    MinMaxCurve m_DirectionCurveZ;
    MinMaxCurve m_GravityCurve;
    MinMaxCurve m_RotationSpeedCurve;
    MinMaxCurve m_RotationAttractionCurve;
    MinMaxCurve m_DragCurve;
    bool m_MultiplyDragByParticleSize;
    bool m_MultiplyDragByParticleVelocity;
    PPtr<Object> m_VectorField; // a 3D texture
    MinMaxCurve m_VectorFieldSpeedCurve;
    MinMaxCurve m_VectorFieldAttractionCurve;
    // The vector field's texels as the external-forces module cached them.
    int32_t cachedVectorField;
    dynamic_array<Vector4f> vectorFieldTexels;
    int32_t vectorFieldWidth;
    int32_t vectorFieldHeight;
    int32_t vectorFieldDepth;

private:
    explicit ParticleSystemForceFieldParameters(MemLabelId label);
    ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& other);
    ~ParticleSystemForceFieldParameters() = default;

    std::atomic<int32_t> m_ReferenceCount;
};

// Listed by the manager while it is enabled on an active game object.
class ParticleSystemForceField : public Behaviour
{
public:
    typedef Behaviour Super;
    ParticleSystemForceField(MemLabelId label, int creationMode);
    ~ParticleSystemForceField() override;
    ParticleSystemForceField(const ParticleSystemForceField&) = delete;
    ParticleSystemForceField& operator=(const ParticleSystemForceField&) = delete;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    const ParticleSystemForceFieldParameters& GetParameters() const { return *m_Parameters; }
    // The block to write: made unique first.
    ParticleSystemForceFieldParameters& GetWritableParameters();
    // A reference for an update job; the job releases it when done.
    ParticleSystemForceFieldParameters* AcquireForJob() const;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // After the behaviour part: "m_Parameters" ("ParticleSystemForceFieldParameters").
    // Every pass that may write the block (reads, remapping) makes it unique first.
    NUVRO_DECLARE_FIELD_TRANSFERS;

private:
    ParticleSystemForceFieldParameters* m_Parameters;
};

void RegisterParticleSystemForceFieldClass();

class ParticleSystemForceFieldManager
{
public:
    ParticleSystemForceFieldManager();

    // Logs "ForceField already added to ParticleSystemForceFieldManager" for a field that
    // is listed already and leaves the list alone.
    void Add(ParticleSystemForceField* field);
    // The last field takes the removed one's place; an absent field is ignored.
    void Remove(ParticleSystemForceField* field);

    ParticleSystemForceField* const* GetFields() const { return m_Fields.data(); }
    size_t GetCount() const { return m_Fields.size(); }

private:
    dynamic_array<ParticleSystemForceField*> m_Fields;
};

// The manager of the running particle module; null before start-up and after shut-down.
ParticleSystemForceFieldManager* GetParticleSystemForceFieldManager();
void InitializeParticleSystemForceFieldManager();
void CleanupParticleSystemForceFieldManager();
