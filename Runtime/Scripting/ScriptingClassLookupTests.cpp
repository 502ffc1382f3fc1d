/*
 * Tests the class and method lookups against a small set of script classes registered under
 * invented assembly names. The fixture opens a script manager over a fixed list of assemblies, and
 * the tests rely on positions in that list as well as on the order in which methods are
 * registered. Log output is captured where silence or the exact wording matters. Core library
 * collections are checked at the end with real instantiated list and dictionary classes.
 */
#include "Runtime/Scripting/ScriptingClassLookup.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace ScriptingClassLookupTestClasses
{
// These classes are empty because just their identity counts: ClassOf turns each into the class
// pointer that a lookup must return.
class Facade : public ScriptRuntime::Object
{
};
class InModuleA : public ScriptRuntime::Object
{
};
class InModuleB : public ScriptRuntime::Object
{
};
class Outer : public ScriptRuntime::Object
{
};
class Middle : public ScriptRuntime::Object
{
};
class Inner : public ScriptRuntime::Object
{
};
class SharedA : public ScriptRuntime::Object
{
};
class SharedB : public ScriptRuntime::Object
{
};

// Gives the base two instance methods, with one and with no parameter, which are both registered
// as "Act".
class SearchBase : public ScriptRuntime::Object
{
public:
    void ActWithValue(int32_t) {}
    void Act() {}
};
// Adds three more "Act" overloads: two static ones with one and no parameter, and an instance one
// with two. Together with the base, each filter combination then has a distinct answer.
class SearchDerived : public SearchBase
{
public:
    static void StaticActWithValue(int32_t) {}
    static void StaticAct() {}
    void ActWithTwo(int32_t, int32_t) {}
};
}

using namespace ScriptingClassLookupTestClasses;

NUVRO_SCRIPT_CLASS(Facade, ScriptRuntime::Object, "Lookup.Facade.dll", "Tests", "Facade") {}
NUVRO_SCRIPT_CLASS(InModuleA, ScriptRuntime::Object, "Lookup.ModuleA.dll", "Tests", "InModuleA") {}
NUVRO_SCRIPT_CLASS(InModuleB, ScriptRuntime::Object, "Lookup.ModuleB.dll", "Tests", "InModuleB") {}
NUVRO_SCRIPT_CLASS(Outer, ScriptRuntime::Object, "Lookup.Facade.dll", "Tests", "Outer") {}
// The slash in the registered name places the class inside Outer, which gives the path tests a
// chain of three levels.
NUVRO_SCRIPT_CLASS(Middle, ScriptRuntime::Object, "Lookup.Facade.dll", "Tests", "Outer/Middle") {}
NUVRO_SCRIPT_CLASS(Inner, ScriptRuntime::Object, "Lookup.Facade.dll", "Tests", "Outer/Middle/Inner") {}
// Both shared assemblies have the same file name in different directories, so their bare names
// collide on purpose.
NUVRO_SCRIPT_CLASS(SharedA, ScriptRuntime::Object, "First/Lookup.Shared.dll", "Tests", "SharedA") {}
NUVRO_SCRIPT_CLASS(SharedB, ScriptRuntime::Object, "Second/Lookup.Shared.dll", "Tests", "SharedB") {}
NUVRO_SCRIPT_CLASS(SearchBase, ScriptRuntime::Object, "Lookup.Facade.dll", "Tests", "SearchBase")
{
    // The registration order fixes the index in the class's method list: the one-parameter
    // overload is 0, the one without parameters 1.
    c.Method("Act", &SearchBase::ActWithValue);
    c.Method("Act", &SearchBase::Act);
}
NUVRO_SCRIPT_CLASS(SearchDerived, SearchBase, "Lookup.Facade.dll", "Tests", "SearchDerived")
{
    // Indices 0, 1 and 2 in this order; MethodSearchFlagsAndCounts picks its expected methods by
    // them.
    c.Method("Act", &SearchDerived::StaticActWithValue);
    c.Method("Act", &SearchDerived::StaticAct);
    c.Method("Act", &SearchDerived::ActWithTwo);
}

