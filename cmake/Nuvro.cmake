# Build helpers shared by every folder.
#
#   nuvro_module([NAME name] [GROUP group] [STATIC] [DEPENDS targets...] [LIBS libraries...]
#                [SOURCES extra...] [TEST_SOURCES extra...] [TEST_DEPENDS ...] [TEST_LIBS ...]
#                [TEST_SUPPORT files...] [TEST_SUPPORT_DEPENDS modules...] [TEST_SHARDS count])
#     One static library from the folder's *.cpp (tests, fuzzers, benchmarks and
#     mains excepted), named after the folder path ("Runtime/Memory" ->
#     Runtime_Memory), and one test program from the folder's *Tests.cpp,
#     registered with CTest. DEPENDS are other modules; they are linked
#     whole-archive so that static registration in them survives. LIBS are plain
#     libraries (system packages).
#     GROUP: folders whose code calls each other both ways (the engine core's
#     memory, log, threads and strings) put their sources into one library of
#     that name instead; the folder's own name then stands for the group.
#     NUVRO_SHARED_LIBS builds every library as a shared one instead (see below);
#     STATIC keeps a module's library static even then.
#     Test doubles (recording devices, fakes, Test* implementations of interfaces,
#     builders only tests use) are not product: the folder's *TestSupport, Test*,
#     Fake* and Recording* files, the writers of its fuzz seeds (*FuzzSeeds), and those
#     TEST_SUPPORT names, build into a library of their own beside it,
#     <library>_TestSupport (a group's into
#     <group>_TestSupport). Test programs, fuzz targets and benchmarks link the test
#     support of every module they reach; product libraries and the player never do.
#     TEST_SUPPORT_DEPENDS: modules the doubles use beyond what the folder's library
#     reaches (a script-side double that sets up the engine, a double that writes its data
#     with a tool's library). They are declared for the layering test, which checks the
#     doubles' includes against them (test-support-graph.txt); the programs that use such
#     a double link those modules through their own DEPENDS or TEST_DEPENDS, since a
#     second whole-archive link of a module would define its symbols twice.
#     TEST_SHARDS: a test program too long for one CTest time-out under the sanitizers
#     runs as that many CTest tests (<library>_0, <library>_1, ...), each a share of its
#     tests through the test framework's sharding, side by side like any other tests.
#
#   nuvro_executable(name SOURCES files... DEPENDS modules... [LIBS ...] [TEST_SUPPORT])
#     TEST_SUPPORT: a tool that links the test support of the modules it reaches, as
#     test programs do (the writer of the fuzz seeds uses the tests' builders).
#   nuvro_benchmark(name SOURCES files... DEPENDS modules... [LIBS ...])
#   nuvro_fuzzer(name SOURCES files... DEPENDS modules...)
#
#   Every library's C++ files are compiled with the standard headers most of them include
#   precompiled (NUVRO_LIBS_PCH, nuvro_finish_library_pch).

set(NUVRO_WARNINGS -Wall -Wextra)
# g++ 12 at -O3 reports out-of-bounds reads, writes and overlaps inside the standard
# library's inlined vector and string code that no run can reach (a resize or insert after
# a size test it does not follow). The optimised build of the benchmarks leaves those four
# flow-based checks out; every other build (the tests' -O1 and the sanitizer builds) keeps them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND NUVRO_WARNINGS
    $<$<CONFIG:Release>:-Wno-array-bounds> $<$<CONFIG:Release>:-Wno-stringop-overflow>
    $<$<CONFIG:Release>:-Wno-stringop-overread> $<$<CONFIG:Release>:-Wno-restrict>)
endif()
# The player bundle the build writes (Tools/NuvroPack) and the player boots by default.
set(NUVRO_DEFAULT_BUNDLE_DIR ${CMAKE_BINARY_DIR}/DefaultBundle)
# Results must be identical on every machine: no contraction into fused multiply-adds,
# no fast-math, no host-specific instruction sets.
set(NUVRO_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)
# The lock-free containers swap a {pointer, tag} pair with the processor's 16-byte
# compare-and-swap, which x86-64 compilers emit only when told the processor has it.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  add_compile_options(-mcx16)
endif()

