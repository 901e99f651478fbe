# Precompiled headers: the standard library, Qt and, for the tests, GoogleTest are parsed once per
# target rather than once per source, which is most of a source's compile time. KRV_PCH=OFF
# builds without them (e.g. to check that every source includes what it uses).
option(KRV_PCH "Precompile the common headers of each target" ON)

# krv_precompile_headers(<target>): the common headers (cmake/pch/KrvPch.h) for one target.
function(krv_precompile_headers target)
  if(KRV_PCH)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/KrvPch.h")
  endif()
endfunction()

# krv_test_headers(<target>): what every test source reads (the gtest printers of Qt values and
# TextList) forced in first, precompiled with GoogleTest and the common headers. A suite built with
# the same settings as <reuse_from> takes that target's precompiled header.
function(krv_test_headers target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  set(forced "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h"
             "${PROJECT_SOURCE_DIR}/tests/support/TextList.h")
  if(NOT KRV_PCH)
    foreach(header IN LISTS forced)
      target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
    endforeach()
  elseif(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/KrvPch.h"
                              <gtest/gtest.h> <gmock/gmock.h> ${forced})
  endif()
endfunction()
