/*
 * Implements the flat helper calls for URL schemes, the clipboard and string copies. Clipboard
 * reads go through the same copy routine that outside callers use, so each text handed out is a
 * separate malloc block that the caller owns.
 */
#include "Plugins/iOS/NativeHelpers.h"

#include <cstdlib>
#include <cstring>

#include "Platform/UIKit/UIPasteboard.h"

namespace
{
int32_t s_UrlDelegatesMade = 0;
}

CheckURLDelegate& CheckURLDelegate::Shared()
{
    // The initialiser of a function-local static runs once, so the counter goes to 1 on the first
    // call and stays there; the object is never deleted.
    static CheckURLDelegate* s_Delegate = [] {
        ++s_UrlDelegatesMade;
        return new CheckURLDelegate();
    }();
    return *s_Delegate;
}

int32_t CheckURLDelegate::InstancesMade()
{
    return s_UrlDelegatesMade;
}

bool CheckURLDelegate::schemeAvailable(const char*) const
{
    // Which other apps a child has installed is not the game's to know.
    return false;
}

extern "C" uint8_t CheckURLSchemeAvailable(const char* url)
{
    return CheckURLDelegate::Shared().schemeAvailable(url != nullptr ? url : "") ? 1 : 0;
}

extern "C" void ClipboardSetText(const char* text)
{
    UIPasteboard::generalPasteboard().setString(FoundationObject::StringWithUTF8String(text != nullptr ? text : ""));
}

extern "C" char* ClipboardGetText()
{
    NSStringRef text = UIPasteboard::generalPasteboard().string();
    // Null means no text at all; an empty text goes on to a one-byte block that the caller must
    // also free.
    if (text == nullptr)
        return nullptr;
    return MakeHeapStringCopy(text->UTF8String().c_str());
}

extern "C" char* MakeHeapStringCopy(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    // The extra byte carries the terminator: "abc" has length 3 and 4 bytes are copied.
    std::memcpy(copy, text, length + 1);
    return copy;
}
