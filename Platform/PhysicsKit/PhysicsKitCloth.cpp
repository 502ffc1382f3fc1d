#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace PhysicsKit
{
namespace
{
Vec3 ClothAdd(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 ClothSub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 ClothScale(const Vec3& a, float s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}

float ClothDot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float ClothLength(const Vec3& a)
{
    return std::sqrt(ClothDot(a, a));
}

Vec3 ClothCross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 ClothRotate(const Quat& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = ClothScale(ClothCross(u, v), 2.0f);
    return ClothAdd(ClothAdd(v, ClothScale(t, q.w)), ClothCross(u, t));
}

Vec3 ClothRotateInverse(const Quat& q, const Vec3& v)
{
    return ClothRotate(Quat{-q.x, -q.y, -q.z, q.w}, v);
}

Vec3 PositionOf(const ClothParticle& particle)
{
    return Vec3{particle.x, particle.y, particle.z};
}

void SetPosition(ClothParticle& particle, const Vec3& position)
{
    particle.x = position.x;
    particle.y = position.y;
    particle.z = position.z;
}

bool ClothFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Moves two particles toward the distance `target` along their link, each by its share of
// the inverse weights, scaled by `stiffness`.
void SolveDistance(ClothParticle& a, ClothParticle& b, float target, float stiffness)
{
    const float weights = a.invWeight + b.invWeight;
    if (weights <= 0.0f)
        return;
    const Vec3 delta = ClothSub(PositionOf(b), PositionOf(a));
    const float length = ClothLength(delta);
    if (length <= 1e-12f)
        return;
    const Vec3 correction = ClothScale(delta, stiffness * (length - target) / (length * weights));
    SetPosition(a, ClothAdd(PositionOf(a), ClothScale(correction, a.invWeight)));
    SetPosition(b, ClothSub(PositionOf(b), ClothScale(correction, b.invWeight)));
}

// Pushes the particle out of the sphere onto its surface.
void PushOutOfSphere(ClothParticle& particle, const Vec3& centre, float radius)
{
    const Vec3 delta = ClothSub(PositionOf(particle), centre);
    const float length = ClothLength(delta);
    if (length >= radius || length <= 1e-12f)
        return;
    SetPosition(particle, ClothAdd(centre, ClothScale(delta, radius / length)));
}
} // namespace

void ClothFabric::release()
{
    delete this;
}

ClothFabric* CookClothFabric(const ClothParticle* particles, uint32_t particleCount, const uint32_t* triangles, uint32_t triangleCount,
                             const Vec3& gravityDirection)
{
    if (particles == nullptr || particleCount == 0)
    {
        ReportError(kErrorInvalidParameter, "CookClothFabric: no particles.", __FILE__, __LINE__);
        return nullptr;
    }
    for (uint32_t i = 0; i < particleCount; ++i)
        if (!ClothFinite(PositionOf(particles[i])) || !std::isfinite(particles[i].invWeight))
        {
            ReportError(kErrorInvalidParameter, "CookClothFabric: a particle is not finite.", __FILE__, __LINE__);
            return nullptr;
        }
    if (triangleCount != 0 && triangles == nullptr)
    {
        ReportError(kErrorInvalidParameter, "CookClothFabric: no triangle indices.", __FILE__, __LINE__);
        return nullptr;
    }
    for (uint32_t i = 0; i < 3 * triangleCount; ++i)
        if (triangles[i] >= particleCount)
        {
            ReportError(kErrorInvalidParameter, "CookClothFabric: a triangle index is not a particle.", __FILE__, __LINE__);
            return nullptr;
        }

    ClothFabric* fabric = new ClothFabric();
    fabric->m_ParticleCount = particleCount;
    const float gravityLength = ClothLength(gravityDirection);
    const Vec3 down = gravityLength > 0.0f ? ClothScale(gravityDirection, 1.0f / gravityLength) : Vec3{0.0f, -1.0f, 0.0f};
    auto restLength = [&](uint32_t a, uint32_t b) { return ClothLength(ClothSub(PositionOf(particles[b]), PositionOf(particles[a]))); };
    // Each edge once, with the corners opposite it in the triangles that share it.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> edges;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* corner = triangles + 3 * t;
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = corner[e];
            const uint32_t b = corner[(e + 1) % 3];
            if (a == b)
                continue;
            edges[{std::min(a, b), std::max(a, b)}].push_back(corner[(e + 2) % 3]);
        }
    }
    for (const auto& [edge, opposite] : edges)
    {
        const float length = restLength(edge.first, edge.second);
        const Vec3 direction = ClothSub(PositionOf(particles[edge.second]), PositionOf(particles[edge.first]));
        const float along = ClothDot(direction, down);
        const bool vertical = along * along > 0.5f * ClothDot(direction, direction);
        fabric->m_Links.push_back({edge.first, edge.second, length, vertical ? kClothPhaseVertical : kClothPhaseHorizontal});
        // Bending: the two corners across a shared edge.
        for (size_t i = 0; i + 1 < opposite.size(); ++i)
            if (opposite[i] != opposite[i + 1])
                fabric->m_Links.push_back({opposite[i], opposite[i + 1], restLength(opposite[i], opposite[i + 1]), kClothPhaseBending});
    }
    fabric->m_Tethers.resize(particleCount);
    for (uint32_t i = 0; i < particleCount; ++i)
    {
        ClothFabric::Tether& tether = fabric->m_Tethers[i];
        tether.anchor = i;
        if (particles[i].invWeight <= 0.0f)
            continue;
        float nearest = std::numeric_limits<float>::infinity();
        for (uint32_t j = 0; j < particleCount; ++j)
        {
            if (particles[j].invWeight > 0.0f)
                continue;
            const float length = restLength(i, j);
            if (length < nearest)
            {
                nearest = length;
                tether.anchor = j;
                tether.length = length;
            }
        }
    }
    return fabric;
}

