// World collision: the particles' sweeps of a step sent to the 3D or 2D physics world in
// blocks of four, a rotating window of them per update at the budgeted qualities, whose
// hits a voxel cache remembers for the particles outside the window.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/CollisionVoxelCache.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
Vector3f SweepVector(const ParticleFloatArray (&arrays)[3], size_t i)
{
    return Vector3f(arrays[0][i], arrays[1][i], arrays[2][i]);
}

// The velocity that carried the particle through this step: both velocity parts added, then scaled
// if the particles have a speed multiplier. Sweeps and cache lookups both use it, so they agree on
// where a particle came from.
Vector3f SweepVelocityOf(const ParticleSystemParticles& particles, size_t i)
{
    Vector3f v = SweepVector(particles.velocity, i) + SweepVector(particles.animatedVelocity, i);
    if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
        v = v * particles.speedMultiplier[i];
    return v;
}

float SweepSizeOf(const ParticleSystemParticles& particles, size_t i)
{
    const ParticleFloatArray (&sizes)[3] = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
    float size = sizes[0][i];
    // The widest axis stands for a particle sized per axis: (1, 3, 2) gives 3.
    if (particles.Uses3DSize())
        size = std::max(size, std::max(sizes[1][i], sizes[2][i]));
    return size;
}

// The two overloads bring the 3D and 2D records to one hit type, so everything after the service
// call is shared. The index still counts from the window's start here; FindWorldHits shifts it.
CollisionHit HitOf(const ParticleCollisionRecord& record)
{
    return {static_cast<uint32_t>(record.particleIndex), record.origin, record.direction, record.normal, record.point, record.colliderInstanceID,
            record.bodyInstanceID};
}

CollisionHit HitOf(const ParticleCollision2D& record)
{
    return {static_cast<uint32_t>(record.particleIndex), record.start, record.direction, record.normal, record.impact, record.colliderID,
            record.rigidbodyID};
}
} // namespace

// Picks the part of [first, end) to sweep and moves the caller's start and budget on for the next
// call. With range 0..16, start 10 and budget 9, the window is 10..16, the next start is 19, and
// the 3 left over become a budget of 4.
CollisionModule::WorldWindow CollisionModule::NextWorldWindow(int64_t& queryStart, int64_t& queryBudget, size_t first, size_t end,
                                                              bool cached)
{
    const int64_t first64 = static_cast<int64_t>(first), end64 = static_cast<int64_t>(end);
    // A start at or past the end wraps to first, and one below the range is raised to it.
    const int64_t start = queryStart < end64 ? std::max(queryStart, first64) : first64;
    const int64_t budget = std::max<int64_t>(queryBudget, 0);
    WorldWindow window;
    // Without a cache nothing could serve the particles left out, so the window is the whole range
    // and the budget does not limit it.
    window.start = cached ? static_cast<size_t>(start) : first;
    window.end = cached ? static_cast<size_t>(std::min(end64, start + budget)) : end;
    const int64_t swept = static_cast<int64_t>(window.end - window.start);
    // Advances by the whole budget, not by the number swept, so the start may pass end; the next
    // call on the same range then wraps.
    queryStart = start + budget;
    queryBudget = budget > swept ? (((budget - swept) + 3) & ~int64_t(3)) : 0;
    return window;
}

// Must run before UpdateWorld at the budgeted qualities: FindWorldHits only reads the pointer, and
// without a cache it sweeps the whole range. Calling it again keeps the existing cache and its
// entries.
void CollisionModule::PrepareWorld()
{
    if (type == kTypeWorld && quality >= kQualityMedium && voxelCache == nullptr)
        voxelCache = std::make_unique<CollisionVoxelCache>();
}

