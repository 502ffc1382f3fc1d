#pragma once
// Test support: sprite collections by resource path, kept in memory. Installs itself for
// its lifetime and records every path asked for.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"

namespace Sprite2DToolkit
{
class TestSpriteCollectionSource : public ISpriteCollectionSource
{
public:
    TestSpriteCollectionSource() { SetSpriteCollectionSource(this); }
    ~TestSpriteCollectionSource() override
    {
        if (SpriteCollectionSource() == this)
            SetSpriteCollectionSource(nullptr);
    }
    TestSpriteCollectionSource(const TestSpriteCollectionSource&) = delete;
    TestSpriteCollectionSource& operator=(const TestSpriteCollectionSource&) = delete;

    const Sprite2D::SpriteCollection* Load(const std::string& resourcePath) override
    {
        m_Asked.push_back(resourcePath);
        auto found = m_Collections.find(resourcePath);
        return found != m_Collections.end() ? found->second.get() : nullptr;
    }
    // A collection at the path, with one sprite of each name.
    Sprite2D::SpriteCollection& Add(const std::string& resourcePath, const std::vector<std::string>& spriteNames)
    {
        auto collection = std::make_unique<Sprite2D::SpriteCollection>(resourcePath, std::vector<std::string>{"atlas0"});
        for (const std::string& name : spriteNames)
        {
            Sprite2D::SpriteDefinition definition;
            definition.name = name;
            collection->Add(definition);
        }
        Sprite2D::SpriteCollection& added = *collection;
        m_Collections[resourcePath] = std::move(collection);
        return added;
    }

    std::map<std::string, std::unique_ptr<Sprite2D::SpriteCollection>> m_Collections;
    std::vector<std::string> m_Asked;
};
} // namespace Sprite2DToolkit
