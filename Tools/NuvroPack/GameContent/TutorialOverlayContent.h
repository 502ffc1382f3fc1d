#pragma once
// The tutorial overlay a hint scene carries (the story's prefabs content writes the three
// prefabs it shows).

#include <string>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameContentWriter;

// The overlay on a "TutorialOverlay" child of the scene's root: its two orthographic
// cameras, clearing depth only and drawn after the scene's own (camera A last), each
// drawing its own layer alone, and its dimmer, a clear sprite on camera B's layer before
// camera B, switched off until a hint dims the screen. False, with the failure noted,
// when a part cannot be made.
bool AddTutorialOverlay(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, const std::string& scene);

// The overlay's two layers as a culling mask; 0, with the failure noted, when the bundle
// lacks one.
int32_t TutorialOverlayLayerMask(GameContentWriter& writer);
// Takes the overlay's layers out of a scene camera's culling mask, so that what the overlay
// shows is drawn once, by its own camera.
void KeepTutorialOverlayOffCamera(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::Camera>& camera);
