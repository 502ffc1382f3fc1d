#pragma once
// Draws the toolkit sprite of its game object through the object's mesh filter, whose
// renderer shows it: the object's sprite component, clipped sprite, sliced sprite or
// sprite animator's sprite, the first in that order that shows a definition of its
// collection (an object may hold a tinted sprite beside the clip player that shows). In its late update, after the
// frame's game code has set the sprite, the geometry goes into the filter's mesh when it
// was rebuilt or its colour changed since it was last drawn; a sprite without a
// definition draws nothing. The mesh is the drawer's own and goes with it.

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Sprite2DToolkit
{
class SpriteDrawer : public NuvroEngine::NovaBehaviour
{
public:
    void LateUpdate();
    void OnDestroy();
    // The sprite drawn: the first showing a definition, else the first held, else null.
    Sprite2D::Sprite* DrawnSprite();
    // Whether the next late update puts the geometry into the mesh.
    bool NeedsDrawing();
    bool NeedsDrawing(Sprite2D::Sprite* sprite);

    ScriptRuntime::Ref<NuvroEngine::Mesh> m_Mesh;
    // What the mesh holds: the sprite's build and its colour when last drawn (no build yet
    // drawn: -1).
    int32_t m_DrawnBuild = -1;
    Sprite2D::Color m_DrawnColour;
};
} // namespace Sprite2DToolkit
