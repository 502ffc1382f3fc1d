/*
 * Stores the particles of one system as parallel arrays, one per attribute, in which the first
 * m_Count slots are live and the rest is spare capacity. Optional groups carry two flags:
 * m_Allocated says that the storage exists, m_Presence that the group takes part.
 * ApplyArrayRequests switches groups on and off, Reserve grows whatever is allocated, and Resize
 * moves the live count. Removal copies the last particle into the gap, so indices are not stable.
 * The object is reference counted and must come from Create and go through Release.
 */
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Works for granularities that are not powers of two, but not for zero. With 4, a value of 5
// becomes 8 and 8 stays 8.
size_t RoundUpTo(size_t value, size_t granularity)
{
    return (value + granularity - 1) / granularity * granularity;
}

// The label has to be set while the arrays are still empty, so that their first allocation is
// already booked under it.
template<typename Array>
void LabelArrays(Array* arrays, int n)
{
    for (int i = 0; i < n; ++i)
        arrays[i].set_memory_label(kMemParticles);
}

template<typename Array>
void CopyElement(Array& array, size_t destination, size_t source)
{
    array[destination] = array[source];
}
}

// The count of one belongs to whoever called Create. Capacity starts at zero, so no particle can
// be stored before Reserve or Resize.
ParticleSystemParticles::ParticleSystemParticles()
    : m_ReferenceCount(1), m_Count(0), m_Capacity(0), m_Presence(0), m_Allocated(0), m_IntegerArrayCount(0), m_AccumulatorCount(0),
      m_AllocatedAccumulatorCount(0), m_TrailRingCapacity(kMinTrailRingCapacity)
{
    LabelArrays(position, 3);
    LabelArrays(velocity, 3);
    LabelArrays(animatedVelocity, 3);
    LabelArrays(inheritedVelocity, 3);
    LabelArrays(axisOfRotation, 3);
    LabelArrays(rotation, 3);
    LabelArrays(angularVelocity, 3);
    LabelArrays(startSize, 3);
    LabelArrays(size, 3);
    LabelArrays(noise[0], 3);
    LabelArrays(noise[1], 3);
    LabelArrays(&speedMultiplier, 1);
    LabelArrays(&color, 1);
    LabelArrays(&randomSeed, 1);
    LabelArrays(&lifetimePercentage, 1);
    LabelArrays(&inverseStartLifetime, 1);
    LabelArrays(integers, kMaxIntegerArrays);
    LabelArrays(subEmitterAccumulators, kMaxSubEmitterAccumulators);
    LabelArrays(&lightsBits, 1);
    LabelArrays(&scriptMarkedBits, 1);
    LabelArrays(&collisionEvents, 1);
    LabelArrays(&triggerInside, 1);
    LabelArrays(&triggerOutside, 1);
    LabelArrays(&triggerEnter, 1);
    LabelArrays(&triggerExit, 1);
    LabelArrays(&triggerInsideBits, 1);
    LabelArrays(&trailPoints, 1);
    LabelArrays(&trailHead, 1);
    LabelArrays(&trailStart, 1);
    LabelArrays(&trailCount, 1);
    LabelArrays(&ribbonParents, 1);
    LabelArrays(customData[0], 4);
    LabelArrays(customData[1], 4);
}

// The object is built in place in an aligned block, which is why Release runs the destructor by
// hand and frees the block itself; a plain delete would not match.
ParticleSystemParticles* ParticleSystemParticles::Create()
{
    void* block = NUVRO_MALLOC_ALIGNED(kMemParticles, sizeof(ParticleSystemParticles), alignof(ParticleSystemParticles));
    return new (block) ParticleSystemParticles();
}

// Seeds both bounds with particle 0, so an empty set has no valid answer. Only live particles
// count, not the padding behind them: x values 3, -1, 2 give the range -1 to 3.
void ParticleSystemParticles::GetPositionRange(float low[3], float high[3]) const
{
    DebugAssertMsg(m_Count > 0, "A position range needs at least one particle");
    for (int axis = 0; axis < 3; ++axis)
    {
        const float* values = position[axis].data();
        low[axis] = high[axis] = values[0];
        for (size_t i = 1; i < m_Count; ++i)
        {
            low[axis] = std::min(low[axis], values[i]);
            high[axis] = std::max(high[axis], values[i]);
        }
    }
}

