/*
 * Plays back answers a test has put in public fields and records the calls received, then
 * registers the three behaviour classes with the script runtime under the test assembly.
 */
#include "ScriptApi/Networking/TestNetworkBehaviours.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
bool TestNetworkBehaviour::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    // Full state is marked by the fixed byte 0x11 and an update by m_StateByte, so a reader can
    // tell them apart. The byte is written even when the returned result is false.
    writer->WriteByte(initialState ? 0x11 : m_StateByte);
    return m_SerializeResult;
}

void TestNetworkBehaviour::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    (void)reader;
    m_Deserialized.push_back(initialState);
}

void TestNetworkBehaviour::OnStartServer()
{
    // Counted before the raise, so a failing start still shows in the counter.
    ++m_StartServers;
    if (m_FailOnStartServer)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the test behaviour fails to start");
}

bool TestNetworkBehaviour::OnRebuildObservers(Ref<System::Collections::Generic::List<Ref<NetworkConnection>>> observers, bool initialize)
{
    (void)initialize;
    // The chosen connections are added even when the method then returns false.
    for (const Ref<NetworkConnection>& conn : m_Chosen)
        observers->Add(conn);
    return m_ChoosesObservers;
}

bool TestNetworkBehaviour::OnCheckObserver(Ref<NetworkConnection> conn)
{
    (void)conn;
    return m_AcceptsObservers;
}

void TestNetworkBehaviour::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // m_Chosen is a native vector and is not registered as a field, so its references are handed
    // to the visitor here, each by address.
    for (Ref<NetworkConnection>& conn : static_cast<TestNetworkBehaviour*>(object)->m_Chosen)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&conn));
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(TestNetworkBehaviour, NetworkBehaviour, "ScriptLoop.Tests.dll", "NuvroEngine.Networking.Tests", "TestNetworkBehaviour")
{
    c.Traverse(&TestNetworkBehaviour::Traverse);
}

NUVRO_SCRIPT_CLASS(DerivedTestNetworkBehaviour, TestNetworkBehaviour, "ScriptLoop.Tests.dll", "NuvroEngine.Networking.Tests", "DerivedTestNetworkBehaviour")
{
}

NUVRO_SCRIPT_CLASS(OtherTestNetworkBehaviour, NetworkBehaviour, "ScriptLoop.Tests.dll", "NuvroEngine.Networking.Tests", "OtherTestNetworkBehaviour")
{
}
