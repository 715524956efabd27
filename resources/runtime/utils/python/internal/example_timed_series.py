"""Example: a timed series of captures written to a CSV file.

Takes COUNT captures, one every PERIOD seconds, and writes one row per
capture: the time in seconds since the first, then the intensities. The
first row holds the wavelengths. Settings come from the environment:
VELTRANOVA_SERIES_COUNT (default 5), VELTRANOVA_SERIES_PERIOD (default 1.0)
and VELTRANOVA_SERIES_CSV (default series.csv in the home folder).
"""

import csv
import os
import time

import internallink as il

count = int(os.environ.get('VELTRANOVA_SERIES_COUNT', '5'))
period = float(os.environ.get('VELTRANOVA_SERIES_PERIOD', '1.0'))
path = os.environ.get('VELTRANOVA_SERIES_CSV', os.path.join(os.path.expanduser('~'), 'series.csv'))

with il.Link() as link, open(path, 'w', newline='') as out:
    writer = csv.writer(out)
    start = time.monotonic()
    for i in range(count):
        due = start + i * period
        time.sleep(max(0.0, due - time.monotonic()))
        x, y = link.capture()
        if i == 0:
            writer.writerow(['time (s)'] + ['%.3f' % v for v in x])
        writer.writerow(['%.3f' % (time.monotonic() - start)] + ['%g' % v for v in y])
        print('capture %d of %d' % (i + 1, count))
print('series written to %s' % path)