bool ParticleSystemParticles::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 marks the last owner. The acquire
    // and release order makes the other owners' writes visible before the destructor runs. After a
    // true result the pointer must not be used again.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    this->~ParticleSystemParticles();
    FreeLabeled(this, kMemParticles);
    return true;
}

void ParticleSystemParticles::AddInheritedVelocity()
{
    if (Has(kInheritedVelocity))
        return;
    m_Presence |= kInheritedVelocity;
    m_Allocated |= kInheritedVelocity;
    for (ParticleFloatArray& a : inheritedVelocity)
        GrowArray(a, 0.0f);
}

void ParticleSystemParticles::AddAxisOfRotation()
{
    if (Has(kAxisOfRotation))
        return;
    m_Presence |= kAxisOfRotation;
    m_Allocated |= kAxisOfRotation;
    GrowArray(axisOfRotation[0], 0.0f);
    // The default axis is y, so the middle component alone starts at 1.
    GrowArray(axisOfRotation[1], 1.0f);
    GrowArray(axisOfRotation[2], 0.0f);
}

// Only x and y are added here, since the z angle exists for every particle.
void ParticleSystemParticles::Add3DRotation()
{
    if (Has(k3DRotation))
        return;
    m_Presence |= k3DRotation;
    m_Allocated |= k3DRotation;
    for (int axis = 0; axis < 2; ++axis)
    {
        // The arrays may be left over from an earlier time when the group was on, as
        // ApplyArrayRequests drops only the flag. Freeing them first makes every particle start
        // again from zero angles instead of stale ones.
        rotation[axis].clear_dealloc();
        GrowArray(rotation[axis], 0.0f);
        if (Allocated(kAngularVelocity))
        {
            angularVelocity[axis].clear_dealloc();
            GrowArray(angularVelocity[axis], 0.0f);
        }
    }
}

void ParticleSystemParticles::AddAngularVelocity()
{
    if (Has(kAngularVelocity))
        return;
    m_Presence |= kAngularVelocity;
    m_Allocated |= kAngularVelocity;
    GrowArray(angularVelocity[2], 0.0f);
    // Angular velocity has x and y only together with 3D rotation. Add3DRotation makes the
    // matching check, so whichever group arrives second allocates the pair and the order of the
    // two calls does not matter.
    if (Allocated(k3DRotation))
    {
        GrowArray(angularVelocity[0], 0.0f);
        GrowArray(angularVelocity[1], 0.0f);
    }
}

void ParticleSystemParticles::Add3DSize()
{
    if (Has(k3DSize))
        return;
    m_Presence |= k3DSize;
    m_Allocated |= k3DSize;
    for (int axis = 1; axis < 3; ++axis)
    {
        // The other axes start as copies of x, so a uniform particle of size 2 becomes (2, 2, 2)
        // and keeps its look. This also overwrites values left from an earlier time when the group
        // was on.
        startSize[axis].assign(startSize[0].begin(), startSize[0].end());
        if (Allocated(kCurrentSize))
            size[axis].assign(size[0].begin(), size[0].end());
    }
}

void ParticleSystemParticles::AddCurrentSize()
{
    if (Has(kCurrentSize))
        return;
    m_Presence |= kCurrentSize;
    m_Allocated |= kCurrentSize;
    // Current sizes start at zero and not at the start size, so they have to be computed before
    // anything reads them.
    GrowArray(size[0], 0.0f);
    if (Allocated(k3DSize))
    {
        GrowArray(size[1], 0.0f);
        GrowArray(size[2], 0.0f);
    }
}

void ParticleSystemParticles::AddNoise(int set)
{
    Assert(set == 0 || set == 1);
    Presence flag = set == 0 ? kNoise0 : kNoise1;
    if (Has(flag))
        return;
    m_Presence |= flag;
    m_Allocated |= flag;
    for (ParticleFloatArray& a : noise[set])
        GrowArray(a, 0.0f);
}

void ParticleSystemParticles::AddSpeedMultiplier()
{
    if (Has(kSpeedMultiplier))
        return;
    m_Presence |= kSpeedMultiplier;
    m_Allocated |= kSpeedMultiplier;
    // One is the neutral factor: a particle whose multiplier was never written keeps its speed.
    GrowArray(speedMultiplier, 1.0f);
}

