#!/usr/bin/env bash
# Runs one sanitised test program. GCC's leak checker stops every thread of the process at
# exit to scan their stacks; now and then its own tracer thread crashes doing so ("Tracer caught
# signal") in a process that has just shut down the GL driver's worker threads. The tests had
# passed, only the check could not finish. Exactly that case is run once more; every other
# outcome, a failed test or a leak report included, stands as it is.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" > >(tee -a "$log") 2> >(tee -a "$log" >&2)
rc=$?
wait
if [ "$rc" -ne 0 ] && grep -q "Tracer caught signal" "$log" &&
   grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
   ! grep -q -e "detected memory leaks" -e "^\[  FAILED  \]" "$log"; then
  echo "the leak checker crashed after the run (not a test failure); running it once more" >&2
  "$@"
  exit $?
fi
exit "$rc"
