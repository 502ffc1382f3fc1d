#pragma once
// The kit's cloth: a fabric cooked from particles and triangles, cloths made from a fabric,
// and the cloth scene that holds and steps them, apart from the rigid-body scenes. The
// solver is a small position-based one of our own (README.md lists what it leaves out):
// each step integrates the particles, then satisfies the stretch phases, the tethers, the
// motion and separation constraints, the collision spheres and capsules and the
// self-collision distance, a few times per step at the solver frequency.
//
// Particles are (x, y, z, inverse weight) in the cloth's own frame; an inverse weight of 0
// holds a particle in place. Objects come from the Create functions and go with release().

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
struct ClothParticle
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float invWeight = 0.0f;
};

// A sphere a particle is kept within (motion) or outside of (separation); also a collision
// sphere.
struct ClothSphere
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// The kinds of stretch phase a fabric holds: edges along gravity, across it, and the
// bending links across two triangles' shared edge.
enum ClothPhaseType : int32_t
{
    kClothPhaseInvalid = 0,
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
};
constexpr int32_t kClothPhaseTypeCount = 4;

struct ClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};

struct ClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;
};

enum ClothFlag : uint32_t
{
    kClothFlagSweptContact = 4,
};

class ClothFabric
{
public:
    struct Link
    {
        uint32_t a = 0;
        uint32_t b = 0;
        float restLength = 0.0f;
        ClothPhaseType type = kClothPhaseInvalid;
    };
    struct Tether
    {
        uint32_t anchor = 0;
        float length = 0.0f;
    };

    uint32_t getNbParticles() const { return m_ParticleCount; }
    const std::vector<Link>& getLinks() const { return m_Links; }
    // One per particle; an anchor of the particle itself is no tether (a held particle, or
    // no held particle to tie it to).
    const std::vector<Tether>& getTethers() const { return m_Tethers; }
    void release();

private:
    friend ClothFabric* CookClothFabric(const ClothParticle*, uint32_t, const uint32_t*, uint32_t, const Vec3&);
    uint32_t m_ParticleCount = 0;
    std::vector<Link> m_Links;
    std::vector<Tether> m_Tethers;
};

// Null (and a report) for no particle, a triangle index past the particles or a
// non-finite position. Edges closer to the gravity direction than 45 degrees are vertical
// (the diagonal of a square hanging straight is not).
// Each free particle is tethered to the nearest held particle, at its distance.
ClothFabric* CookClothFabric(const ClothParticle* particles, uint32_t particleCount, const uint32_t* triangles, uint32_t triangleCount,
                             const Vec3& gravityDirection);

class ClothScene;

class Cloth
{
public:
    uint32_t getNbParticles() const { return uint32_t(m_Particles.size()); }
    ClothFabric* getFabric() const { return m_Fabric; }
    ClothScene* getScene() const { return m_Scene; }
    void* userData = nullptr;

    // The particle data, read and written between lock and unlock (the previous particles
    // with them: their difference is the velocity); false when already locked.
    bool lockParticleData();
    ClothParticle* getParticles() { return m_Locked ? m_Particles.data() : nullptr; }
    ClothParticle* getPreviousParticles() { return m_Locked ? m_Previous.data() : nullptr; }
    void unlockParticleData() { m_Locked = false; }
    void setParticles(const ClothParticle* current, const ClothParticle* previous);

    // Where the cloth's frame is: the target the next step moves it to, and at once.
    void setTargetPose(const Pose& pose) { m_TargetPose = pose; }
    void setGlobalPose(const Pose& pose) { m_GlobalPose = m_TargetPose = pose; }
    const Pose& getGlobalPose() const { return m_GlobalPose; }
    void clearInterpolation() { m_InterpolationCleared = true; }

    // Motion constraints: one per particle, or none (false for another count).
    bool setMotionConstraints(const ClothSphere* constraints, uint32_t count);
    bool hasMotionConstraints() const { return !m_MotionConstraints.empty(); }
    const std::vector<ClothSphere>& getMotionConstraints() const { return m_MotionConstraints; }
    void removeMotionConstraints() { m_MotionConstraints.clear(); }
    bool setSeparationConstraints(const ClothSphere* constraints, uint32_t count);
    bool hasSeparationConstraints() const { return !m_SeparationConstraints.empty(); }
    void removeSeparationConstraints() { m_SeparationConstraints.clear(); }

    // Collision: spheres in the cloth's frame, capsules between two of them.
    void setCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    const std::vector<ClothSphere>& getCollisionSpheres() const { return m_Spheres; }
    // The spheres may be set after the capsule; a capsule naming a sphere that is not
    // there is left out of the step.
    void addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const { return uint32_t(m_Capsules.size() / 2); }

