# Install rules for the executable, its man page, its shell completions and the
# Debian package's documents, and the CPack set-up that turns them into a Debian
# package and a .tar.gz.
include(GNUInstallDirs)

# Directories get 0755 whatever the umask of the one who builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Compresses `source` into the build tree as `name`, the way Debian wants man
# pages and changelogs: maximal and without the name and time stamp (-9n), so
# the same source always gives the same bytes.
find_program(VERLIX_GZIP gzip REQUIRED)
function(verlix_gzip source name)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${VERLIX_GZIP}" -9nc "${CMAKE_CURRENT_SOURCE_DIR}/${source}" > "${output}"
    DEPENDS "${source}" COMMENT "Compressing ${source}")
  string(MAKE_C_IDENTIFIER "${name}" target)
  add_custom_target("gzip_${target}" ALL DEPENDS "${output}")
endfunction()

verlix_gzip(doc/verlix.1 verlix.1.gz)
verlix_gzip(packaging/debian/changelog changelog.gz)

install(TARGETS verlix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/verlix.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A package built from its own sources is native to Debian, so its changelog is
# changelog.gz, not changelog.Debian.gz.
install(FILES packaging/debian/copyright "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Each shell's completion where that shell looks for the completions of
# installed programs.
install(FILES completions/verlix.bash RENAME verlix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completions/_verlix DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/verlix.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

set(VERLIX_MAINTAINER "verlix maintainers <maintainers@users.noreply.c-seed-f8a4c48f.example>"
    CACHE STRING "Name and address for the package's maintainer field")

set(CPACK_PACKAGE_NAME verlix)
set(CPACK_PACKAGE_VENDOR "verlix maintainers")
set(CPACK_PACKAGE_CONTACT "${VERLIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the CRC-32 checksum, size and path of files")
# The line breaks stay in the Debian control file's long description.
set(CPACK_PACKAGE_DESCRIPTION "verlix walks the files that each path argument selects (a file, a
directory or a wildcard pattern, by default with its sub-directories)
and prints one line per file: the CRC-32 as eight hex digits, the size
and the path. Listings of a tree and of its copy can be compared line by
line to find the files that differ; sorted listings, and an ASCII mode
in which LF and CR LF copies of a text agree, let such listings be
compared across machines.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERLIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (from dpkg-dev) finds the C and C++ runtime the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
