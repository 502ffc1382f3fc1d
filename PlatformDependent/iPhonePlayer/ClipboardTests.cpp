/*
 * Writes and reads the shared general pasteboard, checking what the engine sees for images, text,
 * invalid text and no text.
 */
#include "PlatformDependent/iPhonePlayer/Clipboard.h"

#include <gtest/gtest.h>

#include "Platform/UIKit/UIPasteboard.h"

TEST(ClipboardTest, TheGeneralPasteboardsTextOrNothing)
{
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    pasteboard.setImage({0x89, 'P', 'N', 'G'});
    EXPECT_EQ(Clipboard::GetText(), "");  // an image only

    struct Case
    {
        const char* set;
        const char* read;
    };
    // Valid multi-byte text survives the round trip; FF never occurs in UTF-8, so that text is
    // replaced whole by "".
    const Case cases[] = {
        {"copied text", "copied text"},
        {"na\xC3\xAFve", "na\xC3\xAFve"},
        {"bad \xFF byte", ""},  // not UTF-8
        {"", ""},
    };
    for (const Case& c : cases)
    {
        Clipboard::SetText(core::string(c.set));
        EXPECT_EQ(Clipboard::GetText(), c.read) << c.set;
        EXPECT_TRUE(pasteboard.hasStrings()) << c.set;  // the empty text is still a text
        EXPECT_FALSE(pasteboard.hasImages()) << c.set;
    }
    // A nil string removes the text, unlike "", yet both read as "".
    pasteboard.setString(nullptr);
    EXPECT_FALSE(pasteboard.hasStrings());
    EXPECT_EQ(Clipboard::GetText(), "");
}
