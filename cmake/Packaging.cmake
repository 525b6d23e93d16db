# `cpack -G DEB` in a build folder makes linkprober_VERSION_ARCH.deb from what `cmake --install` puts in
# place. Its Depends are the Debian packages of the libraries the programs link against (dpkg-shlibdeps),
# plus what Qt loads at run time and nothing links: the SVG icon engine. It has no maintainer scripts, so
# installing it changes no system setting (the README says how to allow ICMP).
set(LP_PACKAGE_MAINTAINER "Linkprober maintainers <linkprober@marrowcove.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linkprober)
set(CPACK_PACKAGE_VENDOR "Marrow Cove")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network diagnostic tools in one window")
set(CPACK_PACKAGE_CONTACT ${LP_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_INSTALL_DIRECTORY linkprober)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Send hands the report to the mail program through xdg-email; Wayland sessions need Qt's plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "network diagnostic tools in one window
 Linkprober gathers 21 network tools in one Qt window, each on a page of its
 own: Ping with a live graph, Trace Route, NS Lookup with its own DNS client,
 Whois, Time, Daytime, Echo Plus, Email Verify, Finger, Name Scan, Ping Scan,
 Port Scan, Service Scan, Character Generator, Quote of the Day and
 Throughput, and the local tools Active Connections, Network Statistics,
 Route Table, ARP Scan and NetIP Information.
 .
 linkprober-cli runs every tool without a window and prints the same report.")
include(CPack)
