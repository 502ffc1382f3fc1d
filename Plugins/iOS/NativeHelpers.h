#pragma once
// The plug-in's helpers with a flat calling interface: texts in are NUL-terminated UTF-8
// (null reads as the empty text), texts out are heap copies made with malloc that the
// caller frees with free, booleans are a byte.

#include <cstdint>

extern "C" {
// Whether an app answering the URL is installed. The game reports no other apps and never
// asks the system: the answer is always 0.
uint8_t CheckURLSchemeAvailable(const char* url);
void ClipboardSetText(const char* text);
// The general pasteboard's text, or null when it holds none.
char* ClipboardGetText();
// A new block of the text's length plus one holding the text; null stays null.
char* MakeHeapStringCopy(const char* text);
}

// The one URL tester of the process, made on the first test.
class CheckURLDelegate
{
public:
    static CheckURLDelegate& Shared();
    static int32_t InstancesMade();
    bool schemeAvailable(const char* url) const;
};
