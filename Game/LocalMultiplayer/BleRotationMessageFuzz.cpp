// Feeds arbitrary bytes to the shared-rotation panel's message reader as a peer's
// characteristic value would bring them: a message is read whole or refused with a reason,
// never a crash or an out-of-range read, and a message that is read writes back to its own
// first sixteen bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "Game/LocalMultiplayer/BleDeviceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::optional<NuvroEngine::Quaternion> rotation = Game::LocalMultiplayer::DecodeRotation(std::span<const uint8_t>(data, size), &error);
    if (rotation.has_value() != error.empty())
        __builtin_trap();
    if (!rotation)
        return 0;
    const auto written = Game::LocalMultiplayer::EncodeRotation(*rotation);
    if (std::memcmp(written.data(), data, written.size()) != 0)
        __builtin_trap();
    return 0;
}
