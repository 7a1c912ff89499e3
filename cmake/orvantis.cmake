# Helpers shared by every folder's CMakeLists.txt.

function(orv_add_leaf_dirs area)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${area}/CMakeLists.txt)
  list(SORT _lists)
  foreach(_l IN LISTS _lists)
    get_filename_component(_d ${_l} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()

# orv_library(name SOURCES ... LIBS ...): a static library of the project.
function(orv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# orv_test(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [WALLCLOCK regex]): a GoogleTest executable
# registered with CTest. Label "sanitize" puts the suite in the sanitizer run; "server" marks suites
# that start a server. WALLCLOCK names the tests (all with ".*") whose proof is a wall-clock time:
# they get the label "wallclock", which plain runs leave out (`./run wallclock` runs them), and run
# alone, so a loaded machine does not starve their timed input. Every program links the test main
# of tests/support, which puts back the call slots each test changed.
function(orv_test name)
  cmake_parse_arguments(A "" "TIMEOUT;WALLCLOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock orv_test_main)
  target_compile_definitions(${name} PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A test sees the registries the game has.
  orv_link_saved_keys(${name})
  orv_link_mode_descriptors(${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # Headless drivers for every suite; each test program may still choose its own.
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
    DISCOVERY_TIMEOUT 60)
  # Labels do not survive test discovery as a property, so they are applied by a file CTest reads
  # after the discovered tests.
  if(A_LABELS OR A_WALLCLOCK)
    set(_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    set(_script "foreach(_t IN LISTS ${name}_TESTS)\n  set(_labels \"${A_LABELS}\")\n")
    if(A_WALLCLOCK)
      string(APPEND _script "  if(_t MATCHES \"${A_WALLCLOCK}\")\n    list(APPEND _labels wallclock)\n"
        "    set_tests_properties(\"\${_t}\" PROPERTIES RUN_SERIAL TRUE)\n  endif()\n")
    endif()
    string(APPEND _script "  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"\${_labels}\")\nendforeach()\n")
    file(WRITE "${_file}" "${_script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
  endif()
  # One row of test-programs.tsv: folder, program, labels, wall-clock tests.
  file(RELATIVE_PATH _dir "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE ";" "," _row_labels "${A_LABELS}")
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_PROGRAMS "${_dir}\t$<TARGET_FILE:${name}>\t${_row_labels}\t${A_WALLCLOCK}")
endfunction()

# build/<preset>/test-programs.tsv lists every test program once, for the pass that runs each whole
# (tools/ci/whole-programs.sh); written after all folders ran.
function(_orv_write_test_programs)
  get_property(_rows GLOBAL PROPERTY ORV_TEST_PROGRAMS)
  list(JOIN _rows "\n" _text)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/test-programs.tsv" CONTENT "${_text}\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orv_write_test_programs)

# orv_bench(name SOURCES ... LIBS ...): a Google Benchmark program, run by ./run bench.
function(orv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  orv_link_saved_keys(bench_${name})
  orv_link_mode_descriptors(bench_${name})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# orv_bench_per_file(prefix LIBS ...): one benchmark program per bench_*.cpp of the calling folder.
function(orv_bench_per_file prefix)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
  foreach(_b IN LISTS _benches)
    get_filename_component(_n ${_b} NAME_WE)
    string(REPLACE "bench_" "" _n ${_n})
    orv_bench(${prefix}_${_n} SOURCES ${_b} LIBS ${A_LIBS})
  endforeach()
endfunction()

# orv_live_mode_bench(prefix): bench_<prefix>_live_scene from the calling folder's live_scene.cpp, a
# mode's live scenario through the client's own gameplay scene (bench/shell/live_mode_frames.h),
# linked as the client is so its figures are the client's.
function(orv_live_mode_bench prefix)
  set(_t bench_${prefix}_live_scene)
  orv_bench(${prefix}_live_scene SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/live_scene.cpp LIBS orv_shell)
  orv_link_scenarios(${_t})
  orv_link_gameplay_features(${_t})
  orv_link_registrations(${_t})
  orv_whole_program(${_t})
endfunction()

# Object libraries linked whole into the client, so the registrations their files make at start
# (scenarios, gameplay features) are kept; one per folder and kind.
function(_orv_whole_objects prefix property)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "${CMAKE_SOURCE_DIR}" "" _rel "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "[^A-Za-z0-9]+" "_" _rel "${_rel}")
  set(_name ${prefix}${_rel})
  add_library(${_name} OBJECT ${A_SOURCES})
  target_link_libraries(${_name} PUBLIC ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ${property} ${_name})
endfunction()

# Links every folder's objects of one kind into target, after all folders ran.
function(_orv_link_whole_objects target property)
  # Arguments of a deferred call are read when it runs, so the names are written in literally.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _orv_link_whole_objects_now [[${target}]] [[${property}]])")
endfunction()
function(_orv_link_whole_objects_now target property)
  get_property(_libs GLOBAL PROPERTY ${property})
  if(_libs)
    target_link_libraries(${target} PRIVATE ${_libs})
  endif()
endfunction()

# orv_scenarios(SOURCES ... LIBS ...): a subsystem's review scenarios (files using ORV_SCENARIO).
function(orv_scenarios)
  _orv_whole_objects(orv_scenarios ORV_SCENARIO_LIBS ${ARGN})
endfunction()
# orv_whole_program(target): links target with link-time optimisation where the build has it
# (ORV_LTO_ACTIVE). lld reads no GCC intermediate form, so such a program links with GNU ld.
function(orv_whole_program target)
  if(ORV_LTO_ACTIVE)
    target_link_options(${target} PRIVATE -flto=auto -fuse-ld=bfd)
  endif()
endfunction()

# orv_link_scenarios(target): links every folder's scenarios into target.
function(orv_link_scenarios target)
  _orv_link_whole_objects(${target} ORV_SCENARIO_LIBS)
endfunction()

# orv_saved_keys(SOURCES ...): a folder's saved-key registrations (files defining a
# SavedKeyRegistration, wire/save/save_payload.h). They need nothing but the payload library, so
# every program that reads the registry links them all: the client, the server, tests, benchmarks
# and fuzzers.
function(orv_saved_keys)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  _orv_whole_objects(orv_saved_keys ORV_SAVED_KEY_LIBS SOURCES ${A_SOURCES} LIBS orv_save_payload)
endfunction()
# orv_link_saved_keys(target): links every folder's saved-key registrations into target.
function(orv_link_saved_keys target)
  _orv_link_whole_objects(${target} ORV_SAVED_KEY_LIBS)
endfunction()

# orv_mode_descriptors(SOURCES ...): an event mode's server-facing descriptor and line-up tokens
# (files defining a ModeDescriptorRegistration, wire/events/mode_descriptor.h). Shared with
# the server, so every program that reads the modes links them all, as it links the saved keys.
function(orv_mode_descriptors)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  _orv_whole_objects(orv_mode_descriptors ORV_MODE_DESCRIPTOR_LIBS SOURCES ${A_SOURCES} LIBS orv_event_shared)
endfunction()
# orv_link_mode_descriptors(target): links every mode's descriptor into target.
function(orv_link_mode_descriptors target)
  _orv_link_whole_objects(${target} ORV_MODE_DESCRIPTOR_LIBS)
endfunction()

# orv_gameplay_features(SOURCES ... LIBS ...): a subsystem's entries of the gameplay scene's
# feature list (files using ORV_GAMEPLAY_FEATURE, game/features/gameplay_features.h).
function(orv_gameplay_features)
  _orv_whole_objects(orv_feature_entries ORV_FEATURE_LIBS ${ARGN})
endfunction()
# orv_registrations(SOURCES ... LIBS ...): what a feature or mode installs at start from its own
# folder into the shared layers (static registration objects).
function(orv_registrations)
  _orv_whole_objects(orv_registrations ORV_REGISTRATION_LIBS ${ARGN})
endfunction()
# orv_link_registrations(target): links every folder's registrations into target.
function(orv_link_registrations target)
  _orv_link_whole_objects(${target} ORV_REGISTRATION_LIBS)
endfunction()
# orv_link_gameplay_features(target): links every folder's feature entries into target.
function(orv_link_gameplay_features target)
  _orv_link_whole_objects(${target} ORV_FEATURE_LIBS)
endfunction()
