#pragma once
// Test support: a VR device that notes the name of every operation called on it, in
// order, and answers each with what it is set to answer (the no-device value otherwise).

#include <string>
#include <vector>

#include "Runtime/Interfaces/ModuleInterfaces.h"

class RecordingVRDevice : public IVRDevice
{
public:
#define NUVRO_VR_RECORD(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    Return Name Parameters Qualifier override \
    { \
        m_Calls.push_back(#Name); \
        return NoDevice; \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_RECORD)
#pragma GCC diagnostic pop
#undef NUVRO_VR_RECORD

    const std::vector<std::string>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

private:
    mutable std::vector<std::string> m_Calls;
};
