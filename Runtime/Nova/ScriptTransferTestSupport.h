#pragma once
// Test support for the script field transfers: a loaded script manager and the script
// transfer handlers registered, their tables released again after each test.

#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"

class ScriptTransferTest : public NovaTest
{
protected:
    void SetUp() override
    {
        NovaTest::SetUp();
        MakeManager();
        RegisterScriptTransferHandlers();
    }
    void TearDown() override
    {
        ReleaseScriptTransferHandlerTables();
        NovaTest::TearDown();
    }
};
