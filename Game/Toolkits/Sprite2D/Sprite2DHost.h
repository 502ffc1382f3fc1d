#pragma once
// The 2D toolkit on the engine: Install points the toolkit's error lines at the engine's
// log (Debug.LogError) and its UI messages at GameObject.SendMessage, Step hands the
// game's UI manager the frame's touches (Input.touches), and PlaceAnchor keeps a
// transform at a camera anchor for the current screen size (Screen.width and height).
// Install also has the sprite collections load from the player's resources
// (SpriteCollectionAsset.h) where no other source is installed. Reset puts the toolkit
// back as it was before Install, for a restarted script runtime.

#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/Sprite2D/ToolkitCamera.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Sprite2DToolkit
{
class Sprite2DHost : public ScriptRuntime::Object
{
public:
    static void Install();
    static Sprite2D::UIManager& UI();
    static void Step();
    // Makes the game object that feeds the UI manager on the player loop (a UIDriver,
    // kept across scene loads), unless it is there already.
    static void EnsureDriver();
    static std::vector<Sprite2D::TouchInfo> ReadTouches();
    // Items made on UI() must be gone first.
    static void Reset();

    // The item's messages go to the game object's behaviours, to the methods of the
    // names the item holds; the game object is held by whoever holds the item.
    static void SetMessageTarget(Sprite2D::UIItem& item, NuvroEngine::GameObject* target);

    // Refreshes the camera's screen size and moves the transform to the anchor's point of
    // the view, keeping its depth.
    static void PlaceAnchor(ScriptRuntime::Ref<NuvroEngine::Transform> transform, const Sprite2D::CameraAnchor& anchor,
                            Sprite2D::ToolkitCamera& camera);
};
}
