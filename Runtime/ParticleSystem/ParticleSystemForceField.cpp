/*
 * Implements a force field component, the reference-counted block that holds its settings, and the
 * list of fields that are currently active. The component owns one reference to its block and
 * update jobs take further ones. Each write path goes through GetWritableParameters, which swaps
 * in a private copy when someone else holds the block, so a job never sees values change under it.
 * Registration stores a raw pointer in the single manager, which exists between its Initialize and
 * Cleanup calls; outside that span registering and unregistering do nothing.
 */
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord ParticleSystemForceField::s_Type;

namespace
{
ParticleSystemForceFieldManager* s_ForceFieldManager = nullptr;

// Picks the curve's own routine for the pass at compile time. The type tree and checked read take
// the name, while the plain stream passes go by position alone. Field types not listed here, such
// as remapping, only have the curve create its blocks.
template<typename Fields>
void TransferForceCurve(Fields& fields, const char* name, MinMaxCurve& curve)
{
    auto& transfer = fields.GetTransfer();
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        curve.TransferTypeTree(transfer, name);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        curve.TransferWrite(transfer);
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        curve.TransferFastRead(transfer);
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        curve.TransferCheckedRead(transfer, name);
    else
        curve.CreateBlocksForState();
    // The optimized form is derived from the values just read, so it has to be rebuilt after them.
    if constexpr (Fields::kReading)
        curve.BuildOptimizedCurves();
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
}

// The curves allocate from kMemParticles whatever label is passed; only the texel array follows
// inLabel. The count of 1 is the creator's reference. Plain members have no initializers, so
// ResetToDefaults must set each one.
ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(MemLabelId inLabel)
    : label(inLabel), m_DirectionCurveX(kMemParticles), m_DirectionCurveY(kMemParticles), m_DirectionCurveZ(kMemParticles),
      m_GravityCurve(kMemParticles), m_RotationSpeedCurve(kMemParticles), m_RotationAttractionCurve(kMemParticles),
      m_DragCurve(kMemParticles), m_VectorFieldSpeedCurve(kMemParticles), m_VectorFieldAttractionCurve(kMemParticles),
      vectorFieldTexels(inLabel), m_ReferenceCount(1)
{
    ResetToDefaults();
}

// Written out because the atomic count cannot be copied, and because the copy starts at 1 for its
// new owner however many hold the source. A member added to the class must be added here too.
ParticleSystemForceFieldParameters::ParticleSystemForceFieldParameters(const ParticleSystemForceFieldParameters& o)
    : label(o.label), m_Shape(o.m_Shape), m_StartRange(o.m_StartRange), m_EndRange(o.m_EndRange), m_Length(o.m_Length),
      m_GravityFocus(o.m_GravityFocus), m_RotationRandomness(o.m_RotationRandomness), m_DirectionCurveX(o.m_DirectionCurveX),
      m_DirectionCurveY(o.m_DirectionCurveY), m_DirectionCurveZ(o.m_DirectionCurveZ), m_GravityCurve(o.m_GravityCurve),
      m_RotationSpeedCurve(o.m_RotationSpeedCurve), m_RotationAttractionCurve(o.m_RotationAttractionCurve),
      m_DragCurve(o.m_DragCurve), m_MultiplyDragByParticleSize(o.m_MultiplyDragByParticleSize),
      m_MultiplyDragByParticleVelocity(o.m_MultiplyDragByParticleVelocity), m_VectorField(o.m_VectorField),
      m_VectorFieldSpeedCurve(o.m_VectorFieldSpeedCurve), m_VectorFieldAttractionCurve(o.m_VectorFieldAttractionCurve),
      cachedVectorField(o.cachedVectorField), vectorFieldTexels(o.vectorFieldTexels, o.label), vectorFieldWidth(o.vectorFieldWidth),
      vectorFieldHeight(o.vectorFieldHeight), vectorFieldDepth(o.vectorFieldDepth), m_ReferenceCount(1)
{
}

ParticleSystemForceFieldParameters* ParticleSystemForceFieldParameters::Create(MemLabelId label)
{
    void* block = NUVRO_MALLOC_ALIGNED(label, sizeof(ParticleSystemForceFieldParameters), 8);
    return new (block) ParticleSystemForceFieldParameters(label);
}

// Consumes the caller's reference and returns one in exchange, so the caller must replace its
// pointer with the result. With a count of 2, the copy starts at 1 and the old block falls to 1.
ParticleSystemForceFieldParameters* ParticleSystemForceFieldParameters::MakeUnique(ParticleSystemForceFieldParameters* block)
{
    // The acquiring load pairs with the decrement in Release: once 1 is seen, the reads of a job
    // that let go are finished and writing in place cannot race with them.
    if (block->GetReferenceCount() == 1)
        return block;
    void* memory = NUVRO_MALLOC_ALIGNED(block->label, sizeof(ParticleSystemForceFieldParameters), 8);
    ParticleSystemForceFieldParameters* copy = new (memory) ParticleSystemForceFieldParameters(*block);
    // Released only after the copy is made, since the other holder may have let go meanwhile and
    // this call may then free the block.
    block->Release();
    return copy;
}

void ParticleSystemForceFieldParameters::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this call removed the last
    // reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Saved first, because the member may not be read once the destructor has run.
    const MemLabelId blockLabel = label;
    this->~ParticleSystemForceFieldParameters();
    FreeLabeled(this, blockLabel);
}

