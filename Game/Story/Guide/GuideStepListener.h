#pragma once
// Test support: a script object that keeps the steps a guide announces, in order.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace GuideTestSupport
{
class GuideStepListener : public ScriptRuntime::Object
{
public:
    void OnStep(int32_t step) { m_Steps.push_back(step); }
    std::vector<int32_t> m_Steps;
};
} // namespace GuideTestSupport
