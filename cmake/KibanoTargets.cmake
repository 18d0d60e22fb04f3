# One library per subsystem folder. Sources are picked up from the folder so
# that adding a unit does not mean touching the build of every other one.
# A gui/ subfolder holds the subsystem's windows and is a library of its own
# (see kibano_gui_subdirectory), so its files stay out of the logic library.
# SOURCES names the files of a library that holds only part of its folder,
# EXCLUDE leaves named files of the folder out (file names relative to the
# folder). DEPS comes last: the layout test reads the links from it.
function(kibano_library name)
  cmake_parse_arguments(KL "" "" "SOURCES;EXCLUDE;DEPS" ${ARGN})
  if(KL_SOURCES)
    list(TRANSFORM KL_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _src)
  else()
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/gui/")
  endif()
  foreach(_x ${KL_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${KL_DEPS})
  else()
    # A subsystem whose first unit is yet to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${KL_DEPS})
  endif()
endfunction()

# One test program per subsystem folder of tests/.
function(kibano_tests name)
  cmake_parse_arguments(KT "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/gui/")
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${KT_DEPS} kib_testsupport GTest::gtest GTest::gmock)
  # Every test starts its program anew; as a position-independent executable
  # the sanitizers' data in it needs millions of relocations at each start,
  # which took about half of a short test's time.
  target_link_options(${name} PRIVATE -no-pie)
  # Failures print Qt's texts as text in every test source.
  target_compile_options(${name} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# The gui/ part of a subsystem (and of its tests), once its first window is
# there: gui/CMakeLists.txt declares kib_<x>_gui (or its test program).
macro(kibano_gui_subdirectory)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/gui/CMakeLists.txt)
    add_subdirectory(gui)
  endif()
endmacro()
