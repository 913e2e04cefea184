# cmake -DLINT=<kfg_lint> -DDIRS=<folder|folder...> -P LintFiles.cmake
# Lints every ".kfg" file under the folders, except "fisica2.kfg", which is a
# profile (INI) file. Folders that do not exist, or hold no such file, add
# nothing; the script fails when the lint reports anything.
string(REPLACE "|" ";" dirs "${DIRS}")
set(files)
foreach(dir ${dirs})
  if(IS_DIRECTORY "${dir}")
    file(GLOB_RECURSE found "${dir}/*")
    foreach(path ${found})
      # The game opens names in any case, so ".KFG" counts too.
      string(TOLOWER "${path}" lower)
      get_filename_component(name "${lower}" NAME)
      if(lower MATCHES "\\.kfg$" AND NOT name STREQUAL "fisica2.kfg")
        list(APPEND files "${path}")
      endif()
    endforeach()
  endif()
endforeach()
if(NOT files)
  return()
endif()
list(SORT files)
execute_process(COMMAND "${LINT}" ${files} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kfg_lint found problems (exit code ${status})")
endif()
