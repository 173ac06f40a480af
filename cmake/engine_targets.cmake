# engine_library(<name> <program definition> <sources...>): a static library of
# the given sources compiled with one program's build constants.
function(engine_library name definition)
  list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/")
  add_library(${name} STATIC ${ARGN})
  target_compile_definitions(${name} PUBLIC ${definition})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
