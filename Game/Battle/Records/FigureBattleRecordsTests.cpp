// The figure records the battle reads: only the four action vectors of a framing set can
// be written, every vector can be read.

#include "Game/Battle/Records/FigureBattleRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using FigureBattleRecordsTest = ScriptLoopTest;

// Goes through the class's registered script methods by name, not the C++ members, so it checks
// what the bindings expose.
TEST_F(FigureBattleRecordsTest, AFramingSetHasSettersOnTheFourActionVectorsOnly)
{
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<Game::Battle::CameraFramingSet>();
    const struct
    {
        const char* vector;
        bool writable;
    } cases[] = {
        {"firstIdlePosition", false}, {"firstIdleRotation", false}, {"firstActionPosition", true}, {"firstActionRotation", true},
        {"secondIdlePosition", false}, {"secondIdleRotation", false}, {"secondActionPosition", true}, {"secondActionRotation", true},
        {"extraVectorA", false}, {"extraVectorB", false}, {"dropOffset", false},
    };
    for (const auto& c : cases)
    {
        // The parameter count is part of the lookup: 0 for a getter, 1 for a setter. For
        // "dropOffset" the getter must be found and the setter must not, so a setter added to a
        // read-only vector fails just as a removed one does.
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, ("get_" + std::string(c.vector)).c_str(), 0)) << c.vector;
        EXPECT_EQ(c.writable, ScriptRuntime::FindMethod(klass, ("set_" + std::string(c.vector)).c_str(), 1) != nullptr) << c.vector;
    }

    ScriptRuntime::Ref<Game::Battle::CameraFramingSet> framing = ScriptRuntime::New<Game::Battle::CameraFramingSet>();
    // The idle rotation beside it must still read 0, so a setter bound to the wrong vector shows.
    framing->set_secondActionRotation(NuvroEngine::Vector3{0.0f, 180.0f, 0.0f});
    EXPECT_EQ(180.0f, framing->secondActionRotation().y);
    EXPECT_EQ(0.0f, framing->secondIdleRotation().y);
}
} // namespace