// Leaves the label and reference count alone, so it works on a live block, but the caller must be
// its only holder.
void ParticleSystemForceFieldParameters::ResetToDefaults()
{
    m_Shape = 0;
    m_StartRange = 0.0f;
    m_EndRange = 1.0f;
    m_Length = 1.0f;
    m_GravityFocus = 0.0f;
    m_RotationRandomness = Vector2f(0.0f, 0.0f);
    m_VectorField = PPtr<Object>();
    m_MultiplyDragByParticleSize = true;
    m_MultiplyDragByParticleVelocity = true;
    m_DirectionCurveX.Reset(kMMCScalar, 0.0f);
    m_DirectionCurveY.Reset(kMMCScalar, 0.0f);
    m_DirectionCurveZ.Reset(kMMCScalar, 0.0f);
    m_GravityCurve.Reset(kMMCScalar, 1.0f);
    m_RotationSpeedCurve.Reset(kMMCScalar, 0.0f);
    m_RotationAttractionCurve.Reset(kMMCScalar, 0.0f);
    m_DragCurve.Reset(kMMCScalar, 0.0f);
    m_VectorFieldSpeedCurve.Reset(kMMCScalar, 1.0f);
    m_VectorFieldAttractionCurve.Reset(kMMCScalar, 0.0f);
    // The cache is emptied together with the texture reference: no texels, and sizes that multiply
    // to 0.
    cachedVectorField = 0;
    vectorFieldTexels.clear_dealloc();
    vectorFieldWidth = vectorFieldHeight = vectorFieldDepth = 0;
}

void ParticleSystemForceFieldParameters::CheckConsistency()
{
    // The end is settled first because it bounds the start. From start 0.5 and end -1, the end
    // becomes 0 and then the start 0; the other order would leave the start at -1.
    if (m_EndRange < 0.0f)
        m_EndRange = 0.0f;
    m_StartRange = m_StartRange < 0.0f ? 0.0f : std::min(m_StartRange, m_EndRange);
    if (m_Length < 0.0f)
        m_Length = 0.0f;
    m_GravityFocus = Clamp01(m_GravityFocus);
    m_RotationRandomness.x = Clamp01(m_RotationRandomness.x);
    m_RotationRandomness.y = Clamp01(m_RotationRandomness.y);
    // Both ends of a two-constant curve are bounded, so 2 and -0.5 become 1 and 0.
    for (MinMaxCurve* attraction : {&m_RotationAttractionCurve, &m_VectorFieldAttractionCurve})
    {
        attraction->SetScalar(Clamp01(attraction->scalar));
        attraction->minScalar = Clamp01(attraction->minScalar);
    }
    // Drag has no upper bound: -3 becomes 0 while 50 stays.
    m_DragCurve.SetScalar(m_DragCurve.scalar <= 0.0f ? 0.0f : m_DragCurve.scalar);
    if (m_DragCurve.minScalar <= 0.0f)
        m_DragCurve.minScalar = 0.0f;
}

// The order of these calls is the stored layout, so moving one changes how existing streams are
// read. It differs from the declaration order: the two drag switches come last.
template<typename Fields>
void ParticleSystemForceFieldParameters::TransferFields(Fields& fields)
{
    fields.Basic("m_Shape", m_Shape);
    fields.Basic("m_StartRange", m_StartRange);
    fields.Basic("m_EndRange", m_EndRange);
    fields.Basic("m_Length", m_Length);
    fields.Basic("m_GravityFocus", m_GravityFocus);
    fields.Value("m_RotationRandomness", m_RotationRandomness);
    TransferForceCurve(fields, "m_DirectionCurveX", m_DirectionCurveX);
    TransferForceCurve(fields, "m_DirectionCurveY", m_DirectionCurveY);
    TransferForceCurve(fields, "m_DirectionCurveZ", m_DirectionCurveZ);
    TransferForceCurve(fields, "m_GravityCurve", m_GravityCurve);
    TransferForceCurve(fields, "m_RotationSpeedCurve", m_RotationSpeedCurve);
    TransferForceCurve(fields, "m_RotationAttractionCurve", m_RotationAttractionCurve);
    TransferForceCurve(fields, "m_DragCurve", m_DragCurve);
    // The member is a pointer to a plain Object, so the stored type name has to be given here.
    fields.Reference("m_VectorField", m_VectorField, "Texture3D");
    TransferForceCurve(fields, "m_VectorFieldSpeedCurve", m_VectorFieldSpeedCurve);
    TransferForceCurve(fields, "m_VectorFieldAttractionCurve", m_VectorFieldAttractionCurve);
    fields.Basic("m_MultiplyDragByParticleSize", m_MultiplyDragByParticleSize);
    fields.Basic("m_MultiplyDragByParticleVelocity", m_MultiplyDragByParticleVelocity);
    fields.Align();
}

