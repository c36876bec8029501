# Translations: po/*.po (one per interface language, named after its code with
# "_" for "-", e.g. pt_PT.po) are compiled by po2cpp into the translation table
# that app_core links. A PO syntax error fails the build with FILE:LINE.
# It shares the project's UTF-8 rules (standard C++ only, compiled in again).
add_executable(po2cpp ${CMAKE_SOURCE_DIR}/tools/po2cpp/po2cpp.cpp ${CMAKE_SOURCE_DIR}/src/model/text/text_rules.cpp)
target_include_directories(po2cpp PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(po2cpp PRIVATE vdl_options)

file(GLOB VDL_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(VDL_TRANSLATIONS_TABLE ${CMAKE_BINARY_DIR}/generated/translations_table.cpp)
set(VDL_PO_ARGUMENTS "")
foreach(po IN LISTS VDL_PO_FILES)
  get_filename_component(stem "${po}" NAME_WE)
  string(REPLACE "_" "-" code "${stem}")
  list(APPEND VDL_PO_ARGUMENTS "${code}=${po}")
endforeach()

add_custom_command(
  OUTPUT ${VDL_TRANSLATIONS_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND po2cpp ${VDL_TRANSLATIONS_TABLE} ${VDL_PO_ARGUMENTS}
  DEPENDS po2cpp ${VDL_PO_FILES}
  COMMENT "Compiling the translations (po/*.po)"
  VERBATIM)
target_sources(app_core PRIVATE ${VDL_TRANSLATIONS_TABLE})