// Unlike the other groups, switching this one off gives its storage back. Both flags have to go
// then, or Reserve would grow the freed array again. Switching it on starts with every particle
// outside.
void ParticleSystemParticles::EnableTriggerInsideBits(bool on)
{
    if (on == Has(kTriggerInsideBits))
        return;
    if (on)
    {
        m_Presence |= kTriggerInsideBits;
        m_Allocated |= kTriggerInsideBits;
        GrowBits(triggerInsideBits);
        std::fill(triggerInsideBits.begin(), triggerInsideBits.end(), 0u);
        return;
    }
    m_Presence &= ~kTriggerInsideBits;
    m_Allocated &= ~kTriggerInsideBits;
    triggerInsideBits.clear_dealloc();
}

void ParticleSystemParticles::AddLightsBits()
{
    if (Has(kLightsBits))
        return;
    m_Presence |= kLightsBits;
    m_Allocated |= kLightsBits;
    GrowBits(lightsBits);
}

void ParticleSystemParticles::AddScriptMarkedBits()
{
    if (Has(kScriptMarkedBits))
        return;
    m_Presence |= kScriptMarkedBits;
    m_Allocated |= kScriptMarkedBits;
    GrowBits(scriptMarkedBits);
}

// Gives each particle a ring of ringCapacity points, stored as one block per particle. The first
// call allocates, a different capacity re-lays the existing points, and the same capacity only
// sets the flags. Points recorded before the group was switched off are thus still there when it
// comes back.
void ParticleSystemParticles::AddTrailHistory(uint32_t ringCapacity)
{
    ringCapacity = std::max(ringCapacity, kMinTrailRingCapacity);
    if (!Allocated(kTrailHistory))
    {
        m_TrailRingCapacity = ringCapacity;
        trailPoints.resize_initialized(m_Capacity * ringCapacity, ParticleTrailPoint{0, 0, 0, 0}, true);
        // The head names the newest slot. Starting it at the last one makes the first append wrap
        // round to slot 0.
        trailHead.resize_initialized(m_Capacity, ringCapacity - 1, true);
        trailStart.resize_initialized(m_Capacity, 0u, true);
        trailCount.resize_initialized(m_Capacity, 0u, true);
    }
    else if (ringCapacity != m_TrailRingCapacity)
    {
        RelayTrailHistory(ringCapacity);
    }
    m_Presence |= kTrailHistory;
    m_Allocated |= kTrailHistory;
}

void ParticleSystemParticles::AddRibbonParents()
{
    if (Has(kRibbonParents))
        return;
    m_Presence |= kRibbonParents;
    m_Allocated |= kRibbonParents;
    GrowArray(ribbonParents, 0u);
}

void ParticleSystemParticles::AddCustomData(int stream)
{
    Assert(stream == 0 || stream == 1);
    Presence flag = stream == 0 ? kCustomData0 : kCustomData1;
    if (Has(flag))
        return;
    m_Presence |= flag;
    m_Allocated |= flag;
    for (ParticleFloatArray& a : customData[stream])
        GrowArray(a, 0.0f);
}

// The number of arrays only rises: with three in use, asking for two leaves three. Requests
// outside 0 to kMaxIntegerArrays are clamped.
void ParticleSystemParticles::AddIntegerArrays(int count)
{
    count = std::clamp(count, 0, kMaxIntegerArrays);
    for (int i = m_IntegerArrayCount; i < count; ++i)
        GrowArray(integers[i], 0);
    if (count > 0)
        m_Presence |= kIntegers;
    m_Allocated |= kIntegers;
    m_IntegerArrayCount = std::max(m_IntegerArrayCount, count);
}

// Lowering the count keeps the storage, so two counts are needed: the accumulators in use and the
// largest number ever allocated. Going from 3 to 1 and then to 2 finds array 1 still allocated and
// only has to zero it.
void ParticleSystemParticles::SetSubEmitterAccumulatorCount(int count)
{
    count = std::clamp(count, 0, kMaxSubEmitterAccumulators);
    for (int i = m_AccumulatorCount; i < count; ++i)
    {
        if (i < m_AllocatedAccumulatorCount)
            std::fill(subEmitterAccumulators[i].begin(), subEmitterAccumulators[i].end(), 0.0f);
        else
            GrowArray(subEmitterAccumulators[i], 0.0f);
    }
    m_AllocatedAccumulatorCount = std::max(m_AllocatedAccumulatorCount, count);
    m_AccumulatorCount = count;
    if (count > 0)
    {
        m_Presence |= kSubEmitterAccumulators;
        m_Allocated |= kSubEmitterAccumulators;
    }
    else
        m_Presence &= ~kSubEmitterAccumulators;
}

