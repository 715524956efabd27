#!/bin/sh
# Long enough to pass for a write, yet failing.
echo "Opening DFU capable USB device..."
sleep 1.5
echo "dfu-util: Error during download" >&2
exit 1
