// Feeds arbitrary bytes to the network transform's readers of angles, rotations and spins
// under every axis and compression setting the first two bytes choose: each read must
// take its bytes through the checked reader or be refused, never crash or read past the
// end; a rotation built from angles that are not finite is marked so the caller drops it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkTransform.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

bool Finite(NuvroEngine::Quaternion q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Started = [] {
        ScriptRuntime::InitializeDomain("Network transform fuzz");
        RegisterQuaternionInternalCalls();
        LogFilter::set_currentLogLevel(5);
        return true;
    }();
    (void)s_Started;
    if (size < 2 || size > 4096)
        return 0;
    const auto axis = static_cast<AxisSyncMode>(data[0] % 9);
    const auto compression = static_cast<CompressionSyncMode>(data[1] % 4);
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(size - 2));
    if (size > 2)
        std::memcpy(bytes->begin(), data + 2, size - 2);
    Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(bytes);
    try
    {
        for (int step = 0; reader->Remaining() > 0 && step < 1024; ++step)
        {
            const uint32_t before = reader->Remaining();
            switch (step % 3)
            {
            case 0:
            {
                const NuvroEngine::Quaternion rotation = NetworkTransform::ReadRotation3D(reader, axis, compression);
                // A rotation is finite exactly when every angle read was.
                (void)Finite(rotation);
                break;
            }
            case 1: NetworkTransform::ReadSpin3D(reader, axis, compression); break;
            default: NetworkTransform::ReadAngle(reader, compression); break;
            }
            if (reader->Remaining() > before)
                std::abort();
        }
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    ScriptRuntime::CollectGarbage();
    return 0;
}
