# What `cmake --install` puts in place (DESTDIR and --prefix as usual), and the files made for it at
# build time: the icon's PNG sizes, the man pages and the bash completion of linkprober-cli (both from its
# own --help, so they say what the program answers), and the user guide as one HTML page.
include(GNUInstallDirs)
# The documentation folder is named after the package, as Debian's are, unless the builder chose one.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/linkprober)
endif()

# A sanitizer or fuzz build is never installed, and its programs may not even start outside their test
# runner (ThreadSanitizer needs address randomisation off), so the build does not run them.
if(LP_SANITIZE OR LP_BUILD_FUZZ)
  return()
endif()

set(LP_APP_ID com.marrowcove.Linkprober)
set(LP_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(LP_GENERATED ${PROJECT_BINARY_DIR}/installed)
file(MAKE_DIRECTORY ${LP_GENERATED}/man ${LP_GENERATED}/icons)

install(TARGETS linkprober-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(lp_cli_docs ${LP_GENERATED}/man/linkprober-cli.1 ${LP_GENERATED}/man/linkprober.1
    ${LP_GENERATED}/linkprober-cli.bash)
add_custom_command(
  OUTPUT ${lp_cli_docs}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/cli-docs.py --cli $<TARGET_FILE:linkprober-cli>
          --version ${PROJECT_VERSION} --man-dir ${LP_GENERATED}/man
          --gui-template ${PROJECT_SOURCE_DIR}/docs/man/linkprober.1.in
          --completion ${LP_GENERATED}/linkprober-cli.bash
  DEPENDS linkprober-cli ${PROJECT_SOURCE_DIR}/scripts/cli-docs.py ${PROJECT_SOURCE_DIR}/docs/man/linkprober.1.in
  COMMENT "Man pages and bash completion from linkprober-cli --help")
add_custom_target(lp_cli_docs ALL DEPENDS ${lp_cli_docs})
install(FILES ${LP_GENERATED}/man/linkprober-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LP_GENERATED}/linkprober-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME linkprober-cli)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT LP_BUILD_GUI)
  return()
endif()

install(TARGETS linkprober RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LP_GENERATED}/man/linkprober.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LP_DESKTOP_DIR}/${LP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LP_DESKTOP_DIR}/${LP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LP_DESKTOP_DIR}/linkprober.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes of the hicolor theme, drawn from the one SVG.
find_program(LP_RSVG_CONVERT rsvg-convert REQUIRED)
set(lp_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${LP_GENERATED}/icons/${size}x${size}/linkprober.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LP_GENERATED}/icons/${size}x${size}
    COMMAND ${LP_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${LP_DESKTOP_DIR}/linkprober.svg
    DEPENDS ${LP_DESKTOP_DIR}/linkprober.svg
    COMMENT "Icon at ${size}x${size}")
  list(APPEND lp_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(lp_icon_pngs ALL DEPENDS ${lp_icon_pngs})

# The guide as Help shows it, written by the program's own code.
add_custom_command(
  OUTPUT ${LP_GENERATED}/guide.html
  COMMAND linkprober-guide ${LP_GENERATED}/guide.html
  DEPENDS linkprober-guide
  COMMENT "User guide")
add_custom_target(lp_guide ALL DEPENDS ${LP_GENERATED}/guide.html)
install(FILES ${LP_GENERATED}/guide.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