Cloth* CreateCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
{
    if (particles == nullptr)
    {
        ReportError(kErrorInvalidParameter, "CreateCloth: no particles.", __FILE__, __LINE__);
        return nullptr;
    }
    Cloth* cloth = new Cloth();
    cloth->m_Fabric = &fabric;
    cloth->m_Particles.assign(particles, particles + fabric.getNbParticles());
    cloth->m_Previous = cloth->m_Particles;
    cloth->m_GlobalPose = cloth->m_TargetPose = pose;
    cloth->m_Flags = flags;
    return cloth;
}

bool Cloth::lockParticleData()
{
    if (m_Locked)
        return false;
    m_Locked = true;
    return true;
}

void Cloth::setParticles(const ClothParticle* current, const ClothParticle* previous)
{
    if (current != nullptr)
        std::copy(current, current + m_Particles.size(), m_Particles.begin());
    if (previous != nullptr)
        std::copy(previous, previous + m_Previous.size(), m_Previous.begin());
}

bool Cloth::setMotionConstraints(const ClothSphere* constraints, uint32_t count)
{
    if (constraints == nullptr || count != m_Particles.size())
        return false;
    m_MotionConstraints.assign(constraints, constraints + count);
    return true;
}

bool Cloth::setSeparationConstraints(const ClothSphere* constraints, uint32_t count)
{
    if (constraints == nullptr || count != m_Particles.size())
        return false;
    m_SeparationConstraints.assign(constraints, constraints + count);
    return true;
}

void Cloth::setCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    if (spheres == nullptr)
        count = 0;
    m_Spheres.assign(spheres, spheres + count);
}

void Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
}

ClothStretchConfig Cloth::getStretchConfig(ClothPhaseType type) const
{
    return type > kClothPhaseInvalid && type < kClothPhaseTypeCount ? m_Stretch[type] : ClothStretchConfig();
}

void Cloth::setStretchConfig(ClothPhaseType type, const ClothStretchConfig& config)
{
    if (type > kClothPhaseInvalid && type < kClothPhaseTypeCount)
        m_Stretch[type] = config;
}

bool Cloth::setSelfCollisionIndices(const uint32_t* indices, uint32_t count)
{
    if (count != 0 && indices == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= m_Particles.size())
        {
            ReportError(kErrorInvalidParameter, "setSelfCollisionIndices: an index is not a particle of the cloth.", __FILE__, __LINE__);
            return false;
        }
    m_SelfIndices.assign(indices, indices + count);
    return true;
}

bool Cloth::setVirtualParticles(const uint32_t* indices, uint32_t count, const Vec3* weights, uint32_t weightCount)
{
    if ((count != 0 && indices == nullptr) || (weightCount != 0 && weights == nullptr))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t* quad = indices + 4 * i;
        if (quad[0] >= m_Particles.size() || quad[1] >= m_Particles.size() || quad[2] >= m_Particles.size() || quad[3] >= weightCount)
        {
            ReportError(kErrorInvalidParameter, "setVirtualParticles: an index is out of range.", __FILE__, __LINE__);
            return false;
        }
    }
    m_VirtualIndices.assign(indices, indices + 4 * count);
    m_VirtualWeights.assign(weights, weights + weightCount);
    return true;
}

