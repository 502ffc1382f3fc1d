#pragma once
// CharacterController: a collider that owns a kit capsule controller instead of a plain
// shape. Scripts move it by displacement; the kit slides, steps and keeps to the slope
// limit, and every blocking collider met is told to the game object as
// "OnControllerColliderHit" (when it listens). The component keeps the grounded flags,
// the velocity of the last move and a vertical speed for root motion, and keeps the
// capsule at the transform.
//
// Stored form (version 2), after the Collider part: m_Height, m_Radius, m_SlopeLimit,
// m_StepOffset, m_SkinWidth, m_MinMoveDistance (floats), m_Center. Data of version 1 keeps
// its slope limit at 45 degrees at most.

#include <vector>

#include "Platform/PhysicsKit/PhysicsKitController.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Dynamics/Collider.h"

struct RootMotionData;

// Sent to the moving controller's game object for each collider its move met, with the
// script object of the hit.
inline EngineMessage g_ControllerColliderHitMessage{"OnControllerColliderHit", EngineMessage::kSendToScripts, GetCoreValueType("NovaObject"),
                                                    "NovaObject"};

// One collider a move met, kept from the kit's report until the move sends its messages.
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point{0, 0, 0};
    Vector3f normal{0, 0, 0};
    Vector3f moveDirection{0, 0, 0};
    float moveLength = 0.0f;
};

class CharacterController;
// The script side makes the script object of a hit; until it registers, hits are sent
// with a null object.
typedef ScriptingObjectPtr (*ControllerHitMaker)(CharacterController& controller, const ControllerHitRecord& hit);
void SetControllerHitMaker(ControllerHitMaker maker);

class CharacterController : public Collider
{
public:
    typedef Collider Super;
    static constexpr int kVersion = 2;

    CharacterController(MemLabelId label, int creationMode) : Collider(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static void InitializeClass();

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    // Fits the capsule to the renderer's bounds, else radius 0.5 and height 2; the centre stays.
    void Reset() override;
    void OnLoaded(int loadMode) override;
    void SetIsTrigger(bool trigger) override;
    ColliderBounds GetBounds() override;
    ColliderBounds GetBoundsForTransform(Transform& transform) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    bool ReattachIfRigidbodyChanged() override { return false; }
    void ScaleChanged() override;
    void TransformChanged(bool bodyToo) override;

    // Moves by the displacement; answers the collision flags (bit 0 sides, 1 above,
    // 2 below), 0 without a controller.
    uint32_t Move(const Vector3f& displacement);
    Vector3f GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    bool IsGrounded() const { return (m_CollisionFlags & PhysicsKit::kControllerCollisionDown) != 0; }
    void ApplyRootMotion(RootMotionData& motion);

    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& center);
    void SetSlopeLimit(float degrees);
    void SetStepOffset(float offset);
    void SetSkinWidth(float width);
    void SetMinMoveDistance(float distance);
    void SetDetectCollisions(bool detect);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    PhysicsKit::Controller* GetController() const { return m_Controller; }
    // The kit released the controller with its scene.
    void ForgetKitController()
    {
        m_Controller = nullptr;
        m_Shape = nullptr;
        m_PhysicsScene = nullptr;
    }
    // Radius and cylinder length under the lossy scale (the capsule stands along Y).
    void GetScaledRadiusAndHeight(float& radius, float& height) const;

private:
    // Logs why the description was refused; false when a check fired.
    bool ReportInvalidDescription();
    void ReleaseController();
    Vector3f CentreOnTransform();

    PhysicsKit::Controller* m_Controller = nullptr;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    uint32_t m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;
};
