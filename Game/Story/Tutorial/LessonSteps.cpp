#include "Game/Story/Tutorial/LessonSteps.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

int LessonFlag::ListenToClick(const Ref<Sprite2DToolkit::UIItemComponent>& item)
{
    Raised = false;
    Ref<LessonFlag> self(this);
    return item->Item().OnClick.Add([self] { self->Set(); });
}

void LessonFlag::StopListening(const Ref<Sprite2DToolkit::UIItemComponent>& item, int handler)
{
    if (NuvroEngine::Object::op_Implicit(item.Get()))
        item->Item().OnClick.Remove(handler);
}

Ref<System::String> LessonSteps::Text(const char* key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key, kTutorialSheet));
}

int32_t LessonSteps::Layer(const char* name)
{
    return NuvroEngine::LayerMask::NameToLayer(System::String::New(name));
}

Ref<TutorialPointer> LessonSteps::SpawnPointer(const char* layer)
{
    Ref<TutorialPointer> pointer = Game::Core::ObjectPool::Spawn<TutorialPointer>(System::String::New(kPointerPath), Vector3{}, true);
    pointer->SetLayer(Layer(layer));
    return pointer;
}

Vector3 LessonSteps::ToPointerCamera(const Ref<NuvroEngine::GameObject>& target, const Ref<TutorialPointer>& pointer, Vector3 world)
{
    return Game::Core::GameCamera::ConvertPosition(Game::Core::GameCamera::FindCameraFor(target), Game::Core::GameCamera::FindCameraFor(pointer->gameObject()),
                                                   world);
}

Vector3 LessonSteps::SpriteCorner(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    const Sprite2D::Rect bounds = sprite->Sprite().Bounds();
    const Vector3 position = sprite->transform()->position();
    return Vector3{position.x + bounds.x + bounds.width, position.y + bounds.y + bounds.height, position.z};
}

void LessonSteps::PointAt(const Ref<TutorialPointer>& pointer, const char* textKey, int32_t mode, bool flipX, bool keepInView, Vector3 point)
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    pointer->PointAtPosition(Text(textKey), camera != nullptr ? camera->Camera() : nullptr, mode, flipX, keepInView, point);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::LessonFlag, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "LessonFlag")
{
    using Game::Story::LessonFlag;
    c.Field("Raised", &LessonFlag::Raised);
    c.Method("Set", &LessonFlag::Set);
    c.Method("SetWith", &LessonFlag::SetWith);
}
