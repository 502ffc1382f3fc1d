// The launcher's files from outside, an input timeline and a device profile, through
// their readers: both must refuse a bad file with a message, never crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/InputTimeline.h"
#include "Platform/UIKit/DeviceProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    InputTimeline timeline;
    std::string error;
    if (ParseInputTimeline(text, size, timeline, error))
    {
        TimelineCursor cursor(timeline);
        while (cursor.NextDue(1.0e9) != nullptr)
        {
        }
    }
    DeviceProfile profile;
    ParseDeviceProfile(std::string(text, size), profile, error);
    return 0;
}
