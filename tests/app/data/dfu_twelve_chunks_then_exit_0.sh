#!/bin/sh
# Twelve progress records a quarter second apart (about 3 s), then success.
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
    printf '\rDownload chunk %s' "$n"
    sleep 0.25
done
exit 0
