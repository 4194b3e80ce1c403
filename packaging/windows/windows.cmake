# The Windows layout: the program with Qt's and the compiler's DLLs and the plug-ins it loads
# beside it (it runs from that folder with nothing else installed), and quotamelder.ini next
# to it, where the program looks first. `cmake --install` of it is the portable folder; the
# installer (NSIS, 64-bit) puts the same into Program Files\Quotamelder.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)

install(TARGETS quotamelder RUNTIME DESTINATION . COMPONENT program)
foreach(library Core Gui Widgets Network)
  install(FILES $<TARGET_FILE:Qt6::${library}> DESTINATION . COMPONENT program)
endforeach()
# The windows platform, the native look and the .ico reader for the icon files of the ini.
foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin imageformats:QICOPlugin)
  string(REPLACE ":" ";" plugin ${plugin})
  list(GET plugin 0 folder)
  list(GET plugin 1 target)
  install(FILES $<TARGET_FILE:Qt6::${target}> DESTINATION ${folder} COMPONENT program)
endforeach()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${found})
    message(FATAL_ERROR "the compiler's ${dll} is not where it says: ${found}")
  endif()
  install(FILES ${found} DESTINATION . COMPONENT program)
endforeach()
# Stripped for dist/ and the installer (`--strip`, CPACK_STRIP_FILES): the DLLs come unstripped.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE qm_binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${qm_binaries} COMMAND_ERROR_IS_FATAL ANY)
  endif()
" COMPONENT program)

# The configuration with Windows line ends, for Notepad. The installer writes it itself, only
# where none is: an administrator's edits survive an upgrade.
string(REPLACE "\n" "\r\n" QM_WINDOWS_INI_TEXT "${QM_DEFAULTS_INI}")
set(QM_WINDOWS_INI ${CMAKE_CURRENT_BINARY_DIR}/windows/quotamelder.ini)
file(WRITE ${QM_WINDOWS_INI} "${QM_WINDOWS_INI_TEXT}")
install(FILES ${QM_WINDOWS_INI} DESTINATION . COMPONENT config)

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.nsh.in ${CMAKE_CURRENT_BINARY_DIR}/windows/installer.nsh
               @ONLY)
set(CPACK_GENERATOR NSIS64)
set(CPACK_PACKAGE_NAME Quotamelder)
set(CPACK_PACKAGE_VENDOR Quotamelder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Print-quota notifier for the notification area")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quotamelder)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quotamelder)
set(CPACK_PACKAGE_FILE_NAME quotamelder-${PROJECT_VERSION}-win64-setup)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Quotamelder;program;/")
set(CPACK_NSIS_PACKAGE_NAME Quotamelder)
set(CPACK_NSIS_DISPLAY_NAME Quotamelder)
set(CPACK_NSIS_INSTALLED_ICON_NAME quotamelder.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/app/qt/quotamelder.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/app/qt/quotamelder.ico)
set(CPACK_NSIS_MENU_LINKS quotamelder.exe Quotamelder)
set(CPACK_NSIS_COMPRESSOR lzma)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_DEFINES "  Target amd64-unicode\n  !include '${CMAKE_CURRENT_BINARY_DIR}/windows/installer.nsh'")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "  !insertmacro QuotamelderEndRunning")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "  !insertmacro QuotamelderInstall")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "  !insertmacro QuotamelderUninstall")
include(CPack)
