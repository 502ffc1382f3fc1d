// The project's content tool. Subcommands:
//   nuvro-pack bundle [--archive] --description FILE OUTPUT
//       writes the player bundle folder OUTPUT (holding Data/) from the description
//   nuvro-pack help
//       prints the usage and every description key with its meaning, range and default
// Exit status 0 on success, 1 when the bundle cannot be written, 2 on bad arguments, a
// bad description (script names this program does not register among them) or a program
// that does not compile.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Tools/NuvroPack/BundleDescription.h"
#include "Tools/NuvroPack/BundleWriter.h"
#include "Tools/NuvroPack/ProgramCheck.h"
#include "Tools/NuvroPack/ScriptCheck.h"

namespace
{
const char kUsage[] =
    "usage: nuvro-pack bundle [--archive] --description FILE OUTPUT\n"
    "       nuvro-pack help\n"
    "  bundle    writes the player bundle folder OUTPUT (with Data/) from the description;\n"
    "            --archive packs the data files into data.nuvro3d\n";

// While the bundle is written the engine prepares its objects as if for play: it warns
// that a behaviour's script cannot be instantiated (the tool runs no scripts) and that a
// shader is not supported (the tool has no graphics device). Such notes and warnings say
// nothing about the bundle, so only the engine's errors reach the console.
bool PrintEngineErrorsOnly(LogType type, const char*, va_list)
{
    return type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException;
}

int Fail(const std::string& message, int status)
{
    std::fprintf(stderr, "nuvro-pack: %s\n", message.c_str());
    return status;
}

int RunBundle(int argc, char** argv)
{
    bool archive = false;
    std::string descriptionPath;
    std::string output;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--archive") == 0)
            archive = true;
        else if (std::strcmp(argv[i], "--description") == 0 && i + 1 < argc)
            descriptionPath = argv[++i];
        else if (argv[i][0] == '-' || !output.empty())
            return Fail(std::string("unexpected argument '") + argv[i] + "' (see nuvro-pack help)", 2);
        else
            output = argv[i];
    }
    if (descriptionPath.empty() || output.empty())
        return Fail("bundle needs --description FILE and an output folder (see nuvro-pack help)", 2);

    BundleDescription description;
    std::string error;
    if (!ReadBundleDescription(descriptionPath, description, error))
        return Fail(error, 2);
    switch (CheckBundlePrograms(description, error))
    {
        case kProgramsCompile: break;
        case kProgramFails: return Fail(error, 2);
        case kProgramsUnchecked: std::fprintf(stderr, "nuvro-pack: warning: %s; the programs are packed without compiling them\n", error.c_str()); break;
    }

    SetConsolePrintHook(&PrintEngineErrorsOnly);
    // The script runtime makes the game's content objects and stores their fields.
    const char* scriptArguments[] = {"nuvro-pack"};
    // Scenes give their cameras their clear colours and their objects meshes and
    // materials through the script API.
    AddMeshRendererBindingsRegistrar();
    AddCameraBindingsRegistrar();
    // The default font asset fills its material through the materials' script API.
    AddMaterialBindingsRegistrar();
    Scripting::InstallRuntimeHooks();
    InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, scriptArguments);
    // The registered classes are known once the runtime is up: a script name the player
    // would not find is a bad description.
    const bool scriptsFound = CheckBundleScripts(description, error);
    InitializeEngine();
    const bool written = scriptsFound && WriteBundle(description, output, archive, error);
    CleanupEngine();
    CleanupScriptingRuntime();
    Scripting::RemoveRuntimeHooks();
    SetConsolePrintHook(nullptr);
    if (!scriptsFound)
        return Fail(descriptionPath + ": " + error, 2);
    if (!written)
        return Fail(error, 1);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "bundle") == 0)
        return RunBundle(argc - 2, argv + 2);
    if (argc >= 2 && (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0))
    {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(BundleDescriptionKeysHelp().c_str(), stdout);
        std::fputs("\nTools/NuvroPack/README.md walks through a description of one's own.\n", stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