if(NUVRO_SANITIZE STREQUAL "address")
  set(NUVRO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/scripts/ubsan-ignorelist.txt)
elseif(NUVRO_SANITIZE STREQUAL "thread")
  set(NUVRO_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
else()
  set(NUVRO_SAN_FLAGS "")
endif()
# The fuzz build checks memory and undefined behaviour in every file, and the test programs
# built in it run as the sanitizer tests. Coverage for the fuzzers' guidance is compiled
# only into the fuzz targets and the libraries they link (nuvro_finish_fuzzers): in the
# test programs' own files it was a third of their compile time and guided nothing.
if(NUVRO_BUILD_FUZZERS)
  set(NUVRO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/scripts/ubsan-ignorelist.txt)
  set(NUVRO_FUZZ_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
  add_custom_target(fuzzers)
endif()
# How long one test program may run: the sanitizers make the player's capture tests several
# times slower, and their shard of the player tests comes near ten minutes on a busy machine.
if(NUVRO_SAN_FLAGS)
  set(NUVRO_TEST_TIMEOUT 1200)
else()
  set(NUVRO_TEST_TIMEOUT 600)
endif()
if(NUVRO_SAN_FLAGS)
  set(NUVRO_GLOBAL_NEW_DELETE OFF CACHE BOOL "" FORCE)
  add_compile_options(${NUVRO_SAN_FLAGS})
  add_link_options(${NUVRO_SAN_FLAGS})
endif()

# NUVRO_SHARED_LIBS: every module's library is a shared one, so that each test program links
# the engine by reference instead of taking its own copy of most of it. The sanitizer build
# uses it: there each test program's copy was over a hundred megabytes, and the copies
# together filled the disk of a small machine. Static registration needs no whole-archive
# link then (a shared library's constructors all run when it loads), and a test-support
# library links the module it stands beside, so that it initialises after it.
if(NUVRO_SHARED_LIBS)
  set(NUVRO_LIBRARY_TYPE SHARED)
else()
  set(NUVRO_LIBRARY_TYPE STATIC)
endif()

function(nuvro_module_name out_var)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out_var} ${name} PARENT_SCOPE)
endfunction()

