/*
 * Passes text between the engine and the general pasteboard, converting it on the way.
 */
#include "PlatformDependent/iPhonePlayer/Clipboard.h"

#include "Platform/UIKit/UIPasteboard.h"
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"

namespace Clipboard
{
core::string GetText()
{
    return ToEngineString(UIPasteboard::generalPasteboard().string());
}

void SetText(const core::string& text)
{
    // Made from bytes and size, so a null character inside does not end the text.
    NSStringRef made = FoundationObject::StringWithUTF8Bytes(text.c_str(), text.size());
    UIPasteboard::generalPasteboard().setString(made != nullptr ? made : ToNSStringFromUTF8(""));
}
} // namespace Clipboard
