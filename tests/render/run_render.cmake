# Plays a script in the window on the offscreen driver, writes the last frame and checks it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SDL_VIDEODRIVER} offscreen)
execute_process(COMMAND ${EXE} --window --script ${SCRIPT} --data-dir ${WORK} --screenshot ${WORK}/frame.png
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game ended with status ${rc}")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/frame.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the frame ${WORK}/frame.png failed its checks")
endif()