namespace
{
using Scripting::FindClass;
using Scripting::FindClassInAssembly;

// Every test starts with an open manager over seven entries. Positions matter: 0 is the facade, 3
// is an empty name, 4 names an assembly that no class here is registered in, and 5 and 6 are the
// two shared ones. The second list gives the flags of the entry at the same position.
class ScriptingClassLookupTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Module A's flags have bit 2, module B's only bit 0.
        MakeOpenManager({"Lookup.Facade.dll", "Lookup.ModuleA.dll", "Lookup.ModuleB.dll", "", "Missing.dll", "First/Lookup.Shared.dll",
                         "Second/Lookup.Shared.dll"},
                        {0, 2, 1, 0, 0, 0, 0});
    }
};

// A bare name is the file name without directory and extension. "Lookup.Shared" fits entries 5 and
// 6 and resolves to 5, so SharedB can be reached by its full name only.
TEST_F(ScriptingClassLookupTest, AssembliesAreFoundByFullAndBareNameAndTheFirstBareNameWins)
{
    ScriptingClassPtr sharedA = ScriptRuntime::ClassOf<SharedA>();
    EXPECT_EQ(sharedA, FindClassInAssembly("First/Lookup.Shared.dll", "Tests", "SharedA"));
    EXPECT_EQ(sharedA, FindClassInAssembly("Lookup.Shared", "Tests", "SharedA"));
    EXPECT_EQ(nullptr, FindClassInAssembly("Lookup.Shared", "Tests", "SharedB")) << "the bare name belongs to the first";
    EXPECT_EQ(ScriptRuntime::ClassOf<SharedB>(), FindClassInAssembly("Second/Lookup.Shared.dll", "Tests", "SharedB"));
    EXPECT_EQ(ScriptRuntime::ClassOf<Facade>(), FindClassInAssembly("Lookup.Facade", "Tests", "Facade"));
    // Stripping just the directory is not enough: this text still has its extension.
    EXPECT_EQ(nullptr, FindClassInAssembly("Lookup.Shared.dll", "Tests", "SharedA")) << "neither full nor bare name";
    EXPECT_EQ(nullptr, FindClassInAssembly("Missing.dll", "Tests", "Facade"));
}

// Entries that can't be opened stay in the list as null images. If they were dropped, the second
// shared assembly would move from position 6 to 4 and stored indices would point at the wrong one.
TEST_F(ScriptingClassLookupTest, EmptyAndMissingAssembliesKeepTheirPositions)
{
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(3));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(4));
    EXPECT_STREQ("", m_Manager->GetAssemblyName(3).c_str());
    EXPECT_STREQ("", m_Manager->GetAssemblyName(4).c_str()) << "an assembly that is not open has no name";
    EXPECT_STREQ("Lookup.ModuleB.dll", m_Manager->GetAssemblyName(2).c_str());
    // Indices outside the list, on either side, give null or an empty name.
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(-1));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(99));
    EXPECT_STREQ("", m_Manager->GetAssemblyName(99).c_str());
    ScriptingImagePtr shared = m_Manager->GetAssemblyImage(6);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(6, m_Manager->GetAssemblyIndexFromImage(shared));
    // The core library has an image but no entry in the list, hence -1, the same answer as for
    // null.
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexFromImage(Scripting::GetCorlibImage()));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexFromImage(nullptr));
}

// Asking the first assembly for a class also searches module A, whose flag value is 2, but not
// module B with value 1. The search doesn't work the other way round or between modules.
TEST_F(ScriptingClassLookupTest, TheFirstAssemblyAlsoSearchesModulesFlaggedForIt)
{
    EXPECT_EQ(ScriptRuntime::ClassOf<InModuleA>(), FindClassInAssembly("Lookup.Facade.dll", "Tests", "InModuleA"));
    EXPECT_EQ(nullptr, FindClassInAssembly("Lookup.Facade.dll", "Tests", "InModuleB")) << "flags without bit 1 or 2";
    EXPECT_EQ(ScriptRuntime::ClassOf<InModuleB>(), FindClassInAssembly("Lookup.ModuleB.dll", "Tests", "InModuleB"));
    EXPECT_EQ(nullptr, FindClassInAssembly("Lookup.ModuleB.dll", "Tests", "InModuleA")) << "only the first assembly is a facade";
}

