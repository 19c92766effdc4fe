# What cmake --install puts into its prefix, for a user's own project: each library's headers and
# static library (plain-malloc form, needing no test framework), a CMake package config
# (find_package(c_libraries CONFIG), targets c_libraries::common_c and c_libraries::scheduler_c)
# and a pkg-config file (pkg-config c_libraries). examples/consumer/ builds against both.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/LibraryTarget.cmake) # LIBRARY_HEADER_FOLDER

set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/c_libraries")
install(EXPORT c_libraries NAMESPACE c_libraries:: DESTINATION "${package_dir}" FILE c_librariesTargets.cmake)
configure_package_config_file(cmake/c_librariesConfig.cmake.in
    "${CMAKE_CURRENT_BINARY_DIR}/c_librariesConfig.cmake" INSTALL_DESTINATION "${package_dir}")
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/c_librariesConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/c_librariesConfig.cmake"
    "${CMAKE_CURRENT_BINARY_DIR}/c_librariesConfigVersion.cmake" DESTINATION "${package_dir}")

# The libraries in link order: the scheduler library needs the list library after it.
get_property(libraries GLOBAL PROPERTY PROJECT_LIBRARIES)
list(REVERSE libraries)
list(TRANSFORM libraries PREPEND "-l" OUTPUT_VARIABLE PKG_CONFIG_LIBS)
list(JOIN PKG_CONFIG_LIBS " " PKG_CONFIG_LIBS)
configure_file(cmake/c_libraries.pc.in "${CMAKE_CURRENT_BINARY_DIR}/c_libraries.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/c_libraries.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
