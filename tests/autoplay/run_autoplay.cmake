# The bot plays from a fresh start in an empty data folder; the run fails when it does not
# finish (a level it cannot complete, or one that takes longer than the time cap).
#   -DEXE=maplesweep -DWORK=folder [-DPACE=human|fast] [-DCAP=seconds per level] [-DLEVELS=N]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(NOT PACE)
  set(PACE human)
endif()
set(args --headless --autoplay --autoplay-pace ${PACE} --data-dir ${WORK}/data
         --autoplay-report ${WORK}/report.json --dump ${WORK}/dump.json)
if(CAP)
  list(APPEND args --autoplay-time-cap ${CAP})
endif()
if(LEVELS)
  list(APPEND args --autoplay-levels ${LEVELS})
endif()
execute_process(COMMAND ${EXE} ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the bot did not finish (status ${rc}); see the table above")
endif()
