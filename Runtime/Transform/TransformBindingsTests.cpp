#include "Runtime/Transform/TransformBindings.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

namespace
{
std::vector<std::string> s_Raised;

class TransformBindingsTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        s_Raised.clear();
        TransformBindings::SetExceptionRaiser([](const char* nameSpace, const char* name, const char* message) {
            s_Raised.push_back(std::string(nameSpace) + "." + name + ": " + message);
        });
    }
    void TearDown() override
    {
        TransformBindings::SetExceptionRaiser(nullptr);
        RectTransformTest::TearDown();
    }
};
} // namespace

TEST_F(TransformBindingsTest, GetChildOutOfRangeRaisesTheScriptException)
{
    Transform* root = Make<Transform>("root");
    Transform* first = Make<Transform>("first", root);
    Transform* second = Make<Transform>("second", root);
    const struct
    {
        Transform* self;
        int index;
        Transform* expected;
        const char* raised;
    } cases[] = {
        {root, 0, first, nullptr},
        {root, 1, second, nullptr},
        {root, 2, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {root, -1, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {first, 0, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {nullptr, 0, nullptr, "System.NullReferenceException: "},
    };
    for (const auto& c : cases)
    {
        s_Raised.clear();
        LogCapture capture;
        EXPECT_EQ(c.expected, TransformBindings::GetChild(c.self, c.index)) << c.index;
        EXPECT_EQ(c.raised != nullptr ? std::vector<std::string>{c.raised} : std::vector<std::string>{}, s_Raised) << c.index;
        // The script caller hears of it only through the exception.
        EXPECT_TRUE(capture.Records().empty()) << c.index;
    }
}

TEST_F(TransformBindingsTest, WithoutARaiserTheExceptionIsLogged)
{
    Transform* root = Make<Transform>("root");
    TransformBindings::SetExceptionRaiser(nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(nullptr, TransformBindings::GetChild(root, 5));
        EXPECT_EQ(1, capture.Count("NuvroException: Transform child out of bounds"));
    }
}
