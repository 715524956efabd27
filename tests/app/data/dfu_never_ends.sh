#!/bin/sh
# Hangs after its banner, as a tool waiting for a board that never answers.
echo "Opening DFU capable USB device..."
exec sleep 600