// Create already returns a block with a count of 1, which becomes this component's reference.
ParticleSystemForceField::ParticleSystemForceField(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_Parameters(ParticleSystemForceFieldParameters::Create(label))
{
}

// The manager holds a raw pointer, so the field must leave the list before it dies. The block
// itself may live on until a job releases it.
ParticleSystemForceField::~ParticleSystemForceField()
{
    UnregisterFromManager();
    m_Parameters->Release();
}

template<typename Fields>
void ParticleSystemForceField::TransferFields(Fields& fields)
{
    // Type tree and write passes leave the values alone and can use a shared block. The others may
    // store into it, so the swap has to come before m_Parameters is used below.
    if constexpr (!std::is_same_v<Fields, TypeTreeFields> && !std::is_same_v<Fields, StreamWriteFields>)
        GetWritableParameters();
    fields.Record("m_Parameters", "ParticleSystemForceFieldParameters", m_Parameters, [&] { m_Parameters->TransferFields(fields); });
}

NUVRO_DEFINE_FIELD_TRANSFERS(ParticleSystemForceField)

template void ParticleSystemForceFieldParameters::TransferFields(TypeTreeFields&);
template void ParticleSystemForceFieldParameters::TransferFields(StreamWriteFields&);
template void ParticleSystemForceFieldParameters::TransferFields(StreamReadFields&);
template void ParticleSystemForceFieldParameters::TransferFields(CheckedReadFields&);

void RegisterParticleSystemForceFieldClass()
{
    RegisterObjectClass({&ParticleSystemForceField::s_Type, Behaviour::GetTypeStatic(), "ParticleSystemForceField", "", "ParticleSystem", 330,
                         sizeof(ParticleSystemForceField), &ProduceObjectOfType<ParticleSystemForceField>});
}

// Fetch the reference again for each round of writes: after a later AcquireForJob, an old one
// would still point into the block the job is reading.
ParticleSystemForceFieldParameters& ParticleSystemForceField::GetWritableParameters()
{
    m_Parameters = ParticleSystemForceFieldParameters::MakeUnique(m_Parameters);
    return *m_Parameters;
}

// The count is atomic but m_Parameters is a plain pointer, so this must not overlap with a call
// that may replace the block.
ParticleSystemForceFieldParameters* ParticleSystemForceField::AcquireForJob() const
{
    m_Parameters->AddReference();
    return m_Parameters;
}

void ParticleSystemForceField::ResetToDefaults()
{
    GetWritableParameters().ResetToDefaults();
}

// A shared block is copied here even if every value is already within bounds.
void ParticleSystemForceField::CheckConsistency()
{
    GetWritableParameters().CheckConsistency();
}

// A field that registers while there is no manager is skipped, and creating the manager later does
// not pick it up.
void ParticleSystemForceField::RegisterWithManager()
{
    if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManager())
        manager->Add(this);
}

void ParticleSystemForceField::UnregisterFromManager()
{
    if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManager())
        manager->Remove(this);
}

ParticleSystemForceFieldManager::ParticleSystemForceFieldManager() : m_Fields(kMemParticles)
{
}

// Duplicates must be kept out because Remove takes away one entry; a second would outlive the
// field.
void ParticleSystemForceFieldManager::Add(ParticleSystemForceField* field)
{
    if (std::find(m_Fields.begin(), m_Fields.end(), field) != m_Fields.end())
    {
        ErrorString("ForceField already added to ParticleSystemForceFieldManager");
        return;
    }
    m_Fields.push_back(field);
}

void ParticleSystemForceFieldManager::Remove(ParticleSystemForceField* field)
{
    ParticleSystemForceField** found = std::find(m_Fields.begin(), m_Fields.end(), field);
    if (found == m_Fields.end())
        return;
    *found = m_Fields.back();
    // Removing a from [a, b, c] leaves [c, b], so indices are not stable across a removal. For the
    // last entry the assignment changes nothing.
    m_Fields.pop_back();
}

ParticleSystemForceFieldManager* GetParticleSystemForceFieldManager()
{
    return s_ForceFieldManager;
}

void InitializeParticleSystemForceFieldManager()
{
    if (s_ForceFieldManager == nullptr)
        s_ForceFieldManager = new (NUVRO_MALLOC_ALIGNED(kMemParticles, sizeof(ParticleSystemForceFieldManager), 8))
            ParticleSystemForceFieldManager();
}

// Frees the list but not the fields in it. Clearing the pointer lets fields destroyed later
// unregister harmlessly and allows a new start-up.
void CleanupParticleSystemForceFieldManager()
{
    if (s_ForceFieldManager == nullptr)
        return;
    s_ForceFieldManager->~ParticleSystemForceFieldManager();
    FreeLabeled(s_ForceFieldManager, kMemParticles);
    s_ForceFieldManager = nullptr;
}
