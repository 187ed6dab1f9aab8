# cmake -DPYTHON=<python3> -DGEN=<generator> -DFILE=<checked-in file> -DOUT=<scratch> -P this
execute_process(COMMAND ${PYTHON} ${GEN} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the panel generator failed:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${FILE} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${FILE} is not what ${GEN} makes: edit the generator, then run\n"
                      "  python3 scripts/panels/gen_cfg_panel.py > ui/ZKL_CFG.uir")
endif()
