#pragma once
// NavMeshObstacle: a capsule or box on a game object that agents keep clear of. While it
// moves the crowd avoids it; while it stands still with carving on it is cut into the
// navigation mesh. The component keeps its shape, fits it to the renderer, and tracks how
// far its transform moved since it last recorded it to decide when it counts as moving.
//
// Serialized form (version 3), after the Behaviour part: m_Shape ("int"), m_Extents
// ("Vector3f"), m_MoveThreshold ("float"), m_Carve, m_CarveOnlyStationary ("bool"),
// alignment, m_Center ("Vector3f"), m_TimeToStationary ("float"). Version 1 stored a
// capsule as m_Radius and m_Height, version 2 a full size m_Size.

#include <cstdint>

#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"

class EngineMessage;
class Transform;

enum NavMeshObstacleShape : int32_t
{
    kObstacleShapeCapsule = 0,
    kObstacleShapeBox = 1,
};

// NavMeshObstacle change flags: what changed since the state was last recorded.
enum : uint32_t
{
    kObstacleChangedPosition = 1,
    kObstacleChangedRotation = 2,
    kObstacleChangedScale = 4,
    kObstacleChangedShape = 8,
};

class NavMeshObstacle : public Behaviour, public CarveObstacleSource
{
public:
    using Super = Behaviour;
    NavMeshObstacle(MemLabelId label, int creationMode);
    ~NavMeshObstacle() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The transform change interest in position, rotation and scale, -1 outside the
    // class's initialisation: the manager finds the obstacles that moved through it.
    static int32_t s_TRSInterest;

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Reset() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Box: the renderer's bounds in the transform's space, to the nearest 0.001; capsule:
    // the same centre, the larger horizontal extent as radius. Without a renderer the
    // default shape.
    void FitToRendererBounds();
    // The extents in world units: a capsule's radius scales with the larger of x and z.
    Vector3f GetScaledExtents();
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& axisX, Vector3f& axisY, Vector3f& axisZ);

    // Once per frame: decides whether the obstacle is moving and raises the carve version
    // whenever its carved shape must be redone.
    void UpdateState(float dt);
    // Whether the transform moved by more than the distance since the recorded state.
    bool HasMoved(float distance);
    void RecordState();

    // Carving.
    int32_t GetCarveVersion() const override { return int32_t(m_CarveVersion); }
    void GetCarveShape(CarveShape& shape) const override;

    void AddChangeFlags(uint32_t flags) { m_ChangeFlags |= flags; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    bool IsMoving() const { return m_Moving; }
    // The manager keeps the index right when it moves the component in its list.
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    int32_t GetShape() const { return m_Shape; }
    void SetShape(int32_t shape) { m_Shape = shape; m_ChangeFlags |= kObstacleChangedShape; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; m_ChangeFlags |= kObstacleChangedShape; }
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents) { m_Extents = extents; m_ChangeFlags |= kObstacleChangedShape; }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve) { m_Carve = carve; }
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool value) { m_CarveOnlyStationary = value; }
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float value) { m_MoveThreshold = value; }
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float value) { m_TimeToStationary = value; }

private:
    Transform* GetTransformOrNull() const;
    void SetTransformInterest(bool on);

    int32_t m_ManagerIndex = -1;
    int32_t m_Shape = kObstacleShapeBox;
    Vector3f m_Center{0, 0, 0};
    Vector3f m_Extents{0.5f, 1.0f, 0.5f};
    bool m_Carve = false;
    bool m_CarveOnlyStationary = true;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_LastPosition{0, 0, 0};
    Quaternionf m_LastRotation{0, 0, 0, 1};
    Vector3f m_LastScale{1, 1, 1};
    float m_LastExtentsSqr = 0;
    uint32_t m_ChangeFlags = kObstacleChangedShape;
    bool m_Moving = false;
    float m_StationaryTime = 0;
    uint32_t m_CarveVersion = 0;
};

void RegisterNavMeshObstacleClass();
// "OnDidVelocityChange": the velocity of the obstacle's body, which the obstacle keeps.
const EngineMessage& GetDidVelocityChangeMessage();
