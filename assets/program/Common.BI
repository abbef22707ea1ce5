' COMMON.BI: the array the form runtime's modules share with the program.
COMMON SHARED Settings()
