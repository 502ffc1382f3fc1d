#pragma once
// The toolkit's text meshes, bars and sliced sprites as components of game objects, so
// that a prefab's widget refers to them as its parts (stored references) and draws into
// them once loaded. Each component owns its part.

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class TextMeshComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::TextMesh& Text() { return m_Text; }

    Sprite2D::TextMesh m_Text;
};

class BarComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::Bar& Bar() { return m_Bar; }

    Sprite2D::Bar m_Bar;
};

class SlicedSpriteComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::SlicedSprite& Sprite() { return m_Sprite; }

    Sprite2D::SlicedSprite m_Sprite;
};
} // namespace Sprite2DToolkit
