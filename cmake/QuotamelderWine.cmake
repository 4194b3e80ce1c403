# The Windows build's tests run under Wine (the emulator cmake/wine-test.in), all in one
# prefix that the first test of each ctest run makes anew.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING AND QM_BUILD_TESTS))
  return()
endif()
find_program(QM_WINE wine REQUIRED)
set(QM_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(QM_WINE_DLL_DIRS)
foreach(prefix ${QM_WIN_PREFIXES})
  list(APPEND QM_WINE_DLL_DIRS ${prefix}/bin)
endforeach()
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(found ${found} DIRECTORY)
  list(APPEND QM_WINE_DLL_DIRS ${found})
endforeach()
list(REMOVE_DUPLICATES QM_WINE_DLL_DIRS)
list(JOIN QM_WINE_DLL_DIRS " " QM_WINE_DLL_DIRS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-test.in ${CMAKE_BINARY_DIR}/wine-test @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-test)
set(QM_WINE_FIXTURE wine_prefix)
