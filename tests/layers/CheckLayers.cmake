# The folders of src/ stand in layers: a file may include its own folder and
# the folders below its own, never a folder above. Run as
#   cmake -DSRC=<src folder> -P CheckLayers.cmake
# and fails with the list of includes that run upward.

# Lowest first; folders of one entry share a layer and do not include each other.
set(_layers
  "common"
  "db"
  "workspace"
  "admin"
  "documents"
  "consolidation"
  "control"
  "settings"
  "exchange"
  "transfer"
  "arrays,outside,structure"
  "app")

get_filename_component(SRC "${SRC}" ABSOLUTE)
set(_rank 0)
foreach(_layer IN LISTS _layers)
  string(REPLACE "," ";" _folders "${_layer}")
  foreach(_f IN LISTS _folders)
    set(_rank_${_f} ${_rank})
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()

file(GLOB_RECURSE _files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(_faults "")
foreach(_file IN LISTS _files)
  string(REGEX MATCH "^[^/]+" _own "${_file}")
  if(NOT DEFINED _rank_${_own})
    list(APPEND _faults "${_file}: the folder ${_own} has no layer")
    continue()
  endif()
  file(STRINGS "${SRC}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"/]+)/.*" "\\1" _target "${_line}")
    if(_target STREQUAL _own OR NOT DEFINED _rank_${_target})
      continue()
    endif()
    if(NOT _rank_${_target} LESS _rank_${_own})
      list(APPEND _faults "${_file} includes ${_target}/ (${_line})")
    endif()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "Includes that run upward:\n  ${_text}")
endif()
message(STATUS "Every include runs downward (${_rank} layers).")
