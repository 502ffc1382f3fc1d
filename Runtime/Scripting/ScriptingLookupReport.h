#pragma once
// Why a script class or method named by the data cannot be found, in words a user can act
// on: what was asked for and what the program has instead (its registered assemblies, an
// assembly's classes, a class's static methods), the nearest by spelling first. The
// search is over every class the program's code registers with the script runtime, not
// only the assemblies a bundle lists, so that the bundle tool can check a description
// before any bundle exists.

#include <string>
#include <vector>

namespace Scripting
{
// The reason a parameterless static method cannot be called, empty when the program
// registers it:
//   "no code in this program registers the script assembly Game.Sample.dll (registered
//    assemblies, nearest first: Game.Samples.dll, ...)"
//   "the script assembly Game.Samples.dll has no class Game.Samples.MyScen (its classes,
//    nearest first: Game.Samples.FirstScene, ...)"
//   "the class Game.Samples.FirstScene has no static method Buidl without parameters (its
//    static methods, nearest first: Build)"
std::string DescribeStaticMethodLookup(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

// The reason an assembly cannot be opened (the first of the messages above), empty when
// the program registers it.
std::string DescribeAssemblyLookup(const char* assembly);

// Logs an error for each assembly the script manager lists that no code in the program
// registers, with what it registers instead; returns their number.
int ReportUnopenedScriptAssemblies();

// The names ordered by their edit distance to `wanted`, letter case ignored, the nearest
// first; equally near names keep their order.
std::vector<std::string> OrderBySpelling(const std::string& wanted, std::vector<std::string> names);
} // namespace Scripting
