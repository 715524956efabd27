#!/usr/bin/python3
"""Prints what a spreadsheet program sees in an XLSX file, as JSON.

{"sheets": [names in order], "active": name,
 "cells": {sheet: [[value or null, ...] per row up to max_row]},
 "types": {sheet: [[openpyxl data type per cell]]},
 "widths": {sheet: {column letter: width}}}
Exit code 3 when openpyxl is missing.
"""
import json
import math
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)


def main(path):
    book = openpyxl.load_workbook(path)
    result = {"sheets": book.sheetnames, "active": book.active.title, "cells": {}, "types": {}, "widths": {}}
    for sheet in book.worksheets:
        rows, types = [], []
        for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row):
            values = []
            for cell in row:
                value = cell.value
                if isinstance(value, float) and not math.isfinite(value):
                    value = "not finite"
                values.append(value)
            rows.append(values)
            types.append([cell.data_type for cell in row])
        result["cells"][sheet.title] = rows
        result["types"][sheet.title] = types
        result["widths"][sheet.title] = {
            letter: dimension.width for letter, dimension in sheet.column_dimensions.items() if dimension.customWidth
        }
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv[1])
