# What `cmake --install` adds besides the libraries and the host program: the headers a host or
# client program compiles against, and the package files that let another project say
# find_package(vexlin).
include(CMakePackageConfigHelpers)

set(VEXLIN_INCLUDE_SUBDIR ${CMAKE_INSTALL_INCLUDEDIR}/vexlin)
install(FILES src/host/providers.h src/host/solver_library.h src/host/wenkcore.h
              src/host/wenkutils.h
        DESTINATION ${VEXLIN_INCLUDE_SUBDIR}/host)
install(FILES src/solver/rt_solver.h src/solver/export.h
        DESTINATION ${VEXLIN_INCLUDE_SUBDIR}/solver)
install(FILES src/callbacks/client_callbacks.h DESTINATION ${VEXLIN_INCLUDE_SUBDIR}/callbacks)
install(FILES src/optimizer/cpx.h DESTINATION ${VEXLIN_INCLUDE_SUBDIR}/optimizer)
install(FILES refhost/include/refhost/host_records.h refhost/include/refhost/convergence_summary.h
        DESTINATION ${VEXLIN_INCLUDE_SUBDIR}/refhost)

set(VEXLIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vexlin)
configure_package_config_file(cmake/vexlinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vexlinConfig.cmake
  INSTALL_DESTINATION ${VEXLIN_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR VEXLIN_INCLUDE_SUBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vexlinConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vexlinConfig.cmake
              ${PROJECT_BINARY_DIR}/vexlinConfigVersion.cmake
        DESTINATION ${VEXLIN_CMAKE_DIR})
