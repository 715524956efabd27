#!/bin/sh
# Seven progress chunks a quarter second apart (about 1.75 s), then success.
for n in 1 2 3 4 5 6 7; do
    printf '\rDownload chunk %s' "$n"
    sleep 0.25
done
exit 0
