#!/usr/bin/python3
"""What python3-dbfread reads from a DBF table, for the DBF engine's corpus tests.

Usage: dbf_oracle.py TABLE.dbf

Prints one item per line; every text or byte value is hex ('-' for none):

  FIELD <name> <type letter> <length>      one line per field, in table order
  COUNT <live records> <deleted records>
  REC L|D                                   a live or a deleted record; its values follow
  V <kind> <raw field bytes> <value>        one line per field of the record

kind says how dbfread parsed the raw bytes: null, str, int, float, decimal, date (YYYYMMDD),
datetime (ISO text), bool (T or F), memo (the memo's bytes), picture, object, binary, error
(dbfread refused the value). Text is read as Latin-1, so every byte stands for itself.
"""
import datetime
import decimal
import sys

import dbfread
from dbfread.field_parser import FieldParser
from dbfread.memo import BinaryMemo, ObjectMemo, PictureMemo, open_memofile

ENCODING = 'latin-1'


def hexof(data):
    if isinstance(data, str):
        data = data.encode(ENCODING)
    return data.hex() if data else '-'


def describe(value):
    if value is None:
        return 'null', b''
    if isinstance(value, PictureMemo):
        return 'picture', bytes(value)
    if isinstance(value, ObjectMemo):
        return 'object', bytes(value)
    if isinstance(value, BinaryMemo):
        return 'binary', bytes(value)
    if isinstance(value, bool):
        return 'bool', b'T' if value else b'F'
    if isinstance(value, int):
        return 'int', str(value).encode()
    if isinstance(value, float):
        return 'float', repr(value).encode()
    if isinstance(value, decimal.Decimal):
        return 'decimal', str(value).encode()
    if isinstance(value, datetime.datetime):
        return 'datetime', value.isoformat().encode()
    if isinstance(value, datetime.date):
        return 'date', value.strftime('%Y%m%d').encode()
    if isinstance(value, bytes):
        return 'binary', value
    return 'str', value.encode(ENCODING)


def main(path):
    # Records as lists of (name, bytes) pairs: a table may repeat a field name.
    table = dbfread.DBF(path, encoding=ENCODING, raw=True, recfactory=list)
    memofile = None
    if table.memofilename:
        memofile = open_memofile(table.memofilename, table.header.dbversion)
    parser = FieldParser(table, memofile)
    out = []
    for field in table.fields:
        out.append('FIELD %s %s %d' % (hexof(field.name), hexof(field.type), field.length))
    live = list(table.records)
    deleted = list(table.deleted)
    out.append('COUNT %d %d' % (len(live), len(deleted)))
    for flag, records in (('L', live), ('D', deleted)):
        for record in records:
            out.append('REC ' + flag)
            for field, (_, raw) in zip(table.fields, record):
                try:
                    kind, value = describe(parser.parse(field, raw))
                except Exception:  # dbfread refuses the value
                    kind, value = 'error', b''
                out.append('V %s %s %s' % (kind, hexof(raw), hexof(value)))
    if memofile:
        memofile._close()
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