// Appends the swept hits of the window first, then the cached hits before and after it, so the
// hits are not in particle order.
void CollisionModule::FindWorldHits(const ParticleSystemParticles& particles, size_t first, size_t end, const HitContext& context,
                                    WorldQuery& query, dynamic_array<CollisionHit>& hits)
{
    CollisionVoxelCache* cache = quality >= kQualityMedium ? voxelCache.get() : nullptr;
    const WorldWindow window = NextWorldWindow(*query.queryStart, *query.queryBudget, first, end, cache != nullptr);
    const float dt = context.timeStep;
    if (window.end > window.start)
    {
        const size_t count = window.end - window.start;
        // Rounds up to whole groups: 5 particles need (5 + 3) / 4 = 2.
        const size_t groupCount = (count + 3) / 4;
        dynamic_array<ParticleCollisionGroup> groups(groupCount, kMemTempAlloc);
        const float radiusFactor = radiusScale * 0.5f;
        const float reach = 4.0f * voxelSize;
        for (size_t g = 0; g < groupCount; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                size_t i = window.start + g * 4 + static_cast<size_t>(lane);
                ParticleCollisionGroup& group = groups[g];
                // Indices count from the window's start: the services take the groups
                // as covering particles 0 .. count - 1 and leave out lanes at count.
                group.index[lane] = static_cast<int32_t>(i < window.end ? i - window.start : count);
                // A spare lane repeats its group's first particle, so no array is read past the
                // range. With 6 particles, lanes 2 and 3 of the second group read the fifth
                // particle and carry index 6, which is the count.
                if (i >= window.end)
                    i = window.start + g * 4;
                const Vector3f position = SweepVector(particles.position, i);
                const Vector3f step = SweepVelocityOf(particles, i) * dt;
                // The positions have already been moved by this step, so the sweep starts one step
                // back.
                Vector3f start = position - step;
                Vector3f stop = position;
                if (cache != nullptr)
                {
                    // With a cache the sweep is lengthened to four voxels, so it can find surfaces
                    // that other particles in the voxel will meet later. For a step of length 0.5
                    // and voxel size 1 the factor is 4 / 0.5 = 8. A particle at rest has no
                    // direction to lengthen; its sweep stays a point, which avoids a division by
                    // zero.
                    const float squared = Dot(step, step);
                    stop = squared > 1e-30f ? start + step * (reach / std::sqrt(squared)) : start;
                }
                if (!context.worldSpace)
                {
                    start = context.localToWorld.MultiplyPoint3(start);
                    stop = context.localToWorld.MultiplyPoint3(stop);
                }
                group.startX[lane] = start.x;
                group.startY[lane] = start.y;
                group.startZ[lane] = start.z;
                group.endX[lane] = stop.x;
                group.endY[lane] = stop.y;
                group.endZ[lane] = stop.z;
                group.radius[lane] = SweepSizeOf(particles, i) * radiusFactor;
            }

        // The caller's list may already hold hits, so only those from here on are shifted and
        // converted below.
        const size_t firstNew = hits.size();
        const float stepRecord[4] = {dt, 0.0f, 0.0f, 0.0f};
        if (query.raycast != nullptr)
        {
            // Dynamic colliders take part only at high quality, where no cache is used: a cached
            // entry keeps the point where the surface was found, even after a body has moved on.
            const ParticleCollisionParameters parameters{static_cast<int32_t>(collidesWith), maxCollisionShapes, colliderForce,
                                                         collidesWithDynamic && quality == kQualityHigh, multiplyColliderForceByParticleSize,
                                                         multiplyColliderForceByParticleSpeed, multiplyColliderForceByCollisionAngle};
            dynamic_array<ParticleCollisionRecord> records(kMemTempAlloc);
            query.raycast->CollideParticleBatch(query.sceneHandle3D, stepRecord, groups.data(), static_cast<int32_t>(count), parameters,
                                                records, *query.forces3D);
            for (const ParticleCollisionRecord& record : records)
                hits.push_back(HitOf(record));
        }
        else if (query.physics2D != nullptr)
        {
            static_assert(sizeof(ParticleSweepBatch2D) == sizeof(ParticleCollisionGroup));
            dynamic_array<ParticleSweepBatch2D> batches(groupCount, kMemTempAlloc);
            // The groups are copied byte for byte, so the two structs must agree in field order as
            // well as in size.
            std::memcpy(batches.data(), groups.data(), groupCount * sizeof(ParticleCollisionGroup));
            const ParticleCollisionSettings2D settings{static_cast<int32_t>(collidesWith), maxCollisionShapes, colliderForce,
                                                       collidesWithDynamic && quality == kQualityHigh, multiplyColliderForceByParticleSize,
                                                       multiplyColliderForceByParticleSpeed, multiplyColliderForceByCollisionAngle};
            dynamic_array<ParticleCollision2D> records(kMemTempAlloc);
            query.physics2D->FindParticleCollisions(query.sceneHandle2D, stepRecord, batches.data(), groupCount, static_cast<int32_t>(count),
                                                    settings, records, *query.forces2D);
            for (const ParticleCollision2D& record : records)
                hits.push_back(HitOf(record));
        }
        // The services answer in world space; a local system takes its hits back.
        for (size_t h = firstNew; h < hits.size(); ++h)
        {
            CollisionHit& hit = hits[h];
            // Back to an index into the particle arrays: with a window starting at 2, index 3
            // becomes particle 5.
            hit.particleIndex += static_cast<uint32_t>(window.start);
            if (!context.worldSpace)
            {
                hit.point = query.worldToLocal.MultiplyPoint3(hit.point);
                // A normal is turned without translation, and a scaled matrix changes its length,
                // so it is normalized again. One that collapses to almost nothing becomes +z
                // instead of being divided by zero.
                Vector3f normal = query.worldToLocal.MultiplyVector3(hit.normal);
                const float squared = Dot(normal, normal);
                hit.normal = squared > 1e-30f ? normal / std::sqrt(squared) : Vector3f(0.0f, 0.0f, 1.0f);
            }
            // Origin and direction are still in world space, as FindCachedHits looks them up,
            // while normal and point are stored already converted. Of two hits with the same key
            // the later one stays.
            if (cache != nullptr)
                cache->Insert(hit.origin, hit.direction, {hit.normal, hit.point, hit.colliderInstanceID, hit.bodyInstanceID}, voxelSize);
        }
    }
    // Runs after the inserts, so particles outside the window can already use this step's hits,
    // and runs even when the budget left the window empty.
    if (cache != nullptr)
    {
        FindCachedHits(*cache, particles, first, window.start, context, hits);
        FindCachedHits(*cache, particles, window.end, end, context, hits);
    }
}

