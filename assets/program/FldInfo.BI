' FLDINFO.BI: the field record of a form, 66 bytes, as the form runtime
' keeps it in Fld() and the .FRM file stores it. Element 0 is the header:
' Fields the number of fields, StorLen the length of the data record.
TYPE FieldInfoG
  Fields    AS INTEGER      'byte position of the field's data, from 1
  Row       AS INTEGER
  LCol      AS INTEGER
  RCol      AS INTEGER      '0: the field is not placed
  StorLen   AS INTEGER      'bytes in the data record
  FType     AS INTEGER      'field type 1 to 23
  RelFile   AS STRING * 8
  RelFld    AS INTEGER
  Indexed   AS INTEGER
  FldName   AS STRING * 8
  Decimals  AS INTEGER
  RelHandle AS INTEGER
  Protected AS INTEGER
  ScratchI  AS INTEGER
  LowRange  AS DOUBLE
  HiRange   AS DOUBLE
  ScratchS  AS STRING * 8
  Value     AS INTEGER
END TYPE
