# cmake -DPROGRAM=<leak_on_purpose> -DMUST_FAIL=ON|OFF -P
# expect_leak_report.cmake: passes only if the leak report of the program,
# which loses a block of 77 bytes, names that block, and (with MUST_FAIL) the
# program fails.  It runs in the environment CTest gives it, which its program
# inherits.
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(MUST_FAIL AND status STREQUAL "0")
  message(FATAL_ERROR "the program that leaks on purpose exited with 0: a leak fails no test\n${report}")
endif()
if(NOT report MATCHES "ERROR: LeakSanitizer: detected memory leaks"
   OR NOT report MATCHES "Direct leak of 77 byte\\(s\\) in 1 object\\(s\\)")
  message(FATAL_ERROR "no leak report of the lost 77 bytes (exit status ${status}):\n${report}")
endif()
message(STATUS "the leak checker reported the lost block (exit status ${status})")
