# A libFuzzer program over its tracked corpus plus RUNS coverage-guided runs
# from seed 1. The inputs it finds go to SCRATCH, emptied first so every run
# starts from the same corpus; the tracked folder is only read.
#   cmake -DPROGRAM=... -DCORPUS=... -DRUNS=n -DSCRATCH=... -P guided_runs.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new)
execute_process(COMMAND ${PROGRAM} ${SCRATCH}/new ${CORPUS} -runs=${RUNS} -seed=1
  -artifact_prefix=${SCRATCH}/ RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}); the input is under ${SCRATCH}/")
endif()