// Turns the settings of the enabled modules into arrays. Several modules can ask for 3D rotation
// or 3D size, so two local flags note whether anyone did this time, and the group is switched off
// at the end if nobody did. Trail history is switched off in the same way; the other groups
// handled here stay on once they have been asked for.
void ParticleSystemParticles::ApplyArrayRequests(const ParticleArrayRequests& r)
{
    bool rotation3D = false;
    bool size3D = false;
    auto ask3DRotation = [&] {
        rotation3D = true;
        Add3DRotation();
    };
    auto ask3DSize = [&] {
        size3D = true;
        Add3DSize();
    };
    if (r.axisOfRotation)
        AddAxisOfRotation();
    if (r.mainRotation3D)
        ask3DRotation();
    if (r.mainSize3D)
        ask3DSize();
    if (r.shapeOrientation)
        ask3DRotation();
    if (r.rotationModule)
    {
        if (r.rotationSeparateAxes)
            ask3DRotation();
        AddAngularVelocity();
    }
    if (r.rotationBySpeedModule)
    {
        if (r.rotationBySpeedSeparateAxes)
            ask3DRotation();
        AddAngularVelocity();
    }
    // Either size module needs current sizes, but 3D size is asked for only by a module that is
    // itself enabled; a separate-axes setting on a disabled module has no effect.
    if (r.sizeModule || r.sizeBySpeedModule)
    {
        AddCurrentSize();
        if ((r.sizeModule && r.sizeSeparateAxes) || (r.sizeBySpeedModule && r.sizeBySpeedSeparateAxes))
            ask3DSize();
    }
    if (r.inheritVelocity)
        AddInheritedVelocity();
    if (r.noiseSet0)
        AddNoise(0);
    if (r.noiseSet1)
        AddNoise(1);
    // Noise that changes the size needs the second noise set and a current size to apply it to,
    // even when no size module is on.
    if (r.noiseSizeAmount)
    {
        AddNoise(1);
        AddCurrentSize();
    }
    if (r.speedMultiplier)
        AddSpeedMultiplier();
    // Leaving the mode clears only the flag. The rings stay allocated and keep moving with their
    // particles in CopyParticle.
    if (r.trailParticleMode)
        AddTrailHistory(r.trailRingCapacity);
    else
        m_Presence &= ~kTrailHistory;
    if (r.lightsModule)
        AddLightsBits();
    for (int stream = 0; stream < 2; ++stream)
        if (r.customData[stream])
            AddCustomData(stream);
    if (r.splitSubEmitterRibbons)
        AddRibbonParents();
    // The forced requests must come before the flags are dropped below, as they count like those
    // of any module.
    if (r.forced3DSize)
        ask3DSize();
    if (r.forced3DRotation)
        ask3DRotation();
    // The arrays stay allocated; only the flag says whether they take part.
    if (!size3D)
        m_Presence &= ~k3DSize;
    if (!rotation3D)
        m_Presence &= ~k3DRotation;
}

