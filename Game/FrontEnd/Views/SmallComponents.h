#pragma once
// Small scene components of the front end's scenes, each acting through its engine
// messages or a button the scene wires to it: the button back to the home scene, a hider
// of one scene object, a rotator driven by the pointer axes, a follower of another
// transform, the looping scroller, a marker without behaviour and the type-reference
// attribute.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}

namespace Game::FrontEnd
{
// Loads the home scene behind the transition when its button is clicked.
class HomeButton : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    void OnClick();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;

private:
    int m_ClickHandler = 0;
};

// The cover a screen shows over itself while its scene loads: the figure hub looks up
// its scene's one when it wakes (and hides it once loaded), and a scene object hider
// without an object of its own takes it then too.
class TransitionCover : public NuvroEngine::NovaBehaviour
{
};

// Deactivates the game object of the component it holds when told to.
class SceneObjectHider : public NuvroEngine::NovaBehaviour
{
public:
    // Without an object of its own, takes the scene's first active transition cover.
    void Awake();
    void Hide();

    ScriptRuntime::Ref<NuvroEngine::Component> hiddenObject;
};

// Turns its transform by the pointer axes: about its local down axis by the horizontal
// axis, then about its local right axis by the vertical one, and reports the rotation.
class AxisRotator : public NuvroEngine::NovaBehaviour
{
public:
    using RotatedHandler = ScriptRuntime::Delegate<void(NuvroEngine::Quaternion)>;
    static constexpr const char* kHorizontalAxis = "Mouse X";
    static constexpr const char* kVerticalAxis = "Mouse Y";

    void ctor();
    void Update();

    float speed;
    RotatedHandler Rotated;
};

// Follows another transform's position, rotation and scale, each with an offset and
// each only when its flag is set.
class TransformFollower : public NuvroEngine::NovaBehaviour
{
public:
    void Update();

    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    bool followPosition;
    NuvroEngine::Vector3 positionOffset;
    bool followRotation;
    NuvroEngine::Vector3 rotationOffset;
    bool followScale;
    NuvroEngine::Vector3 scaleOffset;
};

// Moves a transform along one local axis at a constant speed and wraps it around a fixed
// length (horizontally along x, else along y; on unscaled time capped at 0.03 s a frame
// when asked). A negative length counts as its absolute value.
class LoopingScroller : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kLongestUnscaledStep = 0.03f;

    void Awake();
    void Update();

    float length;
    float speed;
    bool horizontal;
    bool unscaledTime;
    ScriptRuntime::Ref<NuvroEngine::Transform> target;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Transform;
};

// Scenes use its presence only.
class SceneMarker : public NuvroEngine::NovaBehaviour
{
};

// Names a class a game class refers to by type; it keeps nothing.
class TypeReferenceAttribute : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<System::Type> type) { (void)type; }
};
} // namespace Game::FrontEnd
