#pragma once
// The solve job of the constraints: each job record, a flat copy of one constraint with
// the transforms it reads, becomes a local position, rotation or scale for the record's
// target, with a mask of what the manager must write back. The job reads hierarchies
// but never writes them.

#include <cstdint>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

enum ConstraintJobKind : int32_t
{
    kConstraintJobPosition = 1,
    kConstraintJobRotation = 2,
    kConstraintJobScale = 3,
    kConstraintJobParent = 4,
    kConstraintJobAim = 6,
};

// Where an aim record's world up comes from; any other value is the scene's up.
enum ConstraintUpType : int32_t
{
    kConstraintUpScene = 0,
    kConstraintUpObject = 1,
    kConstraintUpObjectRotation = 2,
    kConstraintUpVector = 3,
    kConstraintUpNone = 4,
};

enum ConstraintOutputBits : int32_t
{
    kConstraintWrotePosition = 1,
    kConstraintWroteRotation = 2,
    kConstraintWroteScale = 4,
};

struct alignas(16) ConstraintJobData
{
    int32_t kind = 0;
    Vector3f restTranslation = Vector3f(0, 0, 0);
    Vector3f restRotation = Vector3f(0, 0, 0);
    Vector3f restScale = Vector3f(1, 1, 1);
    Vector3f translationOffset = Vector3f(0, 0, 0);
    Vector3f rotationOffset = Vector3f(0, 0, 0);
    Vector3f scaleOffset = Vector3f(1, 1, 1);
    float weight = 1.0f;
    int32_t translationMask = 0;
    int32_t rotationMask = 0;
    int32_t scaleMask = 0;
    Vector4f aimVector = Vector4f(0, 0, 1, 0);
    Vector4f upVector = Vector4f(0, 1, 0, 0);
    Vector4f worldUpVector = Vector4f(0, 1, 0, 0);
    TransformAccess upObject{nullptr, 0};
    int32_t upType = 0;
    dynamic_array<TransformAccess> sources{kMemDynamicArray};
    dynamic_array<float> sourceWeights{kMemDynamicArray};
    dynamic_array<Vector3f> sourceTranslationOffsets{kMemDynamicArray};
    dynamic_array<Vector3f> sourceRotationOffsets{kMemDynamicArray};
    TransformAccess target{nullptr, 0};
};

// A record's final local pose; starts as the identity.
struct alignas(16) ConstraintOutput
{
    float position[4] = {0, 0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[4] = {1, 1, 1, 0};
};

// What one scheduled solve works on: the records, their outputs and masks, and the
// block ranges, one per job index.
struct SolveConstraintsJobData
{
    const ConstraintJobData* records = nullptr;
    ConstraintOutput* outputs = nullptr;
    int32_t* masks = nullptr;
    const JobRange* ranges = nullptr;
};

void SolveConstraintsJob(void* jobData, uint32_t blockIndex);
// One record into its output; returns the output mask.
int32_t SolveConstraint(const ConstraintJobData& record, ConstraintOutput& output);

namespace constraint_math
{
// Euler angles (degrees, or radians for the second form) composed Z, then X, then Y,
// with the polynomial sine the solvers use.
Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees);
Quaternionf EulerRadiansToQuaternion(const Vector3f& radians);
// The shortest rotation turning direction a onto direction b.
Quaternionf FromToRotation(const Vector3f& a, const Vector3f& b);
Vector3f WorldPosition(const TransformHierarchy& hierarchy, int32_t node);
Quaternionf WorldRotation(const TransformHierarchy& hierarchy, int32_t node);
Vector3f WorldScale(const TransformHierarchy& hierarchy, int32_t node);
} // namespace constraint_math
