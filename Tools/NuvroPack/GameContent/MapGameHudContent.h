#pragma once
// The district map's head-up display (the GameHud) a map scene carries.

#include <string>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameContentWriter;

namespace NuvroEngine
{
class Material;
class Mesh;
}

// The display on a "GameHud" child of the scene's root, apart from the map's hub (which
// the tutorial's map lock switches off while the hub button must stay pressable): its
// orthographic camera, clearing depth only and drawn after the map camera, which draws the
// UI layer and the tutorial pointer's layer alone (the map camera leaves both to it); the
// primary, hub and tertiary buttons on the UI layer, each drawn as a square face of the
// block mesh in the material given and taking touches on that square in the camera's world; the bottom bar in its place on screen; the pop-up, hidden; the panel
// group with the two panels; and the fader. False, with the failure noted, when a part
// cannot be made.
bool AddMapGameHud(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, const ScriptRuntime::Ref<NuvroEngine::Camera>& mapCamera,
                   const ScriptRuntime::Ref<NuvroEngine::Mesh>& block, const ScriptRuntime::Ref<NuvroEngine::Material>& buttonMaterial, const std::string& scene);