void Cloth::getWorldBounds(Vec3& minimum, Vec3& maximum, float inflation) const
{
    const float big = std::numeric_limits<float>::max();
    minimum = Vec3{big, big, big};
    maximum = Vec3{-big, -big, -big};
    float grow = 0.0f;
    for (const std::vector<ClothSphere>* constraints : {&m_MotionConstraints, &m_SeparationConstraints})
        for (const ClothSphere& sphere : *constraints)
            if (sphere.radius < big)
                grow = std::max(grow, sphere.radius);
    grow *= inflation;
    for (const ClothParticle& particle : m_Particles)
    {
        const Vec3 world = ClothAdd(ClothRotate(m_GlobalPose.q, PositionOf(particle)), m_GlobalPose.p);
        minimum = Vec3{std::min(minimum.x, world.x - grow), std::min(minimum.y, world.y - grow), std::min(minimum.z, world.z - grow)};
        maximum = Vec3{std::max(maximum.x, world.x + grow), std::max(maximum.y, world.y + grow), std::max(maximum.z, world.z + grow)};
    }
    if (m_Particles.empty())
        minimum = maximum = m_GlobalPose.p;
}

void Cloth::SolveIteration(float iterationScale)
{
    // Stiffness is given per stiffness period: per iteration it acts as 1 - (1 - k)^scale.
    auto perIteration = [&](float stiffness) { return 1.0f - std::pow(1.0f - std::clamp(stiffness, 0.0f, 1.0f), iterationScale); };
    float phaseStiffness[kClothPhaseTypeCount] = {};
    for (int type = 1; type < kClothPhaseTypeCount; ++type)
        phaseStiffness[type] = perIteration(m_Stretch[type].stiffness);
    for (const ClothFabric::Link& link : m_Fabric->getLinks())
    {
        const ClothStretchConfig& config = m_Stretch[link.type];
        ClothParticle& a = m_Particles[link.a];
        ClothParticle& b = m_Particles[link.b];
        const float length = ClothLength(ClothSub(PositionOf(b), PositionOf(a)));
        // Within the compression and stretch limits the link is left alone.
        const float low = link.restLength * std::min(config.compressionLimit, 1.0f);
        const float high = link.restLength * std::max(config.stretchLimit, 1.0f);
        if (length < low)
            SolveDistance(a, b, low, phaseStiffness[link.type]);
        else if (length > high)
            SolveDistance(a, b, high, phaseStiffness[link.type]);
        else if (link.restLength != length)
            SolveDistance(a, b, link.restLength, phaseStiffness[link.type]);
    }
    if (m_Tether.stiffness > 0.0f)
    {
        const float stiffness = perIteration(m_Tether.stiffness);
        const std::vector<ClothFabric::Tether>& tethers = m_Fabric->getTethers();
        for (size_t i = 0; i < tethers.size() && i < m_Particles.size(); ++i)
        {
            if (tethers[i].anchor == i)
                continue;
            ClothParticle& particle = m_Particles[i];
            const Vec3 anchor = PositionOf(m_Particles[tethers[i].anchor]);
            const Vec3 delta = ClothSub(PositionOf(particle), anchor);
            const float length = ClothLength(delta);
            const float limit = tethers[i].length * m_Tether.stretchLimit;
            if (length > limit && length > 0.0f)
                SetPosition(particle, ClothSub(PositionOf(particle), ClothScale(delta, stiffness * (length - limit) / length)));
        }
    }
    if (!m_SelfIndices.empty() && m_SelfDistance > 0.0f)
    {
        const float stiffness = perIteration(m_SelfStiffness);
        for (size_t i = 0; i < m_SelfIndices.size(); ++i)
            for (size_t j = i + 1; j < m_SelfIndices.size(); ++j)
            {
                ClothParticle& a = m_Particles[m_SelfIndices[i]];
                ClothParticle& b = m_Particles[m_SelfIndices[j]];
                if (ClothLength(ClothSub(PositionOf(b), PositionOf(a))) < m_SelfDistance)
                    SolveDistance(a, b, m_SelfDistance, stiffness);
            }
    }
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        ClothParticle& particle = m_Particles[i];
        if (particle.invWeight <= 0.0f)
            continue;
        for (const ClothSphere& sphere : m_Spheres)
            PushOutOfSphere(particle, Vec3{sphere.x, sphere.y, sphere.z}, sphere.radius);
        for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
        {
            if (m_Capsules[c] >= m_Spheres.size() || m_Capsules[c + 1] >= m_Spheres.size())
                continue;
            const ClothSphere& s0 = m_Spheres[m_Capsules[c]];
            const ClothSphere& s1 = m_Spheres[m_Capsules[c + 1]];
            const Vec3 a{s0.x, s0.y, s0.z};
            const Vec3 axis = ClothSub(Vec3{s1.x, s1.y, s1.z}, a);
            const float axisLength = ClothDot(axis, axis);
            const float t = axisLength > 0.0f ? std::clamp(ClothDot(ClothSub(PositionOf(particle), a), axis) / axisLength, 0.0f, 1.0f) : 0.0f;
            PushOutOfSphere(particle, ClothAdd(a, ClothScale(axis, t)), s0.radius + (s1.radius - s0.radius) * t);
        }
        if (!m_SeparationConstraints.empty())
        {
            const ClothSphere& sphere = m_SeparationConstraints[i];
            PushOutOfSphere(particle, Vec3{sphere.x, sphere.y, sphere.z}, sphere.radius);
        }
        // Last, so that a particle never ends farther from its skinned place than allowed.
        if (!m_MotionConstraints.empty())
        {
            const ClothSphere& sphere = m_MotionConstraints[i];
            const Vec3 centre{sphere.x, sphere.y, sphere.z};
            const Vec3 delta = ClothSub(PositionOf(particle), centre);
            const float length = ClothLength(delta);
            const float radius = std::max(sphere.radius, 0.0f);
            if (length > radius)
                SetPosition(particle, length > 0.0f ? ClothAdd(centre, ClothScale(delta, radius / length)) : centre);
        }
    }
}