// Rebuilds each particle's step in world space as the sweeps do and asks the cache from its start.
// Only the dominant axis and sign of the direction matter, so the step needs no lengthening. A
// miss adds no hit, and the particle goes on as if nothing were there.
void CollisionModule::FindCachedHits(const CollisionVoxelCache& cache, const ParticleSystemParticles& particles, size_t from, size_t to,
                                     const HitContext& context, dynamic_array<CollisionHit>& hits) const
{
    for (size_t i = from; i < to; ++i)
    {
        Vector3f stop = SweepVector(particles.position, i);
        Vector3f start = stop - SweepVelocityOf(particles, i) * context.timeStep;
        if (!context.worldSpace)
        {
            start = context.localToWorld.MultiplyPoint3(start);
            stop = context.localToWorld.MultiplyPoint3(stop);
        }
        const Vector3f direction = stop - start;
        if (const CollisionVoxelCache::Entry* entry = cache.Lookup(start, direction, voxelSize))
            hits.push_back({static_cast<uint32_t>(i), start, direction, entry->normal, entry->point, entry->colliderInstanceID, entry->bodyInstanceID});
    }
}

// Finds the hits of one range, applies them, and groups the resulting events by body. An empty
// range returns before anything is touched, the event list included.
void CollisionModule::UpdateWorld(ParticleSystemParticles& particles, size_t first, size_t end, const HitContext& context, WorldQuery& query)
{
    if (first >= end)
        return;
    // With messages off, events left from earlier updates are dropped, even if no service is set.
    if (!collisionMessages)
        particles.collisionEvents.clear();
    if (query.raycast == nullptr && query.physics2D == nullptr)
        return;
    dynamic_array<CollisionHit> hits(kMemTempAlloc);
    hits.reserve(std::min<size_t>(end - first, 32));
    FindWorldHits(particles, first, end, context, query, hits);
    if (hits.empty())
        return;
    // The flag repeats the condition under which FindWorldHits used the cache; keep the two in
    // step.
    ApplyHits(hits.data(), hits.size(), quality >= kQualityMedium && voxelCache != nullptr, particles, context);
    // The sort is stable, so events of the same body keep the order in which they were added. It
    // covers the whole list, including events already there before this call.
    if (collisionMessages)
        std::stable_sort(particles.collisionEvents.begin(), particles.collisionEvents.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.bodyInstanceID < b.bodyInstanceID; });
}