// Grows the storage and leaves the live count alone; it never shrinks. The capacity is rounded up
// to kCapacityGranularity, so a request that fits in the rounded size costs nothing.
void ParticleSystemParticles::Reserve(size_t requested)
{
    size_t capacity = RoundUpTo(requested, kCapacityGranularity);
    if (capacity <= m_Capacity)
        return;
    // The new capacity must be set before the arrays grow: RelayTrailHistory at the end sizes its
    // rings by it.
    m_Capacity = capacity;
    for (int axis = 0; axis < 3; ++axis)
    {
        GrowArray(position[axis], 0.0f);
        GrowArray(velocity[axis], 0.0f);
        GrowArray(animatedVelocity[axis], 0.0f);
    }
    // The z angle and the x start size exist for every particle; the other axes belong to the
    // optional 3D groups below.
    GrowArray(rotation[2], 0.0f);
    GrowArray(startSize[0], 0.0f);
    GrowArray(color, 0u);
    GrowArray(randomSeed, 0u);
    GrowArray(lifetimePercentage, 0.0f);
    GrowArray(inverseStartLifetime, 0.0f);

    // Asks whether a group is allocated, not whether it takes part. A group that is switched off
    // still has to grow, or its arrays would be too short when the flag returns.
    auto growIf = [&](Presence group, ParticleFloatArray& a, float fill) {
        if (Allocated(group))
            GrowArray(a, fill);
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        growIf(kInheritedVelocity, inheritedVelocity[axis], 0.0f);
        growIf(kAxisOfRotation, axisOfRotation[axis], axis == 1 ? 1.0f : 0.0f);
        // The x and y angular velocities exist only if 3D rotation is allocated too, and the y and
        // z current sizes only with 3D size, so these need both checks.
        if (axis == 2 || Allocated(k3DRotation))
            growIf(kAngularVelocity, angularVelocity[axis], 0.0f);
        if (axis == 0 || Allocated(k3DSize))
            growIf(kCurrentSize, size[axis], 0.0f);
        growIf(kNoise0, noise[0][axis], 0.0f);
        growIf(kNoise1, noise[1][axis], 0.0f);
        if (axis < 2)
            growIf(k3DRotation, rotation[axis], 0.0f);
        if (axis > 0)
            growIf(k3DSize, startSize[axis], 0.0f);
    }
    growIf(kSpeedMultiplier, speedMultiplier, 1.0f);
    for (ParticleFloatArray& a : customData[0])
        growIf(kCustomData0, a, 0.0f);
    for (ParticleFloatArray& a : customData[1])
        growIf(kCustomData1, a, 0.0f);
    for (int i = 0; i < m_IntegerArrayCount; ++i)
        GrowArray(integers[i], 0);
    // Goes by the allocated count, since accumulators out of use may come back through
    // SetSubEmitterAccumulatorCount, which then only zeroes them.
    for (int i = 0; i < m_AllocatedAccumulatorCount; ++i)
        GrowArray(subEmitterAccumulators[i], 0.0f);
    if (Allocated(kLightsBits))
        GrowBits(lightsBits);
    if (Allocated(kTriggerInsideBits))
        GrowBits(triggerInsideBits);
    if (Allocated(kScriptMarkedBits))
        GrowBits(scriptMarkedBits);
    if (Allocated(kRibbonParents))
        GrowArray(ribbonParents, 0u);
    if (Allocated(kTrailHistory))
        RelayTrailHistory(m_TrailRingCapacity);
}

// Copies every ring into a new array for the current capacity and the given ring size, unrolled so
// that the oldest point lands in slot 0. With an old ring of 4, start 2, four points and a new
// ring of 3, one point is skipped and slots 3, 0, 1 move to 0, 1, 2; the head becomes (3 + 2) % 3
// = 2.
void ParticleSystemParticles::RelayTrailHistory(uint32_t ringCapacity)
{
    const uint32_t oldRing = m_TrailRingCapacity;
    // Has to be read before the resize below, because the loop may only visit rings that existed
    // before.
    const size_t oldSlots = trailHead.size();
    dynamic_array<ParticleTrailPoint, 16> relaid(kMemParticles);
    relaid.resize_initialized(m_Capacity * ringCapacity, ParticleTrailPoint{0, 0, 0, 0}, true);
    trailHead.resize_initialized(m_Capacity, ringCapacity - 1, true);
    trailStart.resize_initialized(m_Capacity, 0u, true);
    trailCount.resize_initialized(m_Capacity, 0u, true);
    for (size_t i = 0; i < oldSlots; ++i)
    {
        // A ring that shrinks keeps its newest points.
        const uint32_t count = std::min(trailCount[i], ringCapacity);
        const uint32_t skipped = trailCount[i] - count;
        for (uint32_t j = 0; j < count; ++j)
            relaid[i * ringCapacity + j] = trailPoints[i * oldRing + (trailStart[i] + skipped + j) % oldRing];
        trailStart[i] = 0;
        trailCount[i] = count;
        // Adding ringCapacity - 1 instead of subtracting 1 avoids unsigned wrap for an empty ring:
        // no points in a ring of 4 give (0 + 3) % 4 = 3, the empty state that AppendTrailPoint
        // expects.
        trailHead[i] = (count + ringCapacity - 1) % ringCapacity;
    }
    for (size_t i = oldSlots; i < m_Capacity; ++i)
        trailHead[i] = ringCapacity - 1;
    // The old points leave with the local array. The member ring size changes only now, after the
    // loop has read the old blocks.
    trailPoints.swap(relaid);
    m_TrailRingCapacity = ringCapacity;
}

