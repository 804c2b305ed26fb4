# Orrick: entry class, numbering, due dates, checks and the validated flag
db="$work/host.db"
step Orrick.clsMain Hello
step Orrick.clsMain GetFormatedNumber "FAC-NNNN" "FAC-0041" 42
step --db "$db" Orrick.clsMain GetDatePaiement2008 "15/01/2026" 102
step Orrick.clsMain ValidRFC "AAA010101AAA"
step Orrick.clsMain ValidRFC "AAA01010"
step Orrick.clsMain ValidGLN "7501234567893"
step Orrick.clsMain DecodeStringBase64 "SG9sYSwgbXVuZG8="
step --db "$db" --set 'AllIDs=12, 15' Orrick.clsMain Execute
step --db "$db" --set ModuleID=6 --set 'AllIDs=12, 15' Orrick.clsMain ExecuteFunction Validate
step --db "$db" --set ModuleID=6 --set 'AllIDs=12, 15' Orrick.clsMain ExecuteFunction validate
step --db "$db" --set ModuleID=99 --set 'AllIDs=12' Orrick.clsMain ExecuteFunction Validate
