# Runs one scenario script in a fresh data folder. A script may start with
# "#! prefs FILE" lines naming a prefs.json fixture (relative to the script) to start from,
# and "#! args ..." with extra command-line arguments.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(dir ${SCRIPT} DIRECTORY)
file(STRINGS ${SCRIPT} header REGEX "^#! ")
set(extra "")
foreach(line ${header})
  if(line MATCHES "^#! prefs (.+)$")
    configure_file(${dir}/${CMAKE_MATCH_1} ${WORK}/prefs.json COPYONLY)
  elseif(line MATCHES "^#! args (.+)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND extra ${more})
  endif()
endforeach()
execute_process(COMMAND ${EXE} --headless --script ${SCRIPT} --data-dir ${WORK}
                        --dump ${WORK}/dump.json ${extra}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario ${SCRIPT} ended with status ${rc}")
endif()
