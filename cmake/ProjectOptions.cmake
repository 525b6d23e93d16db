# Warnings and sanitizers for the project's own targets only.
add_library(lp_options INTERFACE)
target_compile_options(lp_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(LP_WARNINGS_AS_ERRORS)
  target_compile_options(lp_options INTERFACE -Werror)
endif()
target_include_directories(lp_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(lp_options INTERFACE LP_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  LP_VERSION_MINOR=${PROJECT_VERSION_MINOR})

# lld links the test binaries, heavy with debug information, about three times as fast as the default
# linker; links are never cached, so this counts in every build.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld LP_HAVE_LLD)
if(LP_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(LP_SANITIZE)
  add_compile_options(-fsanitize=${LP_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${LP_SANITIZE})
  if(LP_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# lp_qt_target(NAME): moc and rcc for a target with Qt classes, and only for those: by default a target's
# moc step waits until every library it links is archived, and every compile of the target waits for its
# moc, so the build went layer by layer. No header of ours is generated, so moc need not wait at all.
function(lp_qt_target name)
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOGEN_ORIGIN_DEPENDS OFF)
endfunction()

# lp_add_library(NAME [QT] [DEPS ...]): a static library of every .cpp in the calling folder.
function(lp_add_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC lp_options Threads::Threads ${ARG_DEPS})
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    lp_qt_target(${name})
  endif()
endfunction()

# lp_add_test(NAME SOURCES... [LIBS ...] [LABELS ...]): a GoogleTest binary registered with CTest.
find_package(GTest QUIET)
function(lp_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE lp_options GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LP_SOURCE_DIR=${PROJECT_SOURCE_DIR};LP_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# lp_add_tool(NAME): a tool folder with engine/ (Qt-free: engine, report text, command-line subcommand)
# and page/ (its Qt page). The program and linkprober-cli link every tool registered here.
function(lp_add_tool name)
  file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.h)
  add_library(lp_tool_${name} STATIC ${engine_sources})
  target_link_libraries(lp_tool_${name} PUBLIC lp_options lp_core lp_cli_support ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LP_TOOL_ENGINES lp_tool_${name})
  if(LP_BUILD_GUI AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/page)
    file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/page/*.h)
    add_library(lp_page_${name} STATIC ${page_sources})
    target_link_libraries(lp_page_${name} PUBLIC lp_tool_${name} lp_framework)
    lp_qt_target(lp_page_${name})
    set_property(GLOBAL APPEND PROPERTY LP_TOOL_PAGES lp_page_${name})
  endif()
endfunction()
