/*
 * Small stateless helpers that lessons call to resolve a layer name, find a sprite's corner and
 * show a pointer at a point with its text looked up by key.
 */
#include "Game/Story/Tutorial/LessonSteps.h"

#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

int32_t LessonSteps::Layer(const char* name)
{
    return NuvroEngine::LayerMask::NameToLayer(System::String::New(name));
}

Vector3 LessonSteps::SpriteCorner(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    const Sprite2D::Rect bounds = sprite->Sprite().Bounds();
    const Vector3 position = sprite->transform()->position();
    // A sprite at (2, 3, 1) with bounds x -1, y -1, width 4 and height 2 gives (5, 4, 1); depth
    // comes from the transform alone.
    return Vector3{position.x + bounds.x + bounds.width, position.y + bounds.y + bounds.height, position.z};
}

void LessonSteps::PointAt(const Ref<TutorialPointer>& pointer, const char* textKey, int32_t mode, bool flipX, bool keepInView, Vector3 point)
{
    pointer->PointAtPosition(TutorialHubProcedures::Text(textKey), TutorialHubProcedures::AnchorCamera(), mode, flipX, keepInView, point);
}
} // namespace Game::Story
