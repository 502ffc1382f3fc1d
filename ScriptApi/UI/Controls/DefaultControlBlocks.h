#pragma once
// The building blocks of the ready-made controls, shared by every set of them: a root
// object of a size, a child object under a parent taking the parent's layer, sliced
// images and the usual rect settings.

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/Image.h"

namespace NuvroEngine::UI::DefaultControlBlocks
{
inline NuvroEngine::RectTransform* RectOf(const Ref<NuvroEngine::GameObject>& gameObject)
{
    return static_cast<NuvroEngine::RectTransform*>(gameObject->transform().Get());
}

// A new object of the name with a rect transform of that size.
inline Ref<NuvroEngine::GameObject> NewRoot(const char* name, NuvroEngine::Vector2 size)
{
    Ref<NuvroEngine::GameObject> root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    root->AddComponent<NuvroEngine::RectTransform>();
    RectOf(root)->set_sizeDelta(size);
    return root;
}

// The object and, all the way down, every child of its transform on the layer.
inline void ApplyLayer(NuvroEngine::GameObject* gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    for (int32_t i = 0; i < transform->childCount(); ++i)
        ApplyLayer(transform->GetChild(i)->gameObject().Get(), layer);
}

// Under the parent without keeping the world position, on the parent's layer; nothing
// without a parent.
inline void AttachToParent(const Ref<NuvroEngine::GameObject>& child, const Ref<NuvroEngine::GameObject>& parent)
{
    if (parent == nullptr)
        return;
    child->transform()->SetParent(parent->transform(), false);
    ApplyLayer(child.Get(), parent->layer());
}

inline Ref<NuvroEngine::GameObject> NewChild(const char* name, const Ref<NuvroEngine::GameObject>& parent)
{
    Ref<NuvroEngine::GameObject> created = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    created->AddComponent<NuvroEngine::RectTransform>();
    AttachToParent(created, parent);
    return created;
}

inline Ref<Image> AddSlicedImage(const Ref<NuvroEngine::GameObject>& gameObject, const Ref<NuvroEngine::Sprite>& sprite)
{
    Ref<Image> image = gameObject->AddComponent<Image>();
    image->set_sprite(sprite);
    image->set_type(Image::Type::Sliced);
    return image;
}

// Anchors (0, 0)-(1, 1), no size delta.
inline void Stretch(NuvroEngine::RectTransform* rect)
{
    rect->set_anchorMin(NuvroEngine::Vector2{0, 0});
    rect->set_anchorMax(NuvroEngine::Vector2{1, 1});
    rect->set_sizeDelta(NuvroEngine::Vector2{0, 0});
}

inline void Place(NuvroEngine::RectTransform* rect, NuvroEngine::Vector2 anchorMin, NuvroEngine::Vector2 anchorMax)
{
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}
} // namespace NuvroEngine::UI::DefaultControlBlocks
