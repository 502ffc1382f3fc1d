#pragma once
// The base of every message the package writes to a NetworkWriter and reads back from a
// NetworkReader: a derived message reads in Deserialize exactly what it writes in
// Serialize, in the same order.

#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
class NetworkMessageBase : public ScriptRuntime::Object
{
public:
    virtual void Deserialize(Ref<NetworkReader> reader) { (void)reader; }
    virtual void Serialize(Ref<NetworkWriter> writer) { (void)writer; }
};
} // namespace NuvroEngine::Networking
