#!/bin/sh
# A small firmware written at once: dfu-util's last words, then success.
echo "Download	[=========================] 100%         4096 bytes"
echo "Download done."
echo "File downloaded successfully"
exit 0
