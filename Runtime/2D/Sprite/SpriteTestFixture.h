/*
 * Registers the texture, atlas and sprite classes and makes objects for tests, remembering each by
 * instance id instead of by pointer. The teardown looks the ids up again, so an object that a test
 * has already destroyed is passed over.
 */
#pragma once
// Test support of the sprite classes: textures, atlases and sprites registered; the objects
// a test makes through Make are destroyed after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"

class SpriteTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterSpriteAtlasClass();
        RegisterSpriteClass();
    }
    void TearDown() override
    {
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        // The base fixture is torn down last, after the objects made on top of it.
        ObjectModelTest::TearDown();
    }
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Sets the sprite's rectangle only; the texture rectangle of its render record keeps its
    // default.
    Sprite* MakeSprite(float width, float height)
    {
        Sprite* sprite = Make<Sprite>();
        sprite->GetStored().m_Rect = Rectf(0, 0, width, height);
        return sprite;
    }
    std::vector<int32_t> m_Objects;
};
