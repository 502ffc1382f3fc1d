#pragma once
// Test support for the bindings: the script host fixture with a script manager over the
// core and GUI module assemblies of the test program (a few classes each, defined in
// ScriptingClassCacheTests.cpp) and the proxies enrolled.

#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace ScriptBindingsTestClasses
{
extern bool s_QuitRaises;
extern int s_FocusChanges;
}

class ScriptBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ScriptBindingsTestClasses::s_QuitRaises = false;
        ScriptBindingsTestClasses::s_FocusChanges = 0;
        RegisterScriptingClassProxies();
    }
    NovaManager& StartDomain()
    {
        NovaManager& manager = MakeManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.IMGUIModule.dll"}, {0, 2, 2});
        manager.OnLoaded(kDefaultAwakeFromLoad);
        return manager;
    }
};
