# The same seed gives the same bot run: two runs from a fresh start end in the same dump.
#   -DEXE=maplesweep -DWORK=folder
file(REMOVE_RECURSE ${WORK})
foreach(run a b)
  file(MAKE_DIRECTORY ${WORK}/${run})
  execute_process(COMMAND ${EXE} --headless --autoplay --autoplay-pace fast --autoplay-levels 1
                          --seed 7 --data-dir ${WORK}/${run}/data --dump ${WORK}/${run}/dump.json
                  RESULT_VARIABLE rc OUTPUT_VARIABLE table)
  message("${table}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run}: the bot did not finish level 1 (status ${rc})")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/a/dump.json ${WORK}/b/dump.json
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "two runs with seed 7 ended in different dumps: diff ${WORK}/a/dump.json ${WORK}/b/dump.json")
endif()
