#pragma once
// Test sprites for code that reads physics shapes: each stands for a sprite with the
// stored paths and the outlines its generator answers, and records the last generator
// call. Install() fills the sprite services; the destructor empties them.

#include <deque>

#include "Runtime/2D/SpritePhysicsShape.h"

class TestSpritePhysicsShapes
{
public:
    struct Record
    {
        SpriteOutlinePaths stored;
        SpriteOutlinePaths generated;
        int calls = 0;
        int alphaThreshold = -1;
        bool keepHoles = false;
        int extrusion = -100;
        float detail = -1.0f;
    };

    TestSpritePhysicsShapes()
    {
        SpritePhysicsShapeServices& services = GetSpritePhysicsShapeServices();
        services.getPhysicsShape = &GetPhysicsShape;
        services.generatePhysicsShape = &GeneratePhysicsShape;
    }
    ~TestSpritePhysicsShapes()
    {
        ResetSpritePhysicsShapeServices();
    }
    TestSpritePhysicsShapes(const TestSpritePhysicsShapes&) = delete;
    TestSpritePhysicsShapes& operator=(const TestSpritePhysicsShapes&) = delete;

    // A stand-in sprite: the address of its record, never read as a sprite.
    const Sprite& Add(SpriteOutlinePaths stored, SpriteOutlinePaths generated)
    {
        Record& record = m_Records.emplace_back();
        record.stored = std::move(stored);
        record.generated = std::move(generated);
        return *reinterpret_cast<const Sprite*>(&record);
    }
    static Record& RecordOf(const Sprite& sprite) { return *const_cast<Record*>(reinterpret_cast<const Record*>(&sprite)); }

private:
    static const SpriteOutlinePaths* GetPhysicsShape(const Sprite& sprite)
    {
        const Record& record = RecordOf(sprite);
        return record.stored.empty() ? nullptr : &record.stored;
    }
    static void GeneratePhysicsShape(const Sprite& sprite, int alphaThreshold, bool keepHoles, SpriteOutlinePaths& paths, int extrusion, float detail)
    {
        Record& record = RecordOf(sprite);
        ++record.calls;
        record.alphaThreshold = alphaThreshold;
        record.keepHoles = keepHoles;
        record.extrusion = extrusion;
        record.detail = detail;
        paths = record.generated;
    }

    std::deque<Record> m_Records;
};
