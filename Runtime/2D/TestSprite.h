/*
 * Serves sprite values straight from public fields, so a test writes a field and the next getter
 * returns it. Users join one list through AddSpriteUser; the change notice and the destructor each
 * walk a copy of that list. RegisterTestSpriteClass hands the static type record and a factory to
 * the object system, with NamedObject as the base.
 */
#pragma once
// Test double of a sprite: a named object whose sprite values are plain fields behind
// the sprite access and the renderers' sprite interface. It keeps its users in a list,
// tells them of a change when asked and of its destruction when it goes. Tests register it
// with RegisterTestSpriteClass.

#include <algorithm>
#include <vector>

#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"

class TestSprite : public NamedObject, public RenderableSprite
{
public:
    TestSprite(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    ~TestSprite() override
    {
        // A user may answer by calling RemoveSpriteUser, which erases from the member list and
        // would invalidate the iterators of a loop over it.
        const std::vector<SpriteUser*> told = users;
        for (SpriteUser* user : told)
            user->OnSpriteDestroyed();
    }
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
    // Adds without looking for duplicates: a user added twice is told twice.
    void AddSpriteUser(SpriteUser& user) override { users.push_back(&user); }
    // Drops every entry of the user, also one added twice; a user not in the list changes nothing.
    void RemoveSpriteUser(SpriteUser& user) override { users.erase(std::remove(users.begin(), users.end(), &user), users.end()); }
    bool IsMeshCurrent() const override { return meshCurrent; }
    bool PrepareMesh() override
    {
        // Counts failed attempts too, and leaves meshCurrent as the test set it.
        ++prepareCount;
        return meshData != nullptr;
    }
    SharedMeshData* GetMeshData() const override { return meshData; }
    void* GetGpuMesh() const override { return gpuMesh; }
    uint32_t GetRuntimeID() const override { return runtimeID; }
    void TellUsersOfChange()
    {
        // Users that come or go during the calls change the member list only, which counts from
        // the next notice on.
        const std::vector<SpriteUser*> told = users;
        for (SpriteUser* user : told)
            user->OnSpriteChanged();
    }

    Rectf rect;
    Vector2f pivot = Vector2f(0.5f, 0.5f);
    Vector4f border = Vector4f(0, 0, 0, 0);
    float pixelsPerUnit = 100.0f;
    SpriteRenderData renderData;
    Vector4f innerUVs = Vector4f(0, 0, 1, 1);
    Vector4f outerUVs = Vector4f(0, 0, 1, 1);
    Vector4f padding = Vector4f(0, 0, 0, 0);
    AABB bounds;
    std::vector<SpriteUser*> users;
    bool meshCurrent = true;
    int prepareCount = 0;
    SharedMeshData* meshData = nullptr; // held by the test
    void* gpuMesh = nullptr;
    uint32_t runtimeID = 0;
};

inline void RegisterTestSpriteClass()
{
    // Registered under the name "Sprite", not the C++ class name, so a lookup by that name finds
    // the double.
    RegisterObjectClass({&TestSprite::s_Type, NamedObject::GetTypeStatic(), "Sprite", "", "Core", 213, sizeof(TestSprite), &ProduceObjectOfType<TestSprite>});
}
