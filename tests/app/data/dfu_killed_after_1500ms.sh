#!/bin/sh
# Ends by a signal, without an exit code of its own.
sleep 1.5
kill -KILL $$
