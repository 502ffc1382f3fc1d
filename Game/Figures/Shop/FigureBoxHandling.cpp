// The figure box as a physical object: the hook hinge, the drag hinge that follows a
// finger, taking the box off its hook, the back's tap window, hiding the contents and the
// fall out of the shop.

#include <cmath>

#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Joint.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// SetUpHook gives these limits to the hook hinge and AttachDragJoint gives them to the drag hinge,
// so a change here alters both.
NuvroEngine::JointLimits HookLimits()
{
    NuvroEngine::JointLimits limits;
    limits.min = 0.0f;
    limits.max = FigureBox::kHookLimitMax;
    limits.bounciness = 0.0f;
    limits.bounceMinVelocity = FigureBox::kHookBounceMinVelocity;
    limits.contactDistance = FigureBox::kHookContactDistance;
    return limits;
}
} // namespace

// The hook point is the world position at this moment, so the object has to be placed before the
// component wakes. Moving it later does not move the hook.
void FigureBox::Awake()
{
    hookPosition = transform()->position();
    hookJoint = GetComponent<NuvroEngine::HingeJoint>();
    body = GetComponent<NuvroEngine::Rigidbody>();
}

void FigureBox::SetUpHook()
{
    if (!hangsOnHook)
        return;
    // A hinge that Awake found on the object is reused, and a second call adds no second one.
    if (hookJoint.Get() == nullptr)
        hookJoint = gameObject()->AddComponent<NuvroEngine::HingeJoint>();
    // The body starts from rest and under physics. Detach may have left it kinematic, and a
    // kinematic body would not swing on its hinge.
    if (body.Get() != nullptr)
    {
        body->set_velocity({0.0f, 0.0f, 0.0f});
        body->set_angularVelocity({0.0f, 0.0f, 0.0f});
        body->set_isKinematic(false);
    }
    hookJoint->set_connectedAnchor(hookPosition);
    hookJoint->set_axis({0.0f, 0.0f, 1.0f});
    hookJoint->set_limits(HookLimits());
    hookJoint->set_useMotor(true);
}

// The finger's point on the screen at the box's depth.
Vector3 FigureBox::FingerPoint()
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    Vector3 screen = NuvroEngine::Input::mousePosition();
    // ScreenToWorldPoint reads z as the distance in front of the camera. With the camera at z -10
    // and the box at 0.5 this gives -(-10 - 0.5) = 10.5.
    screen.z = -(camera->transform()->position().z - transform()->position().z);
    return camera->ScreenToWorldPoint(screen);
}

// The flag stays set until EndDrag even if AttachDragJoint refuses the grab. FixedUpdate then
// finds no drag hinge and does nothing.
void FigureBox::BeginDrag()
{
    dragged = true;
    const Vector3 finger = FingerPoint();
    AttachDragJoint(finger.x, finger.y);
}

void FigureBox::FixedUpdate()
{
    if (FollowsFinger() && dragJoint.Get() != nullptr)
        FollowFinger(FingerPoint());
}

void FigureBox::AttachDragJoint(float x, float y)
{
    // The hook test also protects the depth below, which a hanging box reads from its hook hinge.
    if (inBasket || (hangsOnHook && hookJoint.Get() == nullptr))
        return;
    if (dragJoint.Get() == nullptr)
        dragJoint = gameObject()->AddComponent<NuvroEngine::HingeJoint>();
    if (boxCollider.Get() == nullptr)
        boxCollider = GetComponent<NuvroEngine::Collider>();
    dragJoint->set_autoConfigureConnectedAnchor(false);
    // This depth holds for the whole drag, as FollowFinger moves the anchor in x and y alone.
    const float z = hangsOnHook ? hookJoint->connectedAnchor().z : transform()->localPosition().z;
    dragJoint->set_useMotor(hangsOnHook);
    dragJoint->set_useSpring(hangsOnHook);
    // The grabbed point in the box's own space, so the box is held where it was touched. An
    // unrotated, unscaled box at (1, 2, 0) grabbed at (1, 1) gets the anchor (0, -1, 0).
    Vector3 anchor = transform()->InverseTransformPoint({x, y, z});
    anchor.z = 0.0f;
    dragJoint->set_anchor(anchor);
    dragJoint->set_connectedAnchor({x, y, z});
    dragJoint->set_axis({0.0f, 0.0f, 1.0f});
    dragJoint->set_enableCollision(false);
    if (!hangsOnHook)
    {
        dragJoint->set_breakForce(kFreeBreakForce);
        dragJoint->set_breakTorque(kFreeBreakForce);
        dragJoint->set_useLimits(true);
    }
    dragJoint->set_limits(HookLimits());
}