// Empties the rings of the slots from first up to, but not including, end. The points themselves
// stay in memory; a count of zero is what hides them.
void ParticleSystemParticles::ClearTrail(size_t first, size_t end)
{
    if (!Allocated(kTrailHistory))
        return;
    for (size_t i = first; i < end; ++i)
    {
        trailHead[i] = m_TrailRingCapacity - 1;
        trailStart[i] = 0;
        trailCount[i] = 0;
    }
}

// Adds the newest point; the rings must have been allocated by AddTrailHistory. A full ring
// overwrites its oldest point: in a ring of 4 the fifth point goes to slot 0, the count stays 4
// and the start moves on to slot 1.
void ParticleSystemParticles::AppendTrailPoint(size_t particle, const ParticleTrailPoint& point)
{
    const uint32_t ring = m_TrailRingCapacity;
    trailHead[particle] = (trailHead[particle] + 1) % ring;
    GetTrailPoints(particle)[trailHead[particle]] = point;
    if (trailCount[particle] < ring)
        ++trailCount[particle];
    else
        trailStart[particle] = (trailStart[particle] + 1) % ring;
}

// Shrinking only lowers the count and leaves the old values in place. Growing therefore resets
// what would otherwise leak from a former particle of the slot: trail, trigger bit, custom data
// and accumulators. Position, velocity, colour, lifetime and the like are not reset, so the caller
// has to write them.
void ParticleSystemParticles::Resize(size_t count)
{
    if (count > m_Capacity)
        Reserve(count);
    if (count > m_Count)
    {
        ClearTrail(m_Count, count);
        if (Has(kTriggerInsideBits))
            for (size_t i = m_Count; i < count; ++i)
                SetBit(triggerInsideBits, i, false);
        // Tests for storage instead of the flags, so streams that were never allocated are
        // skipped.
        for (int stream = 0; stream < 2; ++stream)
            for (ParticleFloatArray& a : customData[stream])
                if (!a.empty())
                    std::fill(a.begin() + m_Count, a.begin() + count, 0.0f);
        // A new particle has carried nothing yet.
        for (int i = 0; i < m_AccumulatorCount; ++i)
            std::fill(subEmitterAccumulators[i].begin() + m_Count, subEmitterAccumulators[i].begin() + count, 0.0f);
    }
    m_Count = count;
}

// Particle 37 is bit 5 of word 1. The word is read, changed and written back without a lock, so
// two threads must not set bits of particles that share a word of 32.
void ParticleSystemParticles::SetBit(ParticleWordArray& bits, size_t index, bool value)
{
    uint32_t mask = 1u << (index & 31);
    if (value)
        bits[index >> 5] |= mask;
    else
        bits[index >> 5] &= ~mask;
}