    ClothStretchConfig getStretchConfig(ClothPhaseType type) const;
    void setStretchConfig(ClothPhaseType type, const ClothStretchConfig& config);
    ClothTetherConfig getTetherConfig() const { return m_Tether; }
    void setTetherConfig(const ClothTetherConfig& config) { m_Tether = config; }
    void setGravityDisabled(bool disabled) { m_GravityDisabled = disabled; }
    bool isGravityDisabled() const { return m_GravityDisabled; }
    void setDampingCoefficient(const Vec3& damping) { m_Damping = damping; }
    Vec3 getDampingCoefficient() const { return m_Damping; }
    void setInertiaScale(float scale) { m_InertiaScale = scale; }
    float getInertiaScale() const { return m_InertiaScale; }
    void setFrictionCoefficient(float friction) { m_Friction = friction; }
    float getFrictionCoefficient() const { return m_Friction; }
    void setCollisionMassScale(float scale) { m_CollisionMassScale = scale; }
    float getCollisionMassScale() const { return m_CollisionMassScale; }
    void setClothFlag(ClothFlag flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag)); }
    uint32_t getClothFlags() const { return m_Flags; }
    // Self-collision takes part only among the particles listed; false (and a report) when an
    // index is not a particle of the cloth, which leaves the list as it was.
    bool setSelfCollisionIndices(const uint32_t* indices, uint32_t count);
    const std::vector<uint32_t>& getSelfCollisionIndices() const { return m_SelfIndices; }
    void setSelfCollisionDistance(float distance) { m_SelfDistance = distance; }
    float getSelfCollisionDistance() const { return m_SelfDistance; }
    void setSelfCollisionStiffness(float stiffness) { m_SelfStiffness = stiffness; }
    float getSelfCollisionStiffness() const { return m_SelfStiffness; }
    // Virtual particles: index quadruples (three particles and a weight index) and weight
    // triples; false (and a report) for an index out of range.
    bool setVirtualParticles(const uint32_t* indices, uint32_t count, const Vec3* weights, uint32_t weightCount);
    uint32_t getNbVirtualParticles() const { return uint32_t(m_VirtualIndices.size() / 4); }
    void setSolverFrequency(float frequency) { m_SolverFrequency = frequency; }
    float getSolverFrequency() const { return m_SolverFrequency; }
    void setStiffnessFrequency(float frequency) { m_StiffnessFrequency = frequency; }
    float getStiffnessFrequency() const { return m_StiffnessFrequency; }
    void setSleepLinearVelocity(float threshold) { m_SleepThreshold = threshold; }
    float getSleepLinearVelocity() const { return m_SleepThreshold; }
    void setExternalAcceleration(const Vec3& acceleration) { m_ExternalAcceleration = acceleration; }
    Vec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    bool isSleeping() const { return m_Sleeping; }
    void putToSleep() { m_Sleeping = true; }
    void wakeUp() { m_Sleeping = false; }

    // The world bounds of the particles, grown by `inflation` times the largest motion or
    // separation radius in use (0 without constraints).
    void getWorldBounds(Vec3& minimum, Vec3& maximum, float inflation) const;

    // One step of `elapsed` seconds under the scene's gravity (in world space).
    void simulate(float elapsed, const Vec3& gravity);
    void release();

private:
    friend Cloth* CreateCloth(const Pose&, ClothFabric&, const ClothParticle*, uint32_t);
    friend class ClothScene;
    void SolveIteration(float iterationScale);

    ClothFabric* m_Fabric = nullptr;
    ClothScene* m_Scene = nullptr;
    std::vector<ClothParticle> m_Particles;
    std::vector<ClothParticle> m_Previous;
    std::vector<ClothSphere> m_MotionConstraints;
    std::vector<ClothSphere> m_SeparationConstraints;
    std::vector<ClothSphere> m_Spheres;
    std::vector<uint32_t> m_Capsules;
    std::vector<uint32_t> m_SelfIndices;
    std::vector<uint32_t> m_VirtualIndices;
    std::vector<Vec3> m_VirtualWeights;
    ClothStretchConfig m_Stretch[kClothPhaseTypeCount];
    ClothTetherConfig m_Tether;
    Pose m_GlobalPose;
    Pose m_TargetPose;
    Vec3 m_Damping;
    Vec3 m_ExternalAcceleration;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    float m_SelfDistance = 0.0f;
    float m_SelfStiffness = 1.0f;
    float m_SolverFrequency = 60.0f;
    float m_StiffnessFrequency = 10.0f;
    float m_SleepThreshold = 0.0f;
    uint32_t m_Flags = 0;
    bool m_GravityDisabled = false;
    bool m_Sleeping = false;
    bool m_Locked = false;
    bool m_InterpolationCleared = false;
};

// Null (and a report) when the particle count differs from the fabric's.
Cloth* CreateCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags);

class ClothScene
{
public:
    void setGravity(const Vec3& gravity) { m_Gravity = gravity; }
    Vec3 getGravity() const { return m_Gravity; }
    // Stored for the scene's cloths; the solver keeps cloths apart only from themselves.
    void setInterCollisionDistance(float distance) { m_InterCollisionDistance = distance; }
    float getInterCollisionDistance() const { return m_InterCollisionDistance; }
    void setInterCollisionStiffness(float stiffness) { m_InterCollisionStiffness = stiffness; }
    float getInterCollisionStiffness() const { return m_InterCollisionStiffness; }

    // A cloth is in at most one scene; adding it again does nothing.
    void addCloth(Cloth& cloth);
    void removeCloth(Cloth& cloth);
    uint32_t getNbCloths() const { return uint32_t(m_Cloths.size()); }
    uint32_t getCloths(Cloth** out, uint32_t capacity) const;

    // Steps every awake cloth on the calling thread; the step's results are pending until
    // fetched.
    bool simulate(float elapsed);
    bool checkResults() const { return m_Pending; }
    bool fetchResults(bool block);
    void release();

private:
    friend ClothScene* CreateClothScene(const Vec3& gravity);
    std::vector<Cloth*> m_Cloths;
    Vec3 m_Gravity;
    float m_InterCollisionDistance = 0.0f;
    float m_InterCollisionStiffness = 0.0f;
    bool m_Pending = false;
};

ClothScene* CreateClothScene(const Vec3& gravity);
} // namespace PhysicsKit