void Cloth::simulate(float elapsed, const Vec3& gravity)
{
    if (!(elapsed > 0.0f) || m_Sleeping || m_Particles.empty())
        return;
    // A frequency that is no number, or a huge one, never decides the loop alone: one to a
    // thousand iterations.
    const float wanted = std::ceil(elapsed * m_SolverFrequency);
    const uint32_t iterations = wanted >= 1.0f ? uint32_t(std::min(wanted, 1000.0f)) : 1u;
    const float h = elapsed / float(iterations);
    const float iterationScale = std::max(m_StiffnessFrequency, 1.0f) * h;
    // The particles live in the cloth's frame: gravity and the acceleration are turned into it,
    // and the frame's move to its target drags them back by the inertia scale.
    Vec3 acceleration = m_ExternalAcceleration;
    if (!m_GravityDisabled)
        acceleration = ClothAdd(acceleration, gravity);
    acceleration = ClothRotateInverse(m_TargetPose.q, acceleration);
    const Vec3 frameShift =
        m_InterpolationCleared ? Vec3{} : ClothRotateInverse(m_TargetPose.q, ClothScale(ClothSub(m_TargetPose.p, m_GlobalPose.p), m_InertiaScale));
    m_InterpolationCleared = false;
    const Vec3 keep{1.0f - std::clamp(m_Damping.x, 0.0f, 1.0f), 1.0f - std::clamp(m_Damping.y, 0.0f, 1.0f), 1.0f - std::clamp(m_Damping.z, 0.0f, 1.0f)};
    for (uint32_t step = 0; step < iterations; ++step)
    {
        for (size_t i = 0; i < m_Particles.size(); ++i)
        {
            ClothParticle& particle = m_Particles[i];
            ClothParticle& previous = m_Previous[i];
            const Vec3 position = PositionOf(particle);
            if (particle.invWeight <= 0.0f)
            {
                previous = particle;
                continue;
            }
            Vec3 velocity = ClothSub(position, PositionOf(previous));
            velocity = Vec3{velocity.x * keep.x, velocity.y * keep.y, velocity.z * keep.z};
            previous = particle;
            Vec3 next = ClothAdd(ClothAdd(position, velocity), ClothScale(acceleration, h * h));
            if (step == 0)
                next = ClothSub(next, frameShift);
            SetPosition(particle, next);
        }
        SolveIteration(iterationScale);
    }
    m_GlobalPose = m_TargetPose;
}

void Cloth::release()
{
    if (m_Scene != nullptr)
        m_Scene->removeCloth(*this);
    delete this;
}

void ClothScene::addCloth(Cloth& cloth)
{
    if (cloth.m_Scene == this)
        return;
    if (cloth.m_Scene != nullptr)
        cloth.m_Scene->removeCloth(cloth);
    cloth.m_Scene = this;
    m_Cloths.push_back(&cloth);
}

void ClothScene::removeCloth(Cloth& cloth)
{
    if (cloth.m_Scene != this)
        return;
    m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end());
    cloth.m_Scene = nullptr;
}

uint32_t ClothScene::getCloths(Cloth** out, uint32_t capacity) const
{
    const uint32_t count = std::min(capacity, uint32_t(m_Cloths.size()));
    std::copy(m_Cloths.begin(), m_Cloths.begin() + count, out);
    return count;
}

bool ClothScene::simulate(float elapsed)
{
    for (Cloth* cloth : m_Cloths)
        cloth->simulate(elapsed, m_Gravity);
    m_Pending = true;
    return true;
}

bool ClothScene::fetchResults(bool)
{
    const bool pending = m_Pending;
    m_Pending = false;
    return pending;
}

void ClothScene::release()
{
    for (Cloth* cloth : m_Cloths)
        cloth->m_Scene = nullptr;
    m_Cloths.clear();
    delete this;
}

ClothScene* CreateClothScene(const Vec3& gravity)
{
    ClothScene* scene = new ClothScene();
    scene->m_Gravity = gravity;
    return scene;
}
} // namespace PhysicsKit