// Copies the groups that take part, and for rotation and size only the axes in use. An attribute
// added to the class must be added here as well, or it would stay behind when KillParticle moves a
// particle.
void ParticleSystemParticles::CopyParticle(size_t d, size_t s)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        CopyElement(position[axis], d, s);
        CopyElement(velocity[axis], d, s);
        CopyElement(animatedVelocity[axis], d, s);
        if (Has(kAxisOfRotation))
            CopyElement(axisOfRotation[axis], d, s);
        if (Has(kInheritedVelocity))
            CopyElement(inheritedVelocity[axis], d, s);
        for (int set = 0; set < 2; ++set)
            if (Has(set == 0 ? kNoise0 : kNoise1))
                CopyElement(noise[set][axis], d, s);
        bool axisPresent = axis == 2 || Uses3DRotation();
        if (axisPresent)
            CopyElement(rotation[axis], d, s);
        if (axisPresent && Has(kAngularVelocity))
            CopyElement(angularVelocity[axis], d, s);
        bool sizeAxisPresent = axis == 0 || Uses3DSize();
        if (sizeAxisPresent)
            CopyElement(startSize[axis], d, s);
        if (sizeAxisPresent && Has(kCurrentSize))
            CopyElement(size[axis], d, s);
    }
    if (Has(kSpeedMultiplier))
        CopyElement(speedMultiplier, d, s);
    CopyElement(color, d, s);
    CopyElement(randomSeed, d, s);
    CopyElement(lifetimePercentage, d, s);
    CopyElement(inverseStartLifetime, d, s);
    for (int i = 0; i < m_IntegerArrayCount; ++i)
        CopyElement(integers[i], d, s);
    for (int i = 0; i < m_AccumulatorCount; ++i)
        CopyElement(subEmitterAccumulators[i], d, s);
    if (Has(kLightsBits))
        SetBit(lightsBits, d, GetBit(lightsBits, s));
    if (Has(kTriggerInsideBits))
        SetBit(triggerInsideBits, d, GetBit(triggerInsideBits, s));
    // Trails move with their particle even while the group is switched off, so that each ring
    // still belongs to the right particle when it returns.
    if (Allocated(kTrailHistory))
    {
        CopyElement(trailHead, d, s);
        CopyElement(trailStart, d, s);
        CopyElement(trailCount, d, s);
        // The whole ring is copied because start and head refer to slots in it. The two particles
        // must differ, since std::copy does not allow the target to begin inside the source range.
        std::copy(GetTrailPoints(s), GetTrailPoints(s) + m_TrailRingCapacity, GetTrailPoints(d));
    }
    if (Has(kRibbonParents))
        CopyElement(ribbonParents, d, s);
    for (int stream = 0; stream < 2; ++stream)
        if (Has(stream == 0 ? kCustomData0 : kCustomData1))
            for (ParticleFloatArray& a : customData[stream])
                CopyElement(a, d, s);
}

// Removes a particle by moving the last one into its slot: with a count of 5, killing 1 copies
// particle 4 to slot 1 and leaves 4. A loop going upwards must look at the same index again. Only
// the caller's count drops; m_Count stays until Resize is called.
void ParticleSystemParticles::KillParticle(size_t index, size_t& count, const DeathHandler* onDeath)
{
    Assert(index < count && count <= m_Count);
    // The handler runs before the slot is overwritten, so it still sees the dying particle's
    // values.
    if (onDeath != nullptr)
        onDeath->function(onDeath->context, *this, index);
    const size_t last = count - 1;
    if (index != last)
        CopyParticle(index, last);
    count = last;
}

// Fills one record per particle and puts defaults where a group is absent: zero inherited
// velocity, the z axis as rotation axis, and zero for unused angles and integers.
void ParticleSystemParticles::CopyOut(size_t first, size_t count, ScriptParticle* records) const
{
    Assert(first + count <= m_Count);
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = first + k;
        ScriptParticle& p = records[k];
        p.position = Vector3f(position[0][i], position[1][i], position[2][i]);
        p.velocity = Vector3f(velocity[0][i], velocity[1][i], velocity[2][i]);
        p.animatedVelocity = Vector3f(animatedVelocity[0][i], animatedVelocity[1][i], animatedVelocity[2][i]);
        p.inheritedVelocity = Has(kInheritedVelocity)
                                  ? Vector3f(inheritedVelocity[0][i], inheritedVelocity[1][i], inheritedVelocity[2][i])
                                  : Vector3f(0, 0, 0);
        p.axisOfRotation = Has(kAxisOfRotation) ? Vector3f(axisOfRotation[0][i], axisOfRotation[1][i], axisOfRotation[2][i])
                                                : Vector3f(0, 0, 1);
        const bool rotation3D = Uses3DRotation();
        p.rotation = Vector3f(rotation3D ? rotation[0][i] : 0.0f, rotation3D ? rotation[1][i] : 0.0f, rotation[2][i]);
        if (Has(kAngularVelocity))
            p.angularVelocity = Vector3f(rotation3D ? angularVelocity[0][i] : 0.0f, rotation3D ? angularVelocity[1][i] : 0.0f,
                                         angularVelocity[2][i]);
        const bool size3D = Uses3DSize();
        // Without 3D size, x stands for all three axes, since y and z may be unallocated or stale.
        p.startSize = size3D ? Vector3f(startSize[0][i], startSize[1][i], startSize[2][i])
                             : Vector3f(startSize[0][i], startSize[0][i], startSize[0][i]);
        p.color = color[i];
        p.randomSeed = randomSeed[i];
        // Only the inverse and the percentage are stored. An inverse of 0.2 gives a lifetime of 5,
        // and at 40 percent 5 * 0.6 = 3 remain. An infinite lifetime is stored as inverse 0 and
        // divides back to infinity.
        p.startLifetime = 1.0f / inverseStartLifetime[i];
        p.remainingLifetime = p.startLifetime * (1.0f - lifetimePercentage[i] * 0.01f);
        for (int n = 0; n < kMaxIntegerArrays; ++n)
            p.integers[n] = n < m_IntegerArrayCount ? integers[n][i] : 0;
        p.flags = (size3D ? ScriptParticle::kFlag3DSize : 0u) | (rotation3D ? ScriptParticle::kFlag3DRotation : 0u);
    }
}