TEST_F(ScriptingClassLookupTest, TheCoreLibraryIgnoresTheAssemblyList)
{
    EXPECT_NE(nullptr, FindClassInAssembly("corlib.dll", "System", "String"));
    // From here on GetNovaManagerPtr has no manager to give, which leaves the branch for
    // corlib.dll as the one that can still answer.
    DestroyManager();
    EXPECT_NE(nullptr, FindClassInAssembly("corlib.dll", "System", "String"));
    EXPECT_EQ(nullptr, FindClassInAssembly("Lookup.Facade.dll", "Tests", "Facade")) << "without a manager only the core library";
}

TEST_F(ScriptingClassLookupTest, NestedPathsWalkEachSegment)
{
    // The capture starts before the lookups so that the empty check below covers all five of them.
    LogCapture log;
    EXPECT_EQ(ScriptRuntime::ClassOf<Inner>(), FindClass("Lookup.Facade.dll", "Tests", "Outer/Middle/Inner"));
    EXPECT_EQ(ScriptRuntime::ClassOf<Middle>(), FindClass("Lookup.Facade.dll", "Tests", "Outer/Middle"));
    // The walk stops at "Nope"; the existing "Inner" further down must not be found by skipping a
    // segment.
    EXPECT_EQ(nullptr, FindClass("Lookup.Facade.dll", "Tests", "Outer/Nope/Inner"));
    EXPECT_EQ(nullptr, FindClass("Lookup.Facade.dll", "Tests", "Outer/middle")) << "case matters";
    EXPECT_EQ(nullptr, FindClass("Lookup.Facade.dll", "Tests", "Nope/Middle"));
    EXPECT_TRUE(log.Records().empty()) << "silent";

    // The same kind of miss through the Required variant adds exactly one record, and the message
    // shows the path as it was passed in.
    EXPECT_EQ(nullptr, Scripting::FindRequiredClass("Lookup.Facade.dll", "Tests", "Outer/Nope"));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("Unable to find type [Lookup.Facade.dll]Tests.Outer/Nope", log.Records()[0].message);
    EXPECT_EQ(kLogModeError, log.Records()[0].mode);
}

// Five misses, five messages. The first and the last call fail because the class is missing, yet
// they report the method, since the class lookup underneath them is silent.
TEST_F(ScriptingClassLookupTest, MissesAreLoggedInTheirOwnWords)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Scripting::FindRequiredMethod("Lookup.Facade.dll", "Tests", "NoClass", "Run"));
    EXPECT_EQ(nullptr, Scripting::FindRequiredMethod("Lookup.Facade.dll", "Tests", "Facade", "Run"));
    EXPECT_EQ(nullptr, Scripting::FindCorlibClass("System", "NoSuchType"));
    EXPECT_EQ(nullptr, Scripting::FindCorlibMethod("System", "String", "NoSuchMethod"));
    EXPECT_EQ(nullptr, Scripting::FindCorlibMethod("System", "NoSuchType", "Run"));
    const char* expected[] = {
        "Unable to find method Run in [Lookup.Facade.dll]Tests.NoClass",
        "Unable to find method Run in [Lookup.Facade.dll]Tests.Facade",
        "Unable to find corlib type System.NoSuchType",
        "Unable to find method NoSuchMethod in corlib System.String",
        "Unable to find method Run in corlib System.NoSuchType",
    };
    ASSERT_EQ(5u, log.Records().size()) << "a missing class of a required method logs only the method";
    // Records are compared by position, so the order of the calls above and of the expected texts
    // must stay the same.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], log.Records()[i].message);
    EXPECT_NE(nullptr, Scripting::FindRequiredMethod("Lookup.Facade.dll", "Tests", "SearchDerived", "Act"));
    EXPECT_NE(nullptr, Scripting::FindMethodInAssembly("Lookup.Facade.dll", "Tests", "SearchBase", "Act"));
    EXPECT_EQ(nullptr, Scripting::FindMethodInAssembly("Lookup.Facade.dll", "Tests", "Outer/Middle", "Act")) << "a simple name only";
    // The count is still five: neither the two hits nor the silent miss of FindMethodInAssembly
    // wrote anything.
    EXPECT_EQ(5u, log.Records().size());
}

