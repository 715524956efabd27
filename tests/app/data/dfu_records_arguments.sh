#!/bin/sh
# Writes each argument on a line of its own to $DFU_STUB_ARGUMENTS.
for argument in "$@"; do
    printf '%s\n' "$argument"
done > "$DFU_STUB_ARGUMENTS"
exit 0