void FigureBox::EndDrag()
{
    dragged = false;
    if (dragJoint.Get() != nullptr)
        NuvroEngine::Object::Destroy(dragJoint.Get());
    // With the field cleared, the next AttachDragJoint adds a fresh hinge instead of reusing the
    // destroyed one.
    dragJoint = nullptr;
}

// hangsOnHook is left as it was. A box that loses its hook here cannot be grabbed until the caller
// clears that flag or SetUpHook runs again.
void FigureBox::Detach(bool kinematic, bool removeHook)
{
    if (removeHook && hookJoint.Get() != nullptr)
    {
        NuvroEngine::Object::Destroy(hookJoint.Get());
        hookJoint = nullptr;
    }
    EndDrag();
    if (body.Get() != nullptr)
        body->set_isKinematic(kinematic);
}

bool FigureBox::FollowsFinger() const
{
    if (displayOnly || !dragged || inUnitSlot)
        return false;
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    return shelves.Get() == nullptr || BlindBoxShelves::Context()->ShopCode != kFixedBoxShopCode;
}

void FigureBox::FollowFinger(Vector3 finger)
{
    if (!FollowsFinger() || dragJoint.Get() == nullptr)
        return;
    if (hookJoint.Get() != nullptr)
    {
        const Vector3 hook = hookJoint->connectedAnchor();
        Vector3 towards{hook.x - finger.x, hook.y - finger.y, 0.0f};
        const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y);
        // A finger exactly on the hook has no direction. The zero vector then stays, which puts
        // the anchor on the hook and avoids a division by zero.
        if (length > 0.0f)
            towards = {towards.x / length, towards.y / length, 0.0f};
        dragJoint->set_connectedAnchor({hook.x - kDragString * towards.x, hook.y - kDragString * towards.y, hook.z});
    }
    else if (!hangsOnHook)
    {
        const Vector3 previous = dragJoint->connectedAnchor();
        dragJoint->set_connectedAnchor({finger.x, finger.y, previous.z});
    }
    // A sleeping body is not simulated, so a box at rest could ignore its moved anchor.
    if (body.Get() != nullptr && body->IsSleeping())
        body->WakeUp();
}

bool FigureBox::ShowsBack()
{
    return std::fabs(180.0f - transform()->eulerAngles().y) <= kBackTolerance;
}

// An item is switched off as a whole object. For other kinds just the renderers go dark and the
// model's objects stay active. Null entries in the list are skipped, but the list itself must
// exist.
void FigureBox::HideModel()
{
    if (kind == FigureBoxKind::Item)
    {
        if (itemDisplay.Get() != nullptr)
            itemDisplay->SetActive(false);
        return;
    }
    for (const Ref<NuvroEngine::Renderer>& renderer : *modelRenderers.Get())
        if (renderer.Get() != nullptr)
            renderer->set_enabled(false);
}

void FigureBox::ShowModel()
{
    if (kind == FigureBoxKind::Item)
    {
        if (itemDisplay.Get() != nullptr)
            itemDisplay->SetActive(true);
        return;
    }
    for (const Ref<NuvroEngine::Renderer>& renderer : *modelRenderers.Get())
        if (renderer.Get() != nullptr)
            renderer->set_enabled(true);
}

void FigureBox::Update()
{
    if (displayOnly)
        return;
    // This runs every frame, so HideModel on such a box lasts until the next Update.
    if (inBasket || inTransit)
        ShowModel();
    if (transform()->position().y < kFallHeight)
    {
        if (Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance(); shelves.Get() != nullptr)
            shelves->shelfBoxes->Remove(gameObject());
        // An inactive object gets no more updates, so the removal above is not repeated.
        gameObject()->SetActive(false);
    }
}
} // namespace Game::Figures::Shop
