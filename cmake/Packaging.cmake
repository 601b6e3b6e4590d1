# What an installed Folioquill needs beside its executable, and the Debian
# package made of it by CPack. The icons and the manual page are generated
# here from their sources in packaging/.
set(FQ_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(FQ_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/folioquill)

# Every hicolor size from the one drawing; the 256 px one is also the
# window's icon inside the program.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(FQ_ICON_SOURCE ${FQ_PACKAGING}/icons/${FQ_APP_ID}.svg)
set(FQ_ICON_TREE ${CMAKE_BINARY_DIR}/icons/hicolor)
set(FQ_ICON_PNGS)
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${FQ_ICON_TREE}/${size}x${size}/apps/${FQ_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FQ_ICON_TREE}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${FQ_ICON_SOURCE}
    DEPENDS ${FQ_ICON_SOURCE} VERBATIM)
  list(APPEND FQ_ICON_PNGS ${png})
endforeach()


find_program(SCDOC scdoc REQUIRED)
set(FQ_MAN_PAGE ${CMAKE_BINARY_DIR}/man/folioquill.1.gz)
add_custom_command(OUTPUT ${FQ_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND sh -c "${SCDOC} < \"$0\" | gzip -9n > \"$1\"" ${FQ_PACKAGING}/folioquill.1.scd ${FQ_MAN_PAGE}
  DEPENDS ${FQ_PACKAGING}/folioquill.1.scd VERBATIM)

set(FQ_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_command(OUTPUT ${FQ_DEBIAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${FQ_PACKAGING}/changelog ${FQ_DEBIAN_CHANGELOG}
  DEPENDS ${FQ_PACKAGING}/changelog VERBATIM)

add_custom_target(fq_install_files ALL DEPENDS ${FQ_ICON_PNGS} ${FQ_MAN_PAGE} ${FQ_DEBIAN_CHANGELOG})

if(FQ_BUILD_APP)
  install(TARGETS folioquill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${FQ_PACKAGING}/${FQ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${FQ_PACKAGING}/${FQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${FQ_ICON_TREE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${FQ_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${FQ_PACKAGING}/icons/${FQ_APP_ID}-symbolic.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
  install(FILES ${FQ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${FQ_PACKAGING}/copyright ${FQ_DEBIAN_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folioquill)
  install(FILES ${FQ_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME folioquill)
  # Relocations resolved at start and made read-only, as Debian builds programs.
  target_link_options(folioquill PRIVATE -Wl,-z,relro,-z,now)
endif()
target_link_options(folioquill-render PRIVATE -Wl,-z,relro,-z,now)
target_link_options(folioquill-ocr PRIVATE -Wl,-z,relro,-z,now)
target_link_options(folioquill-parse PRIVATE -Wl,-z,relro,-z,now)
target_link_options(folioquill-pdf PRIVATE -Wl,-z,relro,-z,now)
# Out of PATH: the program finds them through core/helpers.
install(TARGETS folioquill-render folioquill-ocr folioquill-parse folioquill-pdf RUNTIME DESTINATION ${FQ_HELPER_DIR})

set(CPACK_PACKAGE_NAME folioquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Folioquill developers")
set(CPACK_PACKAGE_CONTACT "Folioquill developers <folioquill@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and editor for Markdown, PDF and other documents")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGE_FILE_NAME "Folioquill-${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The revision matches the top entry of packaging/changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://folioquill.example.org/")
# The long description; CPack puts the summary line above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Folioquill shows Markdown, PDF, text and code, HTML, Word documents,
pictures, fonts, audio and video in tabs, with a folder sidebar, folder
search and safe saving with backups. It edits Markdown and text, and reads
the text in pictures with Tesseract.
.
The whole interface is one page in a WebKitGTK view; Markdown rendering,
document parsing, PDF drawing and text recognition run in helper programs
of their own.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries come from shlibdeps. The rest is what the program runs or reads:
# English OCR data (the fallback language), the web process's sandbox (the
# engine starts it through bwrap and its D-Bus proxy; without them documents
# would open unconfined), the tools that rebuild the desktop's caches after
# "Open with" changes, and the media plug-ins for audio and video.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng, bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "desktop-file-utils, shared-mime-info, gstreamer1.0-plugins-good, gstreamer1.0-libav")
# Symbols only exist to split off when the build keeps them.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
endif()
include(CPack)
