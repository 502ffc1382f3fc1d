#pragma once
// The native mirrors of the transport's configurations (namespace NuvroEngine.Networking):
// each creates the transport's record and copies a script-side configuration into it,
// one call per value in a fixed order, when the configuration is handed to the transport.
// A mirror's only field is its record's handle, first in the object, where the transport
// reads it; the handle is released once, by Dispose or when the mirror dies.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
class TransportRecordMirror : public ScriptRuntime::Object
{
public:
    System::IntPtr m_Ptr;
};

class ConnectionConfigInternal final : public TransportRecordMirror
{
public:
    ~ConnectionConfigInternal() override;
    void ctor(Ref<ConnectionConfig> config);
    void Dispose();
    // Releases as Dispose does, whatever the argument (the finaliser's form).
    void Dispose(bool disposing);
};

class GlobalConfigInternal final : public TransportRecordMirror
{
public:
    ~GlobalConfigInternal() override;
    void ctor(Ref<GlobalConfig> config);
    void Dispose();
    // Releases as Dispose does, whatever the argument (the finaliser's form).
    void Dispose(bool disposing);
};

class HostTopologyInternal final : public TransportRecordMirror
{
public:
    ~HostTopologyInternal() override;
    void ctor(Ref<HostTopology> topology);
    void Dispose();
    // Releases as Dispose does, whatever the argument (the finaliser's form).
    void Dispose(bool disposing);
};

class ConnectionSimulatorConfigInternal final : public TransportRecordMirror
{
public:
    ~ConnectionSimulatorConfigInternal() override;
    void ctor(Ref<ConnectionSimulatorConfig> config);
    void Dispose();
    // Releases as Dispose does, whatever the argument (the finaliser's form).
    void Dispose(bool disposing);
};
} // namespace NuvroEngine::Networking
