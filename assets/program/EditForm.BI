' EDITFORM.BI: the editing state EditFormG and the program share. Set
' StartEl (0 for the first page) and, if you like, FldNo; read the rest.
TYPE FormInfoG
  StartEl   AS INTEGER      'header element of the page being edited
  FldNo     AS INTEGER      'current field
  PrevFld   AS INTEGER      'field last entered
  FldEdited AS INTEGER      '-1 when the field's text was changed
  KeyCode   AS INTEGER      'key of this poll; 27 ends the demonstration
  CurCol    AS INTEGER
  InsMode   AS INTEGER
  MouseHits AS INTEGER
  MRow      AS INTEGER
  MCol      AS INTEGER
  MouseX    AS INTEGER
  MouseY    AS INTEGER
  MouseBtn  AS INTEGER
  ListOpen  AS INTEGER      '-1 while a choice list is open
  RecChanged AS INTEGER     '-1 once a field was saved into the record
END TYPE
