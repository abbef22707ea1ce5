' SETUP.BAS: the start of a program that uses the form runtime. It makes
' the Settings array the runtime's modules read and fills the slots of the
' screen, the off-screen save area and the choice-list colours.
'$INCLUDE: 'Common.BI'

DIM Settings(100)
IF MultMonitor AND &H30 THEN               'a VGA: 640 x 480, 16-pixel cells
  SCREEN 12
  Settings(31) = 8: Settings(44) = 480: Settings(71) = 16
ELSE                                       'an EGA: 640 x 350, 14-pixel cells
  SCREEN 9
  Settings(31) = 5: Settings(44) = 350: Settings(71) = 14
END IF
Settings(43) = 640
Settings(72) = &HAA00                      'where screen areas are saved
Settings(76) = &H700: Settings(77) = &H708: Settings(78) = 15
