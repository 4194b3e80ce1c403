set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Each platform concern has one source file per platform, foo_posix.cpp beside foo_win.cpp.
if(WIN32)
  set(QM_PLATFORM win)
else()
  set(QM_PLATFORM posix)
endif()

# Carried by every target: language level, warnings, include root, sanitizers.
add_library(quotamelder_options INTERFACE)
target_compile_features(quotamelder_options INTERFACE cxx_std_20)
target_include_directories(quotamelder_options INTERFACE ${PROJECT_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quotamelder_options INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion)
  # The tests' builds (tools/run-tests) keep the tree free of warnings; a package build of
  # another compiler's version is not stopped by a warning that version adds.
  if(QM_WERROR)
    target_compile_options(quotamelder_options INTERFACE -Werror)
  endif()
endif()
# The distribution's hardening for a network listener: a strong stack protector, fortified
# library calls where the code is optimised (fortify needs it; the sanitizers bring their own
# checks), position-independent executables, and relocations read-only and bound at start
# (ELF) or the PE image's own protections (Windows).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quotamelder_options INTERFACE -fstack-protector-strong)
  if(NOT QM_SANITIZE AND NOT QM_BUILD_FUZZ)
    target_compile_definitions(quotamelder_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  if(WIN32)
    # PE images: the stack protector's run-time comes with the link; randomised placement
    # (also above 4 GB) and no code in data pages.
    # Windows 10 1703 and later, as Qt 6 needs them anyway: the system's newer calls are declared.
    target_compile_definitions(quotamelder_options INTERFACE _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000003)
    target_link_options(quotamelder_options INTERFACE -fstack-protector-strong LINKER:--dynamicbase
                        LINKER:--high-entropy-va LINKER:--nxcompat)
  else()
    target_link_options(quotamelder_options INTERFACE LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
if(QM_SANITIZE)
  target_compile_options(quotamelder_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quotamelder_options INTERFACE -fsanitize=address,undefined)
endif()

# Qt targets additionally get the string-safety defines.
add_library(quotamelder_qt_options INTERFACE)
target_link_libraries(quotamelder_qt_options INTERFACE quotamelder_options)
target_compile_definitions(quotamelder_qt_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)

# One test program per component: quotamelder_add_test(NAME SOURCES ... LIBS ... [QT] [ENV k=v ...])
function(quotamelder_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT AND QM_WINE_FIXTURE)
    # Wine hands no QT_* variable to the program: a platform of the test's own goes on the
    # command line, and Qt Test writes into a file that the emulator shows.
    target_link_libraries(${name} PRIVATE quotamelder_qt_options Qt6::Test ${T_LIBS})
    # The prefix's environment has the offscreen platform (cmake/wine-test.in).
    set(platform)
    foreach(setting ${T_ENV})
      if(setting MATCHES "^QT_QPA_PLATFORM=(.*)$")
        set(platform -platform ${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${name} ${platform} -o ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt,txt)
  elseif(T_QT)
    target_link_libraries(${name} PRIVATE quotamelder_qt_options Qt6::Test ${T_LIBS})
    # Qt 6.8's QTRY_* macros narrow their timeout to int on the test's own lines, where GCC
    # reports it. A source's options come after the inherited -Wconversion; a target's do not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND Qt6Test_VERSION VERSION_GREATER_EQUAL 6.8)
      set_property(SOURCE ${T_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -Wno-conversion)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  else()
    target_link_libraries(${name} PRIVATE quotamelder_options GTest::gtest_main ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(T_ENV)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE QM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(QM_WINE_FIXTURE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${QM_WINE_FIXTURE})
  endif()
endfunction()

# clang-format over every source of the project.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
  file(GLOB_RECURSE quotamelder_format_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/base/*.cpp ${PROJECT_SOURCE_DIR}/base/*.h
    ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
    ${PROJECT_SOURCE_DIR}/rpc/*.cpp ${PROJECT_SOURCE_DIR}/rpc/*.h
    ${PROJECT_SOURCE_DIR}/quota/*.cpp ${PROJECT_SOURCE_DIR}/quota/*.h
    ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${quotamelder_format_sources} VERBATIM)
endif()

# Where the installed files go; the about box names the installed user guide.
include(GNUInstallDirs)
# The package's name, not the project's: Debian looks for the documentation there.
set(QM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quotamelder)
