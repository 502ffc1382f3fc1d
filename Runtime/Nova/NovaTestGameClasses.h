#pragma once
// The game classes of the script asset, method cache and script reference tests
// (registered in NovaTestClassesTests.cpp).

#include "Runtime/Nova/NovaTestSupport.h"

namespace NovaTestClasses
{
class Player : public NovaBehaviourScript
{
public:
    void ctor();
    void Update() {}
    static int s_Constructed;
};
class Settings : public ScriptableObject
{
};
class Config : public ScriptableObject
{
};
class Ordered : public NovaBehaviourScript
{
};
// Its constructor throws.
class Refusing : public NovaBehaviourScript
{
public:
    void ctor();
};
class Outer : public ScriptRuntime::Object
{
};
class Middle : public ScriptRuntime::Object
{
};
class Inner : public NovaBehaviourScript
{
};
class LooseThing : public ScriptRuntime::Object
{
};
} // namespace NovaTestClasses
