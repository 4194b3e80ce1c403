# The program's icon (a Windows icon file made from the packaged PNG pictures) and version,
# built into quotamelder.exe.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QM_PROGRAM_ICO ${CMAKE_CURRENT_BINARY_DIR}/quotamelder.ico)
set(qm_ico_sizes 16 24 32 48 64 128)
list(TRANSFORM qm_ico_sizes PREPEND ${PROJECT_SOURCE_DIR}/packaging/icons/quotamelder- OUTPUT_VARIABLE qm_ico_pngs)
list(TRANSFORM qm_ico_pngs APPEND .png)
add_custom_command(OUTPUT ${QM_PROGRAM_ICO}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${QM_PROGRAM_ICO} ${qm_ico_pngs}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${qm_ico_pngs} VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quotamelder.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quotamelder.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quotamelder.rc PROPERTIES OBJECT_DEPENDS ${QM_PROGRAM_ICO})
target_sources(quotamelder PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quotamelder.rc)
