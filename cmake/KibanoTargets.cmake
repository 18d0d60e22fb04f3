# The test build compiles its sources in batches (CMAKE_UNITY_BUILD). A
# source whose file-local names clash with another source of its library
# cannot share a batch; it is compiled on its own (paths from the top folder).
set(KIBANO_UNITY_SKIP
    core/output/MailMergeExport.cpp
    core/planning/CourseFillState.cpp
    core/planning/Lookups.cpp
    core/planning/PickLists.cpp
    core/store/InternalDataCheck.cpp
    core/store/PlanningDataLoading.cpp
    core/store/PlanningDatabase.cpp
    core/store/PlanningOperations.cpp
    core/store/RecordMapping.cpp
    core/store/SchoolYearChange.cpp
    optimisation/OptimisationBackup.cpp
    optimisation/OptimisationProtocol.cpp
    optimisation/gui/OptimisationWindow.cpp
    teaching/LessonZenrolSync.cpp
    teaching/gui/TeachingAssignmentRibbon.cpp
    tests/core/planning/CourseProfilesTest.cpp
    tests/core/planning/CourseStatisticsTablesTest.cpp
    tests/core/settings/SettingsFilesTest.cpp
    tests/core/settings/StartSwitchesFoldersTest.cpp
    tests/core/settings/TextFileEncryptionTest.cpp
    tests/core/state/ComparersTest.cpp
    tests/core/store/CourseCountersTest.cpp
    tests/core/store/CourseGridRowEditTest.cpp
    tests/core/store/CourseStorageRulesTest.cpp
    tests/core/store/InternalDataCheckTest.cpp
    tests/core/store/PlanningDataLoadingTest.cpp
    tests/core/store/PlanningDatabaseTest.cpp
    tests/core/store/PlanningOperationsTest.cpp
    tests/core/store/RecordMappingTest.cpp
    tests/optimisation/OptimisationBackupTest.cpp
    tests/optimisation/gui/OptimisationWindowTest.cpp
    tests/teaching/LessonHelpersTest.cpp
    tests/teaching/LessonMatrixTest.cpp
    tests/teaching/LessonStorageTest.cpp
    tests/teaching/LessonZenrolSyncPgTest.cpp
    tests/teaching/LessonZenrolSyncTest.cpp
    tests/teaching/gui/LessonEditingWindowTest.cpp
    tests/teaching/gui/LessonFileActionsTest.cpp
    tests/teaching/gui/LessonZenrolActionsTest.cpp
    tests/teaching/gui/TeacherChooserTest.cpp
    tests/teaching/gui/TeachingAssignmentWindowTest.cpp
    tests/teaching/gui/WindowPlacementTest.cpp
    tests/ui/TextEditorTest.cpp
    tests/workspace/actions/DisplayActionsTest.cpp
    tests/workspace/actions/OptimisationActionsTest.cpp
    tests/workspace/actions/ZenrolAccessActionsTest.cpp
    tests/workspace/actions/ZenrolReconciliationActionsTest.cpp
    tests/workspace/dialogs/CourseAdministrationRulesTest.cpp
    tests/workspace/dialogs/CourseAdministrationTest.cpp
    tests/workspace/dialogs/CourseDataDialogTest.cpp
    tests/workspace/dialogs/CourseStatisticsTest.cpp
    tests/workspace/dialogs/PupilCourseMatrixTest.cpp
    tests/workspace/grids/CourseChoiceFilterTest.cpp
    tests/workspace/grids/CourseChoiceGridTest.cpp
    tests/workspace/reports/ReportExplorerTest.cpp
    tests/workspace/start/StartSequenceTest.cpp
    tests/workspace/start/StartUpTest.cpp
    tests/zenrol/OpenDBZenrolTest.cpp
    tests/zenrol/PupilPerformanceDataTest.cpp
    tests/zenrol/SignInTest.cpp
    tests/zenrol/ZenrolConnectionStringTest.cpp
    tests/zenrol/ZenrolCoursesTest.cpp
    tests/zenrol/ZenrolCrossEngineTest.cpp
    tests/zenrol/ZenrolDBUtilsTest.cpp
    tests/zenrol/ZenrolDataLinkTest.cpp
    tests/zenrol/ZenrolLoginTest.cpp
    tests/zenrol/ZenrolOdbcTest.cpp
    tests/zenrol/ZenrolQueriesPgTest.cpp
    tests/zenrol/ZenrolQueriesTest.cpp
    tests/zenrol/ZenrolReadersTest.cpp
    tests/zenrol/ZenrolSyncPgTest.cpp
    tests/zenrol/ZenrolUATest.cpp
    tests/zenrol/gui/ZenrolAccessDialogTest.cpp
    tests/zenrol/gui/ZenrolReconciliationWindowTest.cpp
    tests/zenrol/sync/MasterDataCopyTest.cpp
    tests/zenrol/sync/ZenrolMembershipsPgTest.cpp
    tests/zenrol/sync/ZenrolMembershipsTest.cpp
    tests/zenrol/sync/ZenrolReconciliationPgTest.cpp
    tests/zenrol/sync/ZenrolReconciliationTest.cpp
    tests/zenrol/sync/ZenrolSchoolYearChangeTest.cpp
    ui/GridExportGrid.cpp
    ui/TextEditor.cpp
    workspace/dialogs/CourseAdministration.cpp
    workspace/dialogs/CourseChoiceImport.cpp
    workspace/dialogs/CourseProfileDialog.cpp
    workspace/dialogs/CourseStatistics.cpp
    workspace/dialogs/PupilCourseMatrix.cpp
    zenrol/ZenrolDBUtils.cpp
    zenrol/ZenrolOdbcConnection.cpp
    zenrol/ZenrolQueries.cpp
    zenrol/sync/ZenrolCourses.cpp
    zenrol/sync/ZenrolMemberships.cpp)

function(kibano_unity_skip)
  foreach(_f ${ARGN})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_f})
    if(_rel IN_LIST KIBANO_UNITY_SKIP)
      set_source_files_properties(${_f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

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
    kibano_unity_skip(${_cpp})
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
  kibano_unity_skip(${_src})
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
