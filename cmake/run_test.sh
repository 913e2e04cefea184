#!/bin/sh
# Runs one test program as CTest asks. LeakSanitizer stops every thread with a
# tracer of its own before its final scan; that tracer can crash on a bad
# entry in a thread's dynamic TLS table ("LeakSanitizer has encountered a
# fatal error"), which says nothing about the test. Whether it does depends
# on where the process's memory lies, which moves with the size of its
# environment, so a rerun with the same environment crashes the same way.
# Only then the program runs again, each time with a padding variable of
# another length; a leak report, a test failure or any other crash stands as
# it is.
tracer_failed() {
  grep -q "LeakSanitizer has encountered a fatal error" "$1" &&
    ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$1"
}

log=$(mktemp) || exit 1
"$@" >"$log" 2>&1
status=$?
cat "$log"
for padding in 1 12345 123456789012; do
  if [ "$status" -eq 0 ] || ! tracer_failed "$log"; then break; fi
  echo "run_test.sh: LeakSanitizer's tracer failed, not the test; running it once more"
  KORVALE_TEST_RERUN=$padding "$@" >"$log" 2>&1
  status=$?
  cat "$log"
done
rm -f "$log"
exit "$status"
