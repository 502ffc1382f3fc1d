/*
 * Carries messages between a host's server and its own client by method calls, through two
 * connection classes that override the same four sends. The server's end passes messages and bytes
 * to the local client and reports true; the client's end calls static NetworkServer functions and
 * returns their answer. Timing decides who copies: bytes for the client wait for its next update
 * and are copied, while bytes for the server are handled inside the call. The registration blocks
 * at the end make both classes known to scripts.
 */
#include "ScriptApi/Networking/NetworkLocalConnections.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
// This is an ordinary method, not a C++ constructor, so the base ctor has to be called explicitly.
// The sends below use m_LocalClient without a check and need this to have run first.
void NetworkLocalClientConnection::ctor(Ref<NetworkLocalClient> localClient)
{
    NetworkConnection::ctor();
    m_Address = System::String::New(kLocalConnectionAddress);
    m_LocalClient = std::move(localClient);
}

Ref<NetworkLocalClient> NetworkLocalClientConnection::localClient() const
{
    return m_LocalClient;
}

// True means the message was handed to the client, not that a handler took it; the client
// dispatches it in a later Update(). Channel 0 is used.
bool NetworkLocalClientConnection::Send(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    m_LocalClient->InvokeHandlerOnClient(msgType, std::move(msg), 0);
    return true;
}

bool NetworkLocalClientConnection::SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId)
{
    m_LocalClient->InvokeHandlerOnClient(msgType, std::move(msg), channelId);
    return true;
}

bool NetworkLocalClientConnection::SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    (void)numBytes;
    // The client reads the frame a frame later: a copy, so that the sender may reuse its
    // array at once.
    Ref<ByteArray> copy;
    // A null array is passed on as null. Otherwise the copy takes the array's full length, so a
    // count of 1 with an 8-byte array still sends 8 bytes.
    if (bytes.Get() != nullptr)
    {
        copy = ScriptRuntime::NewArray<uint8_t>(bytes->Length());
        std::copy(bytes->begin(), bytes->end(), copy->begin());
    }
    m_LocalClient->InvokeBytesOnClient(std::move(copy), channelId);
    return true;
}

bool NetworkLocalClientConnection::SendWriter(Ref<NetworkWriter> writer, int32_t channelId)
{
    // The written bytes, copied: writers are reused before the client's next update.
    m_LocalClient->InvokeBytesOnClient(writer->ToArray(), channelId);
    return true;
}

// As at the other end, the base ctor is called by hand before the address and the server are set.
void NetworkLocalServerConnection::ctor(Ref<NetworkServer> localServer)
{
    NetworkConnection::ctor();
    m_Address = System::String::New(kLocalConnectionAddress);
    m_LocalServer = std::move(localServer);
}

Ref<NetworkServer> NetworkLocalServerConnection::localServer() const
{
    return m_LocalServer;
}

// Passes itself as the sender. The handler runs before this returns, and the result is false when
// the server has no handler for the type.
bool NetworkLocalServerConnection::Send(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    return NetworkServer::InvokeHandlerOnServer(Ref<NetworkLocalServerConnection>(this), msgType, std::move(msg), 0);
}

bool NetworkLocalServerConnection::SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId)
{
    return NetworkServer::InvokeHandlerOnServer(Ref<NetworkLocalServerConnection>(this), msgType, std::move(msg), channelId);
}

// Here the count matters, unlike at the server's end. Zero and negative counts are refused before
// the array is looked at; the log filter can hide the error but doesn't change the result.
bool NetworkLocalServerConnection::SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    if (numBytes <= 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("local connection: SendBytes with no bytes");
        return false;
    }
    // The array goes on without a copy, since the server is done with it when the call returns.
    return NetworkServer::InvokeBytes(Ref<NetworkLocalServerConnection>(this), std::move(bytes), numBytes, channelId);
}

bool NetworkLocalServerConnection::SendWriter(Ref<NetworkWriter> writer, int32_t channelId)
{
    Ref<ByteArray> bytes = writer->AsArray();
    // The length is read before the call because bytes is moved from in the argument list, and C++
    // doesn't fix the order in which arguments are evaluated.
    const int32_t count = bytes->Length();
    return NetworkServer::InvokeBytes(Ref<NetworkLocalServerConnection>(this), std::move(bytes), count, channelId);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Names are given as text, so renaming a C++ method leaves the script name as it is. The four
// sends are marked virtual, matching the overrides in C++.
NUVRO_SCRIPT_CLASS(NetworkLocalClientConnection, NetworkConnection, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLocalClientConnection")
{
    c.Field("m_LocalClient", &NetworkLocalClientConnection::m_LocalClient, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", &NetworkLocalClientConnection::ctor);
    c.Method("Send", &NetworkLocalClientConnection::Send).Virtual();
    c.Method("SendByChannel", &NetworkLocalClientConnection::SendByChannel).Virtual();
    c.Method("SendBytes", &NetworkLocalClientConnection::SendBytes).Virtual();
    c.Method("SendWriter", &NetworkLocalClientConnection::SendWriter).Virtual();
}

// Mirrors the block above for the client's end; a send added to one class needs its own entry
// here.
NUVRO_SCRIPT_CLASS(NetworkLocalServerConnection, NetworkConnection, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLocalServerConnection")
{
    c.Field("m_LocalServer", &NetworkLocalServerConnection::m_LocalServer, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", &NetworkLocalServerConnection::ctor);
    c.Method("Send", &NetworkLocalServerConnection::Send).Virtual();
    c.Method("SendByChannel", &NetworkLocalServerConnection::SendByChannel).Virtual();
    c.Method("SendBytes", &NetworkLocalServerConnection::SendBytes).Virtual();
    c.Method("SendWriter", &NetworkLocalServerConnection::SendWriter).Virtual();
}
