#pragma once
// Where a screen point meets an interface rectangle's plane, in world space or in the
// rectangle's local space, as a camera sees it (none for an overlay canvas).

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine::UI
{
// The camera's ray through the point; without a camera (none or destroyed) a ray straight
// into the screen from 100 units in front of it.
NuvroEngine::Ray ScreenPointToRay(NuvroEngine::Camera* cam, NuvroEngine::Vector2 screenPos);
// Zero and false when the ray runs along the rect's plane or away from it.
bool ScreenPointToWorldPointInRectangle(NuvroEngine::RectTransform* rect, NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* cam,
                                        NuvroEngine::Vector3* worldPoint);
bool ScreenPointToLocalPointInRectangle(NuvroEngine::RectTransform* rect, NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* cam,
                                        NuvroEngine::Vector2* localPoint);
} // namespace NuvroEngine::UI
