# quelvo_add_library(NAME SOURCES ... LINKS ...): one library of ours, with our warnings.
# quelvo_add_test(NAME SOURCES ... LINKS ... LABELS ...): one QtTest executable registered with CTest.

set(QUELVO_WARNINGS -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
set(QUELVO_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)

function(quelvo_apply_conventions target)
  target_compile_options(${target} PRIVATE ${QUELVO_WARNINGS})
  target_compile_definitions(${target} PRIVATE ${QUELVO_DEFINITIONS})
endfunction()

function(quelvo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  quelvo_apply_conventions(${name})
  if(name MATCHES "_ui$" OR "Qt6::Widgets" IN_LIST ARG_LINKS)
    quelvo_use_pch(${name} ui)
  else()
    quelvo_use_pch(${name} core)
  endif()
endfunction()

function(quelvo_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LINKS})
  if(QUELVO_PCH)
    # Every test program links Qt Widgets, so all of them define the same Qt macros as the shared
    # precompiled header.
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quelvo_apply_conventions(${name})
  quelvo_use_pch(${name} test)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUELVO_SOURCE=${PROJECT_SOURCE_DIR}")
endfunction()

include(QuelvoPch)
