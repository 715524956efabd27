"""Example: takes one capture through the application and prints it.

Start it from the "Python" tab. Prints the point count, then one
"x<TAB>y" line per point.
"""

import internallink as il

with il.Link() as link:
    x, y = link.capture()
    print('capture of %d points' % len(x))
    for xi, yi in zip(x, y):
        print('%.3f\t%.3f' % (xi, yi))
