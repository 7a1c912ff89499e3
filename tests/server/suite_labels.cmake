# orv_suite_labels(target label...): every label of a discovered suite. Labels given to orv_test
# reach the tests only when there is one (a list does not survive test discovery), so the full
# list is applied when CTest reads the discovered tests.
function(orv_suite_labels target)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${file}"
       "foreach(_t IN LISTS ${target}_TESTS)\n  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${ARGN}\")\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