// Writes records over live particles, so the set must already have been resized to hold them.
// Values for groups or axes that are not in use are dropped, and the current size is not touched.
void ParticleSystemParticles::CopyIn(const ScriptParticle* records, size_t count, size_t first)
{
    Assert(first + count <= m_Count);
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = first + k;
        const ScriptParticle& p = records[k];
        for (int axis = 0; axis < 3; ++axis)
        {
            position[axis][i] = p.position[axis];
            velocity[axis][i] = p.velocity[axis];
            animatedVelocity[axis][i] = p.animatedVelocity[axis];
            if (Has(kAxisOfRotation))
                axisOfRotation[axis][i] = p.axisOfRotation[axis];
            if (Has(kInheritedVelocity))
                inheritedVelocity[axis][i] = p.inheritedVelocity[axis];
            const bool rotationAxis = axis == 2 || Uses3DRotation();
            if (rotationAxis)
                rotation[axis][i] = p.rotation[axis];
            if (rotationAxis && Has(kAngularVelocity))
                angularVelocity[axis][i] = p.angularVelocity[axis];
            if (axis == 0 || Uses3DSize())
                startSize[axis][i] = p.startSize[axis];
        }
        color[i] = p.color;
        randomSeed[i] = p.randomSeed;
        const float start = p.startLifetime;
        float percentage;
        // The order of the cases matters. No time left means dead whatever the start lifetime is;
        // after that a zero or infinite start is caught before the division, where infinity over
        // infinity would give NaN. Otherwise a start of 5 with 3 remaining gives 2 / 5 * 100 = 40
        // percent.
        if (p.remainingLifetime <= 0.0f)
            percentage = kParticleDeadPercentage;
        else if (start == 0.0f || std::isinf(start))
            percentage = 0.0f;
        else
            percentage = (start - p.remainingLifetime) / start * 100.0f;
        lifetimePercentage[i] = percentage;
        inverseStartLifetime[i] = 1.0f / start;
        for (int n = 0; n < m_IntegerArrayCount; ++n)
            integers[n][i] = p.integers[n];
        if (Has(kScriptMarkedBits))
            SetBit(scriptMarkedBits, i, false);
    }
}

// Code that works on four particles at a time also reads the slots behind the last one. With 5
// particles, slots 5 to 7 become copies of particle 4, so those lanes hold sensible values. The
// live count does not change, and the padding has to be renewed after the count or the last
// particle changes.
void ParticleSystemParticles::PadLastGroup()
{
    if (m_Count == 0)
        return;
    const size_t last = m_Count - 1;
    const size_t end = RoundUpTo(m_Count, 4);
    for (size_t i = m_Count; i < end; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            CopyElement(position[axis], i, last);
            CopyElement(velocity[axis], i, last);
            CopyElement(animatedVelocity[axis], i, last);
            if (axis == 0 || Uses3DSize())
                CopyElement(startSize[axis], i, last);
            if ((axis == 0 || Uses3DSize()) && Has(kCurrentSize))
                CopyElement(size[axis], i, last);
            if (axis == 2 || Uses3DRotation())
                CopyElement(rotation[axis], i, last);
        }
        CopyElement(lifetimePercentage, i, last);
    }
}
