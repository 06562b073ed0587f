# quillora_library(NAME DIR): a static library of every .cpp under DIR (recursively),
# or an interface library while the folder holds no sources yet. New files in an
# area are picked up without editing any CMakeLists. Folders named after
# EXCLUDE (relative to DIR) are libraries of their own and are left out.
function(quillora_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 lib "" "" "EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(sub IN LISTS lib_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    quillora_unity(${name})
    set(${name}_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_KIND INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# quillora_unity(TARGET): compiles the target's files eight to a unit when
# QUILLORA_UNITY is on. Files of one library share most of their headers, and
# a unit parses them once: the build takes less than half the time. File-local
# names (anonymous namespaces, static functions, using-directives) must
# therefore not collide between the files of one target.
function(quillora_unity target)
  if(QUILLORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
