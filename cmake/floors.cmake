# Every library sees only the source folders it is given, and through its links the folders of the floors below
# it: the source root is never an include directory, so an include of a higher floor's header fails to build.
#
# tessel_expose(target folder...) lays, in the build tree, a folder per target that holds a link to each given
# source folder under its own relative path, and makes that folder an include directory of the target
# (PUBLIC for a library, so that what links it sees the folders too; PRIVATE for a program).
function(tessel_expose target)
  set(root ${CMAKE_BINARY_DIR}/floors/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
