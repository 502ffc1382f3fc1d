// Script content conversion: a null content warns and converts to nothing, and four
// converted contents stay valid at once.

#include "Modules/IMGUI/GUIContent.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(GUIContentConversion, ANullContentWarnsAndConvertsToEmptyTextAndNoImage)
{
    const ScriptGUIContentView filled{u"OK", 2, u"tip", 3, 7};
    ConvertScriptGUIContent(&filled);
    for (int i = 1; i < kGUIContentSlotCount; ++i)
        ConvertScriptGUIContent(&filled);
    LogCapture log;
    // The slot it lands in held a full content before.
    const GUIContent& converted = ConvertScriptGUIContent(nullptr);
    EXPECT_EQ(1, log.Count("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(kLogTypeWarning, log.Records().at(0).type);
    EXPECT_TRUE(converted.text.empty());
    EXPECT_TRUE(converted.tooltip.empty());
    EXPECT_EQ(0, converted.image);
}

TEST(GUIContentConversion, FourConvertedContentsStayValidAtOnce)
{
    const ScriptGUIContentView views[] = {{u"a", 1, nullptr, 0, 1}, {u"bb", 2, u"t", 1, 2}, {nullptr, 0, nullptr, 0, 3}, {u"dddd", 4, nullptr, 0, 4}};
    const GUIContent* converted[kGUIContentSlotCount];
    for (int i = 0; i < kGUIContentSlotCount; ++i)
        converted[i] = &ConvertScriptGUIContent(&views[i]);
    EXPECT_EQ(u"a", converted[0]->text);
    EXPECT_EQ(u"bb", converted[1]->text);
    EXPECT_EQ(u"t", converted[1]->tooltip);
    EXPECT_EQ(u"", converted[2]->text);
    EXPECT_EQ(4, converted[3]->image);
    // The fifth reuses the first slot.
    EXPECT_EQ(converted[0], &ConvertScriptGUIContent(&views[3]));
}
} // namespace
