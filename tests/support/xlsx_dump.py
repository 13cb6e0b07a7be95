#!/usr/bin/python3
"""Prints an .xlsx workbook as the tests compare it, read with openpyxl.

One line per sheet, then its rows:
  worksheet NAME freeze=CELL filter=RANGE
  ROW<TAB>CELL<TAB>CELL...      a cell: n:TEXT (a number, shown as its format shows it),
                                s:TEXT (a text), or empty
  chartsheet NAME charts=N series=VALUES-REFERENCE,...
"""
import re
import sys

import openpyxl


def shown(value, number_format):
    m = re.fullmatch(r"0(?:\.(0+))?", number_format or "")
    if m:
        return f"{value:.{len(m.group(1) or '')}f}"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def cell_text(cell):
    if cell.value is None:
        return ""
    if isinstance(cell.value, bool) or not isinstance(cell.value, (int, float)):
        return "s:" + str(cell.value)
    return "n:" + shown(cell.value, cell.number_format)


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    for sheet in book._sheets:
        if isinstance(sheet, openpyxl.chartsheet.Chartsheet):
            refs = []
            for chart in getattr(sheet, "_charts", []):
                for series in chart.series:
                    refs.append(series.val.numRef.f if series.val and series.val.numRef else "?")
            print(f"chartsheet {sheet.title} charts={len(getattr(sheet, '_charts', []))} series={','.join(refs)}")
            continue
        print(f"worksheet {sheet.title} freeze={sheet.freeze_panes} filter={sheet.auto_filter.ref}")
        for row in sheet.iter_rows():
            cells = [cell_text(c) for c in row]
            while cells and not cells[-1]:
                cells.pop()
            if cells:
                print(str(row[0].row) + "\t" + "\t".join(cells))


if __name__ == "__main__":
    main()
