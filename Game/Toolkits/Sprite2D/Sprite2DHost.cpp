/*
 * Keeps the UI manager and its driver object as statics shared by the whole run. The manager is
 * made on the first call of UI(), which Install already makes to set the message sender. From then
 * on Step turns the engine's touches into the toolkit's and passes them in, and an item's message
 * comes back out through SendToGameObject. Reset undoes this, and Install has to run again before
 * a new manager can send messages.
 */
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"

#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"

#include <memory>

#include "Game/Toolkits/Sprite2D/UIDriver.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Sprite2DToolkit
{
namespace
{
std::unique_ptr<Sprite2D::UIManager> s_Sprite2DHostUI;
ScriptRuntime::RunObject<NuvroEngine::GameObject> s_UIDriverObject;

Sprite2D::TouchPhase ToolkitPhase(NuvroEngine::TouchPhase phase)
{
    switch (phase)
    {
    case NuvroEngine::TouchPhase::Began:
        return Sprite2D::TouchPhase::kBegan;
    case NuvroEngine::TouchPhase::Moved:
        return Sprite2D::TouchPhase::kMoved;
    case NuvroEngine::TouchPhase::Stationary:
        return Sprite2D::TouchPhase::kStationary;
    case NuvroEngine::TouchPhase::Ended:
        return Sprite2D::TouchPhase::kEnded;
    case NuvroEngine::TouchPhase::Canceled:
        // Falls out of the switch together with any value outside the enum, so an unknown phase
        // also counts as cancelled.
        break;
    }
    return Sprite2D::TouchPhase::kCancelled;
}

void SendToGameObject(const void* target, const std::string& method, Sprite2D::UIItem&)
{
    // The toolkit carries the target as an untyped pointer. The cast holds only because
    // SetMessageTarget takes nothing but game objects; a target set on the item directly must be
    // one too.
    ScriptRuntime::Ref<NuvroEngine::GameObject> receiver(
        static_cast<NuvroEngine::GameObject*>(const_cast<void*>(target)));
    // A destroyed game object gets no messages.
    if (receiver == nullptr)
        return;
    // A game object whose behaviours lack the method is no error with this option.
    receiver->SendMessage(System::String::New(method), NuvroEngine::SendMessageOptions::DontRequireReceiver);
}
}

void Sprite2DHost::Install()
{
    Sprite2D::SetErrorSink([](const std::string& line) { NuvroEngine::Debug::LogError(System::String::New(line)); });
    UI().SetMessageSender(&SendToGameObject);
    // The collections come from the player's resources unless a source is in place.
    if (SpriteCollectionSource() == nullptr)
        SetSpriteCollectionSource(&PlayerSpriteCollections());
}

Sprite2D::UIManager& Sprite2DHost::UI()
{
    if (!s_Sprite2DHostUI)
        s_Sprite2DHostUI = std::make_unique<Sprite2D::UIManager>();
    return *s_Sprite2DHostUI;
}

std::vector<Sprite2D::TouchInfo> Sprite2DHost::ReadTouches()
{
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Touch>> touches = NuvroEngine::Input::touches();
    std::vector<Sprite2D::TouchInfo> result;
    result.reserve(static_cast<size_t>(touches->Length()));
    for (int32_t i = 0; i < touches->Length(); ++i)
    {
        const NuvroEngine::Touch& touch = (*touches)[i];
        result.push_back({touch.fingerId(), {touch.position().x, touch.position().y}, ToolkitPhase(touch.phase())});
    }
    return result;
}

void Sprite2DHost::Step()
{
    // Also runs in a frame without touches, when the manager gets an empty list.
    UI().ProcessTouches(ReadTouches());
}

void Sprite2DHost::EnsureDriver()
{
    // A driver whose game object the engine destroyed is made anew.
    if (!ScriptRuntime::IsNullOrDestroyed(s_UIDriverObject.Get()))
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> holder =
        ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Sprite2D"));
    holder->AddComponent(NuvroEngine::TypeObjectOf<UIDriver>());
    // Without this the next scene load would destroy the driver, and the manager would get no
    // touches until EnsureDriver ran again.
    NuvroEngine::Object::DontDestroyOnLoad(holder.Get());
    s_UIDriverObject.Set(holder);
}

void Sprite2DHost::Reset()
{
    s_Sprite2DHostUI.reset();
    s_UIDriverObject.Clear();
    // Only the player's source is taken out; one that a test or the game installed itself stays in
    // place.
    if (SpriteCollectionSource() == &PlayerSpriteCollections())
        SetSpriteCollectionSource(nullptr);
    // Frees the built collections, so a pointer got from an earlier Load must not be used after
    // this.
    PlayerSpriteCollections().Clear();
    Sprite2D::ResetStatics();
}

void Sprite2DHost::SetMessageTarget(Sprite2D::UIItem& item, NuvroEngine::GameObject* target)
{
    item.SetMessageTarget(target);
}

void Sprite2DHost::PlaceAnchor(ScriptRuntime::Ref<NuvroEngine::Transform> transform,
                               const Sprite2D::CameraAnchor& anchor, Sprite2D::ToolkitCamera& camera)
{
    if (transform == nullptr)
        return;
    // Comes before the anchor is worked out, since its point depends on the camera's screen size.
    camera.RefreshScreenSize(NuvroEngine::Screen::width(), NuvroEngine::Screen::height());
    Sprite2D::Vector2 point = anchor.WorldPosition(camera);
    NuvroEngine::Vector3 position = transform->position();
    transform->set_position(NuvroEngine::Vector3{point.x, point.y, position.z});
}
}

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::Sprite2DHost, ScriptRuntime::Object, "Game.Toolkits.dll", "Sprite2DToolkit",
                   "Sprite2DHost")
{
    c.Method("Install", &Sprite2DToolkit::Sprite2DHost::Install);
    c.Method("Step", &Sprite2DToolkit::Sprite2DHost::Step);
    c.Method("Reset", &Sprite2DToolkit::Sprite2DHost::Reset);
    c.Method("EnsureDriver", &Sprite2DToolkit::Sprite2DHost::EnsureDriver);
}