TEST_F(ScriptingClassLookupTest, MethodSearchFlagsAndCounts)
{
    ScriptingClassPtr derived = ScriptRuntime::ClassOf<SearchDerived>();
    ScriptingClassPtr base = ScriptRuntime::ClassOf<SearchBase>();
    // Reads a method straight from the class's list, so the expected values don't depend on the
    // searches under test.
    auto method = [](ScriptingClassPtr klass, int index) { return static_cast<ScriptingMethodPtr>(klass->methods[static_cast<size_t>(index)]); };
    ScriptingMethodPtr derivedStaticOne = method(derived, 0);
    ScriptingMethodPtr derivedStaticNone = method(derived, 1);
    ScriptingMethodPtr derivedInstanceTwo = method(derived, 2);
    ScriptingMethodPtr baseInstanceOne = method(base, 0);
    ScriptingMethodPtr baseInstanceNone = method(base, 1);
    struct Case
    {
        int count;
        int flags;
        ScriptingMethodPtr expected;
    };
    // The flags are the bits 1 instance, 2 static, 4 no parameters, 8 declared only. In {1, 1} the
    // derived one-parameter overload is static and is skipped, so the base's is found; adding 8
    // cuts off the base and gives null. In {-1, 1 | 4} the derived instance method fails for its
    // two parameters and the base's first for its one, which leaves the base's second.
    const Case cases[] = {
        {-1, 0, derivedStaticOne},
        {0, 0, derivedStaticNone},
        {1, 0, derivedStaticOne},
        {2, 0, derivedInstanceTwo},
        {3, 0, nullptr},
        {-1, 1, derivedInstanceTwo},
        {1, 1, baseInstanceOne},
        {1, 1 | 8, nullptr},
        {0, 1, baseInstanceNone},
        {-1, 2, derivedStaticOne},
        {2, 2, nullptr},
        {-1, 4, derivedStaticNone},
        {-1, 1 | 4, baseInstanceNone},
        {-1, 1 | 4 | 8, nullptr},
        {-1, 8, derivedStaticOne},
        {0, 8, derivedStaticNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Scripting::FindMethodWithOptions(derived, "Act", c.count, c.flags)) << "count " << c.count << " flags " << c.flags;

    EXPECT_EQ(derivedStaticNone, Scripting::GetMethodByName(derived, "Act", 0));
    EXPECT_EQ(derivedInstanceTwo, Scripting::FindMethodWithFlags(derived, "Act", 1));
    EXPECT_EQ(baseInstanceNone, Scripting::FindMethodWithFlags(derived, "Act", 1 | 4));
    EXPECT_EQ(nullptr, Scripting::GetMethodByNameAnyParams(nullptr, "Act"));
    // The stop class lies below the start here, so the walk never meets it and searches the base
    // as usual.
    EXPECT_EQ(baseInstanceOne, Scripting::FindMethodBelowClass("Act", base, derived));
    EXPECT_EQ(nullptr, Scripting::FindMethodBelowClass("Act", derived, derived)) << "the stop class itself is not searched";
    EXPECT_EQ(derivedStaticOne, Scripting::FindMethodBelowClass("Act", derived, base));
}

TEST_F(ScriptingClassLookupTest, CoreLibraryCollectionsAreRecognised)
{
    ScriptingClassPtr list = ScriptRuntime::ClassOf<System::Collections::Generic::List<int32_t>>();
    ScriptingClassPtr dictionary = ScriptRuntime::ClassOf<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(Scripting::IsCorlibList(list));
    EXPECT_FALSE(Scripting::IsCorlibList(dictionary));
    EXPECT_TRUE(Scripting::IsCorlibDictionary(dictionary));
    EXPECT_FALSE(Scripting::IsCorlibDictionary(ScriptRuntime::ClassOf<Facade>()));
    ScriptingFieldPtr items = Scripting::GetListItemsField(list);
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(16, Scripting::GetFieldOffset(items));
    // A dictionary is refused by its name before any field is looked at.
    EXPECT_EQ(nullptr, Scripting::GetListItemsField(dictionary));
    // A class that isn't generic is returned at once, without a step to its parent.
    EXPECT_EQ(ScriptRuntime::ClassOf<Facade>(), Scripting::GetFirstNonGenericBase(ScriptRuntime::ClassOf<Facade>(), nullptr));
}
} // namespace
