#pragma once
// PhysicsQuery2D: the queries against a 2D physics scene. Segment casts, 3D rays against
// the colliders taken as flat shapes at the depth of their Transforms, and point and
// circle overlaps. Every query names its scene by handle (an unknown handle finds
// nothing), synchronises pending Transform changes first when the settings ask for it,
// and finds nothing in an empty world.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;

// The script struct ContactFilter2D as it crosses to native code.
struct ContactFilter2D
{
    bool m_UseTriggers = false;
    bool m_UseLayerMask = false;
    bool m_UseDepth = false;
    bool m_UseOutsideDepth = false;
    bool m_UseNormalAngle = false;
    bool m_UseOutsideNormalAngle = false;
    int32_t m_LayerMask = -1;
    float m_MinDepth = 0;
    float m_MaxDepth = 0;
    float m_MinNormalAngle = 0;
    float m_MaxNormalAngle = 0;

    // Infinite depths become the largest floats and the bounds are ordered; angles are
    // brought into [0, 359.9999] and ordered.
    void Normalize();
};
static_assert(sizeof(ContactFilter2D) == 28, "the script side's filter layout");

// Shared by native code and scripts.
struct RaycastHit2D
{
    Vector2f centroid{0, 0};
    Vector2f point{0, 0};
    Vector2f normal{0, 0};
    float distance = 0;
    float fraction = 0;
    // Instance ID of the collider; 0 for no hit.
    int32_t collider = 0;
};
static_assert(sizeof(RaycastHit2D) == 36, "the script side's hit layout");

namespace PhysicsQuery2D
{
// The nearest hit along the direction (all zero when nothing was hit).
RaycastHit2D Raycast_Binding(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter2D& filter);
// Writes the nearest hits, at most `capacity` of them, and returns how many it wrote.
int32_t RaycastNonAlloc_Binding(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter2D& filter,
                                RaycastHit2D* hits, int32_t capacity);
void GetRayIntersectionAll_Binding(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                                   dynamic_array<RaycastHit2D>& hits);
int32_t GetRayIntersectionNonAlloc_Binding(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                                           RaycastHit2D* hits, int32_t capacity);
// The collider nearest the viewer (lowest Transform z) that contains the point, or null.
Collider2D* OverlapPoint_Binding(int32_t sceneHandle, const Vector2f& point, const ContactFilter2D& filter);
void OverlapPointAll_Binding(int32_t sceneHandle, const Vector2f& point, const ContactFilter2D& filter, dynamic_array<Collider2D*>& colliders);
void OverlapCircleAll_Binding(int32_t sceneHandle, const Vector2f& centre, float radius, const ContactFilter2D& filter,
                              dynamic_array<Collider2D*>& colliders);
} // namespace PhysicsQuery2D
