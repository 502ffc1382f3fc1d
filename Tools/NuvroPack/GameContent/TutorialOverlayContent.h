#pragma once
// The tutorial overlay a hint scene carries, and the three prefabs it shows.

#include <string>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine
{
class RuntimeAnimatorController;
}

class GameContentWriter;

// The gesture hint, the label and the caption at the paths the overlay spawns them from
// (the bundle is refused when the manifest records others):
// - the hint: the hint behaviour on the root; its "Hand", "Marker" and "Arrow" sprites,
//   switched off until shown, the hand and the marker with animators playing the gesture
//   controller;
// - the label: the label behaviour and an animator playing the widgets' controller on the
//   root; "TextAnchor" holding the "Text" label, the "Pointer" sprite and the "Extra"
//   sprite the layouts switch off;
// - the caption: the caption behaviour on the root and its "Text" label.
// Manifest lines: story.overlay-hint-prefab, story.overlay-label-prefab,
// story.overlay-caption-prefab (paths). Without a controller (one the writer refused) the
// parts that play it get no animator.
void WriteTutorialOverlayPrefabs(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController>& widgets,
                                 const ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController>& gestures);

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
