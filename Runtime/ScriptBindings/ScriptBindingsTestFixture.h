#pragma once
// Test support for the bindings: the script host fixture with a script manager over the
// core and GUI module assemblies (the core script API, and a few classes of the test
// program's own defined in ScriptingClassCacheTests.cpp) and the proxies enrolled.

#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"

class ScriptBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterScriptingClassProxies();
    }
    NovaManager& StartDomain()
    {
        NovaManager& manager = MakeManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.IMGUIModule.dll"}, {0, 2, 2});
        manager.OnLoaded(kDefaultAwakeFromLoad);
        return manager;
    }
};
