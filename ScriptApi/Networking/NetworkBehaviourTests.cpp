// The networked behaviour base on the real player loop: dirty state waits for the send
// interval, the invoker table keeps the first registration of a hash and checks kind and
// class, synchronised fields mark their bit only on a change, and call names read back.

#include "ScriptApi/Networking/NetworkBehaviour.h"

#include <gtest/gtest.h>

#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkBehaviourTest : public NetworkObjectTest
{
protected:
    template<typename T>
    Ref<T> MakeBehaviour(const char* name)
    {
        ::GameObject* holder = MakeGameObject(name);
        AddScriptOn<NetworkIdentity>(holder);
        Ref<T> behaviour = AddScriptOn<T>(holder);
        holder->Activate();
        return behaviour;
    }
    // A handler that counts its calls on the test behaviour it is given.
    static NetworkInvokeDelegate Counting(const char* name)
    {
        return NetworkInvokeDelegate{ScriptRuntime::Delegate<void(Ref<NetworkBehaviour>, Ref<NetworkReader>)>(&CountCall), name};
    }
    static void CountCall(Ref<NetworkBehaviour> target, Ref<NetworkReader>)
    {
        ++static_cast<TestNetworkBehaviour*>(target.Get())->m_Commands;
    }
};

TEST_F(NetworkBehaviourTest, DirtyStateIsDueOnlyAfterTheSendIntervalSinceTheLastSend)
{
    Ref<TestNetworkBehaviour> behaviour = MakeBehaviour<TestNetworkBehaviour>("dirty");
    behaviour->ClearAllDirtyBits();
    m_Loop.Frame(0.2);
    EXPECT_EQ(-1, behaviour->GetDirtyChannel()) << "clean state is never due";

    behaviour->ClearAllDirtyBits();
    behaviour->SetDirtyBit(4);
    EXPECT_EQ(-1, behaviour->GetDirtyChannel());
    m_Loop.Frame(0.05);
    EXPECT_EQ(-1, behaviour->GetDirtyChannel()) << "0.05 s after the last send";
    m_Loop.Frame(0.06);
    EXPECT_EQ(0, behaviour->GetDirtyChannel()) << "0.11 s after the last send";
    behaviour->m_Channel = 2;
    EXPECT_EQ(2, behaviour->GetDirtyChannel());
    EXPECT_EQ(4u, behaviour->syncVarDirtyBits());
}

TEST_F(NetworkBehaviourTest, TheFirstRegistrationOfAHashWinsAndAnotherKindIsAnError)
{
    ScriptRuntime::Class* testClass = ScriptRuntime::ClassOf<TestNetworkBehaviour>();
    NetworkBehaviour::RegisterCommandDelegate(testClass, 7, Counting("CallCommandFire"));
    NetworkBehaviour::RegisterRpcDelegate(testClass, 7, Counting("CallRpcFire"));
    EXPECT_TRUE(NetworkBehaviour::ContainsCommandDelegate(7));
    EXPECT_FALSE(NetworkBehaviour::ContainsCommandDelegate(8));

    ScriptRuntime::Class* found = nullptr;
    NetworkInvokeDelegate function;
    {
        LogCapture log;
        EXPECT_FALSE(NetworkBehaviour::GetInvokerForHashClientRpc(7, &found, &function));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "a hash of another kind is an error";
        EXPECT_EQ(nullptr, found);
        EXPECT_FALSE(NetworkBehaviour::GetInvokerForHashSyncEvent(99, &found, &function));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "an unknown hash is no error";
    }
    ASSERT_TRUE(NetworkBehaviour::GetInvokerForHashCommand(7, &found, &function));
    EXPECT_EQ(testClass, found);
    EXPECT_EQ("CallCommandFire", function.methodName);
}

