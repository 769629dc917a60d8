# `cmake --build build --target package` makes a Debian package of what
# `cmake --install` puts in place.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VENDOR "The Quillmark developers")
set(CPACK_PACKAGE_CONTACT "The Quillmark developers <quillmark@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for Wikipedia articles in wiki markup")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmark is a small desktop editor for writing Wikipedia articles in wiki\n\
markup, with a Japanese interface. It wraps the selection in links, emphasis,\n\
comments, nowiki, redirects, image links and headings from its menus or by\n\
shortcut. Files are Shift-JIS (code page 932) text with CR LF line breaks.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The Qt libraries come from dpkg-shlibdeps; what the program loads at run
# time rather than links against is named here: the X11 platform plugin,
# Qt's own Japanese texts for the standard dialogs, and a font that has
# Japanese at all.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-mozc, fcitx5-frontend-qt6")

include(CPack)
