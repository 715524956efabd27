#!/bin/sh
# dfu-util's answer when no board in update mode is found.
echo "dfu-util: No DFU capable USB device available" >&2
exit 74
