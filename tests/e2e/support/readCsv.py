"""Reads a saved report back the way a spreadsheet import would, with Python's csv module.

Usage: python3 readCsv.py FILE
Prints the rows as a JSON list of lists of strings (the byte-order mark is dropped).
"""
import csv
import json
import sys


def main() -> int:
    with open(sys.argv[1], newline="", encoding="utf-8-sig") as handle:
        rows = list(csv.reader(handle))
    json.dump(rows, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
