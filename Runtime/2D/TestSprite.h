#pragma once
// Test double of a sprite: a named object whose sprite values are plain fields behind
// the sprite access. Tests register it with RegisterTestSpriteClass.

#include "Runtime/2D/SpriteAccess.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"

class TestSprite : public NamedObject, public SpriteAccess
{
public:
    TestSprite(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    const Rectf& GetRect() const override { return rect; }
    Vector2f GetNormalizedPivot() const override { return pivot; }
    Vector4f GetBorder() const override { return border; }
    float GetPixelsPerUnit() const override { return pixelsPerUnit; }
    const SpriteRenderData& GetRenderData() const override { return renderData; }
    Vector4f GetInnerUVs() const override { return innerUVs; }
    Vector4f GetOuterUVs() const override { return outerUVs; }
    Vector4f GetPadding() const override { return padding; }
    AABB GetBounds() const override { return bounds; }

    Rectf rect;
    Vector2f pivot = Vector2f(0.5f, 0.5f);
    Vector4f border = Vector4f(0, 0, 0, 0);
    float pixelsPerUnit = 100.0f;
    SpriteRenderData renderData;
    Vector4f innerUVs = Vector4f(0, 0, 1, 1);
    Vector4f outerUVs = Vector4f(0, 0, 1, 1);
    Vector4f padding = Vector4f(0, 0, 0, 0);
    AABB bounds;
};

inline void RegisterTestSpriteClass()
{
    RegisterObjectClass({&TestSprite::s_Type, NamedObject::GetTypeStatic(), "Sprite", "", "Core", 213, sizeof(TestSprite), &ProduceObjectOfType<TestSprite>});
}