TEST_F(NetworkBehaviourTest, InvokingChecksTheKindAndTheDeclaringClass)
{
    ScriptRuntime::Class* testClass = ScriptRuntime::ClassOf<TestNetworkBehaviour>();
    NetworkBehaviour::RegisterCommandDelegate(testClass, 20, Counting("CallCommandA"));
    NetworkBehaviour::RegisterSyncListDelegate(testClass, 21, Counting("CallListB"));
    NetworkBehaviour::RegisterEventDelegate(ScriptRuntime::ClassOf<OtherTestNetworkBehaviour>(), 22, Counting("CallEventC"));
    Ref<TestNetworkBehaviour> own = MakeBehaviour<TestNetworkBehaviour>("own");
    Ref<DerivedTestNetworkBehaviour> derived = MakeBehaviour<DerivedTestNetworkBehaviour>("derived");
    Ref<OtherTestNetworkBehaviour> other = MakeBehaviour<OtherTestNetworkBehaviour>("other");

    EXPECT_TRUE(derived->InvokeCommand(20, nullptr)) << "a command reaches a derived class";
    EXPECT_FALSE(derived->InvokeSyncList(21, nullptr)) << "a list change needs the exact class";
    EXPECT_TRUE(own->InvokeSyncList(21, nullptr));
    EXPECT_FALSE(other->InvokeCommand(20, nullptr)) << "an unrelated class";
    EXPECT_FALSE(own->InvokeRpc(20, nullptr)) << "the hash is a command, not a client call";
    EXPECT_FALSE(own->InvokeCommand(12345, nullptr));
    EXPECT_TRUE(own->InvokeSyncEvent(22, nullptr)) << "events check no class";
    EXPECT_EQ(1, derived->m_Commands);
    EXPECT_EQ(2, own->m_Commands);
}

TEST_F(NetworkBehaviourTest, ASynchronisedFieldMarksItsBitOnlyWhenItChanges)
{
    Ref<TestNetworkBehaviour> behaviour = MakeBehaviour<TestNetworkBehaviour>("fields");
    int32_t field = 5;
    behaviour->SetSyncVar(5, &field, 2u);
    EXPECT_EQ(0u, behaviour->syncVarDirtyBits());
    behaviour->SetSyncVar(6, &field, 2u);
    EXPECT_EQ(2u, behaviour->syncVarDirtyBits());
    EXPECT_EQ(6, field);

    Ref<NetworkIdentity> target = MakeNetworked("target");
    target->SetNetworkInstanceId(NetworkObjectId::Of(9));
    Ref<NuvroEngine::GameObject> objectField;
    NetworkObjectId idField = NetworkObjectId::Zero();
    behaviour->set_syncVarHookGuard(true);
    behaviour->SetSyncVarGameObject(target->gameObject(), &objectField, 8u, &idField);
    EXPECT_EQ(2u, behaviour->syncVarDirtyBits()) << "nothing changes while the hook guard is set";
    behaviour->set_syncVarHookGuard(false);
    behaviour->SetSyncVarGameObject(target->gameObject(), &objectField, 8u, &idField);
    EXPECT_EQ(10u, behaviour->syncVarDirtyBits());
    EXPECT_EQ(9u, idField.m_Value);
    EXPECT_EQ(target->gameObject().Get(), objectField.Get());
}

TEST_F(NetworkBehaviourTest, CallNamesReadBackWithoutTheirPrefixAndUnknownHashesAsNumbers)
{
    NetworkBehaviour::RegisterCommandDelegate(ScriptRuntime::ClassOf<TestNetworkBehaviour>(), 30, Counting("CallCommandFire"));
    NetworkBehaviour::RegisterRpcDelegate(ScriptRuntime::ClassOf<TestNetworkBehaviour>(), 31, Counting("Jump"));
    EXPECT_EQ("12345", NetworkBehaviour::GetCmdHashCmdName(12345));
    EXPECT_EQ("-4", NetworkBehaviour::GetCmdHashHandlerName(-4));
    EXPECT_EQ(nullptr, NetworkBehaviour::GetInvoker(12345).Get());
    EXPECT_EQ("Fire", NetworkBehaviour::GetCmdHashCmdName(30));
    EXPECT_EQ("Jump", NetworkBehaviour::GetCmdHashRpcName(31)) << "a name without the prefix stays whole";
    EXPECT_EQ("Command:CallCommandFire", NetworkBehaviour::GetCmdHashHandlerName(30));
    EXPECT_EQ("Command:NuvroEngine.Networking.Tests.TestNetworkBehaviour:CallCommandFire", System::String::Utf8Of(NetworkBehaviour::GetInvoker(30)));
}
} // namespace
