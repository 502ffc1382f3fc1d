#pragma once
// Test double of a sprite as the atlas manager sees it: a named object with plain atlas
// tags and render-data key that records every atlas it was bound to. Tests register it
// with RegisterTestAtlasSpriteClass.

#include <vector>

#include "Runtime/2D/SpriteAtlas/AtlasSprite.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"

class TestAtlasSprite : public NamedObject, public AtlasSprite
{
public:
    TestAtlasSprite(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    const dynamic_array<core::string>& GetAtlasTags() const override { return tags; }
    SpriteRenderDataKey GetRenderDataKey() const override { return key; }
    const char* GetSpriteName() const override { return GetName(); }
    void SetSpriteAtlas(SpriteAtlas* atlas) override { boundTo.push_back(atlas != nullptr ? atlas->GetInstanceID() : 0); }

    dynamic_array<core::string> tags{kMemDynamicArray};
    SpriteRenderDataKey key;
    std::vector<int32_t> boundTo;
};

inline void RegisterTestAtlasSpriteClass()
{
    RegisterObjectClass({&TestAtlasSprite::s_Type, NamedObject::GetTypeStatic(), "Sprite", "", "Core", 213, sizeof(TestAtlasSprite),
                         &ProduceObjectOfType<TestAtlasSprite>});
}
