# SPDX-License-Identifier: MIT
"""One wait for every expectation: wait_until polls a predicate until it holds, and fails
with what was expected and what was last seen. Nothing in the tests sleeps a fixed time."""

import time

POLL_SECONDS = 0.1


class reads:
    """A predicate that reads a value and tests it, keeping the last value read: wait_until
    returns the value that passed (True for an empty one) and names the last one when the
    time is out."""

    def __init__(self, read, test):
        self.read, self.test, self.last = read, test, None

    def __call__(self):
        self.last = self.read()
        return self.test(self.last) and (self.last or True)


def equals(read, want):
    return reads(read, lambda value: value == want)


def wait_until(predicate, timeout, what):
    """Calls predicate until it returns a true value, and returns that value. After timeout
    seconds fails with `what` and what the predicate last read, returned or raised."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = predicate()
            seen = repr(predicate.last if isinstance(predicate, reads) else result)
        except Exception as error:  # the program or a tool not ready yet
            result, seen = None, f"{type(error).__name__}: {error}"
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"{what}: not within {timeout}s; last seen: {seen}")
        time.sleep(POLL_SECONDS)
