#pragma once
// Test support: the script runtime started with one game script class whose fields cover
// what animation binds: float, bool, int, double, string, an enumeration, a nested value
// type and a reference to a class that stands for an engine object.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

struct AnimatedScriptClasses
{
    ScriptRuntime::Class* mover = nullptr;  // "Game.Mover"
    ScriptRuntime::Class* offset = nullptr; // "Game.Offset" {float x, float y}
    ScriptRuntime::Class* mode = nullptr;   // "Game.Mode", an int enumeration
    ScriptRuntime::Class* thing = nullptr;  // "Game.Thing", stands for an engine object

    void Build()
    {
        ScriptRuntime::Class* single = ScriptRuntime::FindCorlibClass("System", "Single");
        ScriptRuntime::Class* int32 = ScriptRuntime::FindCorlibClass("System", "Int32");
        ScriptRuntime::ClassBuilder offsetBuilder("Animated.Tests.dll", "Game", "Offset");
        offsetBuilder.ValueType(0, 1);
        offsetBuilder.AddField("x", ScriptRuntime::TypeOfClass(single));
        offsetBuilder.AddField("y", ScriptRuntime::TypeOfClass(single));
        offset = offsetBuilder;
        ScriptRuntime::ClassBuilder modeBuilder("Animated.Tests.dll", "Game", "Mode");
        modeBuilder.Enum(int32);
        mode = modeBuilder;
        thing = ScriptRuntime::ClassBuilder("Animated.Tests.dll", "Game", "Thing");
        ScriptRuntime::ClassBuilder moverBuilder("Animated.Tests.dll", "Game", "Mover");
        moverBuilder.AddField("speed", ScriptRuntime::TypeOfClass(single));
        moverBuilder.AddField("visible", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Boolean")));
        moverBuilder.AddField("count", ScriptRuntime::TypeOfClass(int32));
        moverBuilder.AddField("ratio", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Double")));
        moverBuilder.AddField("label", ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "String")));
        moverBuilder.AddField("mode", ScriptRuntime::TypeOfClass(mode));
        moverBuilder.AddField("offset", ScriptRuntime::TypeOfClass(offset));
        moverBuilder.AddField("target", ScriptRuntime::TypeOfClass(thing));
        mover = moverBuilder;
    }
    const ScriptRuntime::Field& Field(const char* name) const { return *ScriptRuntime::FindField(mover, name); }
};

class AnimatedScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Animated Script Tests");
        m_Classes.Build();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }

    AnimatedScriptClasses m_Classes;
};
