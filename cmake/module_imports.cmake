# cmake -DNM=<nm> -DOUTPUT=<list> -DMODULES=<a.so;b.so> -P module_imports.cmake
# Writes the dynamic symbol list of a program that opens these modules: every
# symbol a module names in its dynamic table, taken or given. The program
# exports those of them it defines, so a module binds to the program's
# functions and data as before, and to the program's copy of an inline or
# template definition it carries too; nothing else is exported.
set(names "")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --format=posix ${module} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ @]+" name "${line}")
    if(name)
      list(APPEND names "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so a module rebuilt alike does not relink the program.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