function(nuvro_apply_flags target)
  target_compile_options(${target} PRIVATE ${NUVRO_WARNINGS} ${NUVRO_FLOAT_FLAGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# The standard headers that most of the libraries' files include. Parsing them again in each
# translation unit was about a quarter of the libraries' compile time; they are compiled once
# for all libraries instead (nuvro_finish_library_pch). The list holds only standard headers,
# so that the include checks still see every include of the engine's own headers; a larger
# list saved no more (what a file gains from it, the others lose loading it).
set(NUVRO_LIBRARY_PCH_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <functional> <limits> <map> <memory> <new> <string> <utility> <vector>)

# A library whose files use the precompiled standard headers (see nuvro_finish_library_pch).
function(nuvro_library_pch target)
  set_property(GLOBAL APPEND PROPERTY NUVRO_PCH_LIBRARIES ${target})
endfunction()

# A library's files share most of their headers, so they are compiled a few at a time in
# one translation unit: names at file scope in an anonymous namespace or declared static
# must be unique within the library. A file that brings a namespace into file scope
# ("using namespace" at the start of a line) would change the meaning of the files after
# it, so it is compiled on its own; a file that names what it takes from a namespace
# (using-declarations) batches, and the test unity-names checks that no function it brings
# in shares its name with one of another file.
function(nuvro_unity_library target)
  if(NOT NUVRO_UNITY_LIBS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NUVRO_UNITY_LIBS_BATCH})
  # g++ takes every file but the first of a unit for a header and warns of records whose
  # fields use types of that file's anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} directives REGEX "^using namespace " LIMIT_COUNT 1)
    if(directives)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Module dependencies are also recorded by name, so that the fuzz build can find every
# library a fuzz target reaches.
function(nuvro_record_modules target)
  set_property(GLOBAL APPEND PROPERTY NUVRO_MODULES_OF_${target} ${ARGN})
endfunction()

function(nuvro_link_modules target scope)
  foreach(dep IN LISTS ARGN)
    if(NUVRO_SHARED_LIBS)
      target_link_libraries(${target} ${scope} ${dep})
    else()
      # A header-only module has no archive to take whole; modules are defined in folder
      # order, so its type is asked when the build is generated.
      set(header_only "$<STREQUAL:$<TARGET_PROPERTY:${dep},TYPE>,INTERFACE_LIBRARY>")
      target_link_libraries(${target} ${scope}
        "$<IF:${header_only},${dep},$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>>")
    endif()
  endforeach()
  nuvro_record_modules(${target} ${ARGN})
endfunction()

# The target that owns the precompiled test-framework header the test programs share;
# it is compiled with the test programs' flags so that each of them can use it.
function(nuvro_test_pch_target)
  if(TARGET nuvro_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/nuvro_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Owner of the precompiled test-framework header.\n")
  endif()
  add_library(nuvro_test_pch OBJECT ${source})
  nuvro_apply_flags(nuvro_test_pch)
  target_link_libraries(nuvro_test_pch PRIVATE GTest::gtest)
  if(NUVRO_TEST_CODE_FLAGS)
    separate_arguments(test_flags UNIX_COMMAND "${NUVRO_TEST_CODE_FLAGS}")
    target_compile_options(nuvro_test_pch PRIVATE ${test_flags})
  endif()
  target_precompile_headers(nuvro_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# True for the file of a test double by its name: FooTestSupport, TestFoo, FakeFoo,
# RecordingFoo.
function(nuvro_is_test_support_file out_var file)
  get_filename_component(base ${file} NAME_WE)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  # The shared test main's folder is test code as a whole, linked only by test programs.
  if(dir STREQUAL "TestSupport")
    set(${out_var} FALSE PARENT_SCOPE)
  elseif(base MATCHES "(TestSupport|FuzzSeeds)$" OR base MATCHES "^(Test|Fake|Recording)[A-Z]")
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The test-support library of a module: the double's sources and headers (headers are
# listed so that the check of the player finds the doubles they declare). It does not
# link the module it stands beside: everything that links it reaches that module anyway,
# and a second whole-archive link of the module would define its symbols twice.
function(nuvro_test_support_library product)
  set(files ${ARGN})
  if(NOT files)
    return()
  endif()
  list(REMOVE_DUPLICATES files)
  set(name ${product}_TestSupport)
  set(compiled ${files})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(compiled)
    add_library(${name} ${NUVRO_LIBRARY_TYPE} ${files})
    nuvro_apply_flags(${name})
    nuvro_unity_library(${name})
    nuvro_library_pch(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE Threads::Threads)
    if(NUVRO_SHARED_LIBS)
      target_link_libraries(${name} PRIVATE ${product})
    endif()
  else()
    # Header-only doubles: whoever reaches this library already links the module.
    add_library(${name} INTERFACE ${files})
  endif()
  set_property(GLOBAL APPEND PROPERTY NUVRO_TEST_SUPPORT_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY NUVRO_TEST_SUPPORT_FILES ${files})
endfunction()

# Test programs, fuzz targets, benchmarks and tools that link the test support of the
# modules they reach (nuvro_finish_test_support).
function(nuvro_test_support_consumer target)
  set_property(GLOBAL APPEND PROPERTY NUVRO_TEST_SUPPORT_CONSUMERS ${target})
endfunction()

# The libraries of the engine's modules and the script libraries each define one symbol
# that names them, nuvro_linked_module_<library>, in a file of their own that the build
# writes: a program's symbols then say which of them it links, and the whole-archive link
# that keeps a library's static registration keeps its mark too. engine-libraries.txt
# lists every marked library with its kind (nuvro_finish_test_support); the test
# player-modules compares the player's marks with it.
function(nuvro_mark_library name)
  if(name MATCHES "^(Runtime|Modules|PlatformDependent|PlatformBindings|Application)_")
    set(kind engine-module)
  elseif(name MATCHES "^ScriptApi_")
    set(kind script-library)
  else()
    return()
  endif()
  set(mark ${CMAKE_BINARY_DIR}/LinkedModules/${name}.cpp)
  file(CONFIGURE OUTPUT ${mark} CONTENT "// Written by the build: marks the library ${name} in the programs that link it.
extern \"C\"
{
extern const char nuvro_linked_module_${name}[];
const char nuvro_linked_module_${name}[] = \"${name}\";
}
")
  target_sources(${name} PRIVATE ${mark})
  set_source_files_properties(${mark} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_property(GLOBAL APPEND PROPERTY NUVRO_MARKED_LIBRARIES "${name} ${kind}")
endfunction()

function(nuvro_module)
  cmake_parse_arguments(ARG "STATIC" "NAME;GROUP;TEST_SHARDS" "DEPENDS;LIBS;SOURCES;TEST_SOURCES;TEST_DEPENDS;TEST_LIBS;TEST_SUPPORT;TEST_SUPPORT_DEPENDS" ${ARGN})
  set(library_type ${NUVRO_LIBRARY_TYPE})
  if(ARG_STATIC)
    set(library_type STATIC)
  endif()
  if(ARG_NAME)
    set(name ${ARG_NAME})
  else()
    nuvro_module_name(name)
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(lib_sources "")
  set(test_sources "")
  set(support_sources "")
  set(support_names "")
  foreach(src IN LISTS ARG_TEST_SUPPORT)
    get_filename_component(base ${src} NAME_WE)
    list(APPEND support_names ${base})
  endforeach()
  foreach(src IN LISTS all_sources)
    get_filename_component(base ${src} NAME_WE)
    nuvro_is_test_support_file(double ${src})
    if(base MATCHES "Tests$")
      list(APPEND test_sources ${src})
    elseif(base MATCHES "(Fuzz|Benchmark|Main)$")
      # built by nuvro_fuzzer / nuvro_benchmark / nuvro_executable
    elseif(double OR base IN_LIST support_names)
      list(APPEND support_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  # Sources of subfolders that belong to this folder's library.
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(base ${src} NAME_WE)
    nuvro_is_test_support_file(double ${src})
    if(double OR base IN_LIST support_names)
      list(APPEND support_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  # Header-only doubles of the folder and of its subfolders that are no module of their own.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE sub_modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(header IN LISTS headers)
    get_filename_component(base ${header} NAME_WE)
    nuvro_is_test_support_file(double ${header})
    if(NOT double AND NOT base IN_LIST support_names)
      continue()
    endif()
    set(own TRUE)
    foreach(list_file IN LISTS sub_modules)
      get_filename_component(sub_dir ${list_file} DIRECTORY)
      string(FIND ${header} ${sub_dir}/ at)
      if(at EQUAL 0)
        set(own FALSE)
      endif()
    endforeach()
    if(own)
      list(APPEND support_sources ${header})
    endif()
  endforeach()
  # Tests of subfolders that belong to this folder's library.
  list(APPEND test_sources ${ARG_TEST_SOURCES})

  # The declared graph, for the layering test: library, folder, group, DEPENDS.
  list(JOIN ARG_DEPENDS "," depends_text)
  set_property(GLOBAL APPEND PROPERTY NUVRO_MODULE_GRAPH "${name} ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_GROUP}- ${depends_text}-")
  if(ARG_TEST_SUPPORT_DEPENDS)
    list(JOIN ARG_TEST_SUPPORT_DEPENDS "," support_text)
    set_property(GLOBAL APPEND PROPERTY NUVRO_TEST_SUPPORT_GRAPH "${name} ${support_text}")
  endif()
  if(ARG_GROUP)
    set_property(GLOBAL APPEND PROPERTY NUVRO_GROUPS ${ARG_GROUP})
    set_property(GLOBAL APPEND PROPERTY NUVRO_GROUP_${ARG_GROUP}_SOURCES ${lib_sources})
    set_property(GLOBAL APPEND PROPERTY NUVRO_GROUP_${ARG_GROUP}_DEPENDS ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY NUVRO_GROUP_${ARG_GROUP}_LIBS ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY NUVRO_GROUP_${ARG_GROUP}_TEST_SUPPORT ${support_sources})
    add_library(${name} INTERFACE)
    nuvro_link_modules(${name} INTERFACE ${ARG_GROUP})
  elseif(lib_sources)
    add_library(${name} ${library_type} ${lib_sources})
    nuvro_apply_flags(${name})
    nuvro_unity_library(${name})
    nuvro_library_pch(${name})
    nuvro_mark_library(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    nuvro_link_modules(${name} PUBLIC ${ARG_DEPENDS})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_compile_features(${name} INTERFACE cxx_std_20)
    nuvro_link_modules(${name} INTERFACE ${ARG_DEPENDS})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} Threads::Threads)
  endif()
  if(NOT ARG_GROUP)
    nuvro_test_support_library(${name} ${support_sources})
  endif()

  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    nuvro_apply_flags(${name}_tests)
    # The modules only the tests need come first: one of them may itself depend on the
    # module under test, which then follows it on the link line once instead of twice.
    nuvro_link_modules(${name}_tests PRIVATE ${ARG_TEST_DEPENDS})
    if(ARG_GROUP)
      target_link_libraries(${name}_tests PRIVATE ${name})
      nuvro_record_modules(${name}_tests ${name})
    else()
      nuvro_link_modules(${name}_tests PRIVATE ${name})
    endif()
    target_link_libraries(${name}_tests PRIVATE ${ARG_TEST_LIBS} Platform_TestSupport_Main GTest::gtest GTest::gmock)
    if(NUVRO_TEST_CODE_FLAGS)
      separate_arguments(test_flags UNIX_COMMAND "${NUVRO_TEST_CODE_FLAGS}")
      target_compile_options(${name}_tests PRIVATE ${test_flags})
    endif()
    # The test framework's header is precompiled once for all test programs.
    if(NUVRO_TEST_PCH)
      nuvro_test_pch_target()
      target_precompile_headers(${name}_tests REUSE_FROM nuvro_test_pch)
    endif()
    # Test files share most of their headers, so they are compiled a few at a time in one
    # translation unit; helpers in a test file's anonymous namespace must not clash with
    # those of the other test files of its folder. g++ takes every file but the first of
    # such a unit for a header and warns of its fixtures in anonymous namespaces.
    if(NUVRO_UNITY_TESTS)
      set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NUVRO_UNITY_TESTS_BATCH})
      target_compile_options(${name}_tests PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
    endif()
    nuvro_test_support_consumer(${name}_tests)
    if(ARG_TEST_SHARDS)
      math(EXPR last_shard "${ARG_TEST_SHARDS} - 1")
      foreach(shard RANGE ${last_shard})
        add_test(NAME ${name}_${shard} COMMAND ${name}_tests)
        set_tests_properties(${name}_${shard} PROPERTIES TIMEOUT ${NUVRO_TEST_TIMEOUT}
                             ENVIRONMENT "LC_ALL=C;TZ=UTC;GTEST_TOTAL_SHARDS=${ARG_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name}_tests)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${NUVRO_TEST_TIMEOUT} ENVIRONMENT "LC_ALL=C;TZ=UTC")
    endif()
  endif()
endfunction()

# A library with development tools compiles them, and shows them to its dependents, as
# NUVRO_DEVELOPMENT_TOOLS=1 where the build has them (the option of the root CMakeLists), else =0.
function(nuvro_development_tools target)
  if(NUVRO_DEVELOPMENT_TOOLS)
    target_compile_definitions(${target} PUBLIC NUVRO_DEVELOPMENT_TOOLS=1)
  else()
    target_compile_definitions(${target} PUBLIC NUVRO_DEVELOPMENT_TOOLS=0)
  endif()
endfunction()

function(nuvro_executable name)
  cmake_parse_arguments(ARG "TEST_SUPPORT" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nuvro_apply_flags(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  nuvro_link_modules(${name} PRIVATE ${ARG_DEPENDS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_TEST_SUPPORT)
    nuvro_test_support_consumer(${name})
  endif()
endfunction()

# A test that runs the player gets a home folder of its own below the build tree (its
# saves, preferences and crash reports, and the XDG data folder the application's home
# defaults to), so that players running side by side never write one another's files.
function(nuvro_player_test_home)
  foreach(test IN LISTS ARGN)
    set(home ${CMAKE_BINARY_DIR}/player-test-homes/${test})
    file(MAKE_DIRECTORY ${home})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "HOME=${home};XDG_DATA_HOME=${home}/.local/share")
  endforeach()
endfunction()

function(nuvro_benchmark name)
  if(NOT NUVRO_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "ALIGNED_LOOPS" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nuvro_apply_flags(${name})
  # Every loop of the program's own files (the anchors' and the timed loops around ours)
  # starts on a 32-byte boundary, so that a short hot loop never straddles a 64-byte line
  # because code before it grew: on some processors that alone costs a tight loop a third
  # of its speed, and the ratio would follow the layout instead of the code.
  if(ARG_ALIGNED_LOOPS)
    target_compile_options(${name} PRIVATE -falign-loops=32)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  nuvro_link_modules(${name} PRIVATE ${ARG_DEPENDS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  nuvro_test_support_consumer(${name})
  if(NUVRO_BENCHMARK_CODE_FLAGS)
    separate_arguments(benchmark_flags UNIX_COMMAND "${NUVRO_BENCHMARK_CODE_FLAGS}")
    target_compile_options(${name} PRIVATE ${benchmark_flags})
  endif()
endfunction()

# libFuzzer targets build only with clang (NUVRO_BUILD_FUZZERS=ON, CXX=clang++).
function(nuvro_fuzzer name)
  if(NOT NUVRO_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${NUVRO_FLOAT_FLAGS} ${NUVRO_FUZZ_COVERAGE_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  nuvro_link_modules(${name} PRIVATE ${ARG_DEPENDS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(fuzzers ${name})
  nuvro_test_support_consumer(${name})
  set_property(GLOBAL APPEND PROPERTY NUVRO_FUZZERS ${name})
endfunction()

# Called once after every folder is read: builds the libraries of the groups.
function(nuvro_finish_groups)
  get_property(groups GLOBAL PROPERTY NUVRO_GROUPS)
  if(NOT groups)
    return()
  endif()
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    get_property(sources GLOBAL PROPERTY NUVRO_GROUP_${group}_SOURCES)
    get_property(depends GLOBAL PROPERTY NUVRO_GROUP_${group}_DEPENDS)
    get_property(libs GLOBAL PROPERTY NUVRO_GROUP_${group}_LIBS)
    add_library(${group} ${NUVRO_LIBRARY_TYPE} ${sources})
    nuvro_apply_flags(${group})
    nuvro_unity_library(${group})
    nuvro_library_pch(${group})
    nuvro_mark_library(${group})
    target_include_directories(${group} PUBLIC ${CMAKE_SOURCE_DIR})
    if(depends)
      list(REMOVE_DUPLICATES depends)
      nuvro_link_modules(${group} PUBLIC ${depends})
    endif()
    target_link_libraries(${group} PUBLIC ${libs} Threads::Threads ${CMAKE_DL_LIBS})
    get_property(support GLOBAL PROPERTY NUVRO_GROUP_${group}_TEST_SUPPORT)
    nuvro_test_support_library(${group} ${support})
  endforeach()
endfunction()

# Called once after the groups are built: each test program, fuzz target, benchmark and
# test-support tool links the test-support library of every module it reaches, and the
# test player-doubles checks that the player links none of the doubles they declare.
function(nuvro_finish_test_support)
  get_property(consumers GLOBAL PROPERTY NUVRO_TEST_SUPPORT_CONSUMERS)
  foreach(consumer IN LISTS consumers)
    get_property(pending GLOBAL PROPERTY NUVRO_MODULES_OF_${consumer})
    set(seen "")
    set(support "")
    while(pending)
      list(POP_FRONT pending module)
      if(module IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${module})
      if(TARGET ${module}_TestSupport)
        list(APPEND support ${module}_TestSupport)
      endif()
      get_property(deps GLOBAL PROPERTY NUVRO_MODULES_OF_${module})
      list(APPEND pending ${deps})
    endwhile()
    foreach(library IN LISTS support)
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${consumer} PRIVATE ${library})
        nuvro_record_modules(${consumer} ${library})
      else()
        nuvro_link_modules(${consumer} PRIVATE ${library})
      endif()
    endforeach()
  endforeach()

  get_property(graph GLOBAL PROPERTY NUVRO_MODULE_GRAPH)
  list(JOIN graph "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/module-graph.txt CONTENT "${text}\n")
  get_property(graph GLOBAL PROPERTY NUVRO_TEST_SUPPORT_GRAPH)
  list(JOIN graph "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-support-graph.txt CONTENT "${text}\n")

  get_property(marked GLOBAL PROPERTY NUVRO_MARKED_LIBRARIES)
  list(SORT marked)
  list(JOIN marked "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/engine-libraries.txt CONTENT "${text}\n")

  get_property(files GLOBAL PROPERTY NUVRO_TEST_SUPPORT_FILES)
  list(SORT files)
  list(JOIN files "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-support-files.txt CONTENT "${text}\n")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(NUVRO_CTAGS ctags)
  # The check reads the player's own symbols, which hold the engine only when it is linked in.
  if(TARGET nuvro-player AND NOT NUVRO_SHARED_LIBS AND Python3_Interpreter_FOUND AND NUVRO_CTAGS AND CMAKE_NM)
    add_test(NAME player-doubles COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-player-doubles
             ${CMAKE_NM} $<TARGET_FILE:nuvro-player> ${CMAKE_BINARY_DIR}/test-support-files.txt)
  endif()
endfunction()

# Called once after the groups are built: compiles coverage into every library that a fuzz
# target links, directly or through other modules.
function(nuvro_finish_fuzzers)
  get_property(pending GLOBAL PROPERTY NUVRO_FUZZERS)
  set(seen "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS ${NUVRO_FUZZ_COVERAGE_FLAGS})
      set_property(TARGET ${target} PROPERTY NUVRO_FUZZ_INSTRUMENTED ON)
    endif()
    get_property(deps GLOBAL PROPERTY NUVRO_MODULES_OF_${target})
    list(APPEND pending ${deps})
  endwhile()
endfunction()

# The owner of one precompiled copy of the libraries' standard headers: an object library
# compiled with the libraries' flags (extra ones given), which the libraries compiled with
# the same flags reuse.
function(nuvro_library_pch_owner name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Owner of the libraries' precompiled standard headers.\n")
  endif()
  add_library(${name} OBJECT ${source})
  nuvro_apply_flags(${name})
  target_compile_options(${name} PRIVATE ${ARGN})
  if(NUVRO_UNITY_LIBS)
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ${NUVRO_SHARED_LIBS})
  target_precompile_headers(${name} PRIVATE ${NUVRO_LIBRARY_PCH_HEADERS})
endfunction()

# Called once after the fuzzers are set up: every library recorded by nuvro_library_pch reuses
# the precompiled standard headers of the owner whose flags it has. A precompiled header
# holds only if the file's flags match it (g++ ignores one that does not, clang refuses it), so
# it is left out of what could differ: C files, the mark files (too small to gain), files with
# options of their own, and a library kept static in the shared build, which is not
# compiled position-independent. The libraries that the fuzz build instruments for coverage
# reuse a second owner compiled with the same instrumentation. g++ says when it cannot use
# the header (CMake adds -Winvalid-pch), so that a flag that drifts apart shows as a warning.
function(nuvro_finish_library_pch)
  if(NOT NUVRO_LIBS_PCH)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY NUVRO_PCH_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  nuvro_library_pch_owner(nuvro_library_pch)
  if(NUVRO_FUZZ_COVERAGE_FLAGS)
    nuvro_library_pch_owner(nuvro_library_pch_fuzz ${NUVRO_FUZZ_COVERAGE_FLAGS})
  endif()
  foreach(library IN LISTS libraries)
    get_target_property(type ${library} TYPE)
    if(NUVRO_SHARED_LIBS AND type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    set(owner nuvro_library_pch)
    get_target_property(instrumented ${library} NUVRO_FUZZ_INSTRUMENTED)
    if(instrumented)
      set(owner nuvro_library_pch_fuzz)
    endif()
    target_precompile_headers(${library} REUSE_FROM ${owner})
    get_target_property(sources ${library} SOURCES)
    foreach(src IN LISTS sources)
      get_source_file_property(own_options ${src} TARGET_DIRECTORY ${library} COMPILE_OPTIONS)
      if(src MATCHES "\\.c$" OR src MATCHES "/LinkedModules/" OR own_options)
        set_source_files_properties(${src} TARGET_DIRECTORY ${library} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
