#pragma once
// Test support: a notice object as its prefab holds one (the backdrop sprite and the
// button on the root, the panel a child), handed to the object pool under its name. The
// labels stand alone: the rich-text components are no engine components in tests, so a
// clone would lose them, and the notice itself is pooled instead. The first release of a
// name makes its pool, which takes the object in its next pass: step one frame before
// showing.

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
inline ScriptRuntime::Ref<NuvroEngine::GameObject> PoolTestNotice(const char* name)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    ScriptRuntime::Ref<NuvroEngine::GameObject> panel = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Panel"));
    panel->transform()->SetParent(root->transform(), false);
    ScriptRuntime::Ref<NoticePopup> notice = root->AddComponent<NoticePopup>();
    notice->backdrop = root->AddComponent<Sprite2DToolkit::SpriteComponent>();
    notice->closeButton = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    notice->panel = panel->transform();
    notice->titleText = ScriptRuntime::New<RichText::RichTextBase>();
    notice->bodyText = ScriptRuntime::New<RichText::RichTextBase>();
    notice->buttonText = ScriptRuntime::New<RichText::RichTextBase>();
    notice->ResetVisuals();
    ObjectPool::Release(root, true);
    return root;
}
} // namespace Game::Core
