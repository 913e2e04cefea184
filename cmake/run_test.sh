#!/bin/sh
# Runs one test program as CTest asks. LeakSanitizer stops every thread with a
# tracer of its own before its final scan; now and then that tracer itself
# crashes ("LeakSanitizer has encountered a fatal error"), which says nothing
# about the test. Only then the program runs once more; a leak report, a test
# failure or any other crash stands as it is.
log=$(mktemp) || exit 1
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
   ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log"; then
  rm -f "$log"
  echo "run_test.sh: LeakSanitizer's tracer failed, not the test; running it once more"
  "$@"
  exit $?
fi
rm -f "$log"
exit "$status"
