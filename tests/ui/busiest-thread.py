"""The busiest thread of a process over a span of seconds: the share of the span, in percent, that
it was running or ready to run, and its name. Counting the wait for a processor as well as the
run, a thread that never sleeps shows near 100 % however loaded the machine is. The span is a
measure, not a wait.
Usage: busiest-thread.py PID SECONDS
"""
import os
import sys
import time


def demand(pid):
    """Each live thread's nanoseconds so far running and ready to run, with its name."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            run, ready = open("/proc/%d/task/%s/schedstat" % (pid, tid)).read().split()[:2]
            name = open("/proc/%d/task/%s/comm" % (pid, tid)).read().strip()
        except OSError:
            continue
        out[tid] = (int(run) + int(ready), name)
    return out


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    before, t = demand(pid), time.monotonic()
    time.sleep(seconds)
    after, span = demand(pid), time.monotonic() - t
    pct, name = max((100.0 * (ns - before.get(tid, (0, ""))[0]) / 1e9 / span, name) for tid, (ns, name) in after.items())
    print("%.0f %s" % (pct, name))


if __name__ == "__main__":
    main()
