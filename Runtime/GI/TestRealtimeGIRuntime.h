#pragma once
// A real-time GI runtime for tests: it owns one falloff table (values 0, 1, ..., 15) and
// can swap it for a new one, as a runtime does when its table is rebuilt.

#include "Runtime/GI/RealtimeGIRuntime.h"

class TestRealtimeGIRuntime final : public RealtimeGIRuntime
{
public:
    TestRealtimeGIRuntime() { Rebuild(); }
    ~TestRealtimeGIRuntime() override { m_Table->Release(); }
    LightFalloffTable* GetLightFalloffTable() override { return m_Table; }
    // A new table in place of the current one (the runtime's reference moves to it).
    void Rebuild()
    {
        float values[16];
        for (int i = 0; i < 16; ++i)
            values[i] = float(i);
        LightFalloffTable* fresh = LightFalloffTable::Create(values);
        if (m_Table != nullptr)
            m_Table->Release();
        m_Table = fresh;
    }

private:
    LightFalloffTable* m_Table = nullptr;
};
