# Orrick: the stamped files kept on the CFD server opened, printed forms printed, the window
# that waits for the server, the stored errors and mail.
db="$work/host.db"
files_server="$work/cfd-files-server.db"
"$build/bin/addin" new-db --layout SERVER --seed "$here/tests/fixtures/seed/cfd_files_server.sql" "$files_server" >/dev/null
export ADDIN_ORRICK_CFDSERVER1_DATASOURCE="$files_server"
cp "$here/tests/fixtures/cfd_files/Factura.htm" "$here/tests/fixtures/cfd_files/CFDFactura.htm" "$ORRICK_DATA_DIR/"

section "Orrick: stamped files, printed forms, the waiting window, stored errors and mail"
job "The XML the server keeps for invoice A120, written and opened" \
    --db "$db" --set ModuleID=6 --set 'AllIDs=1200' Orrick.clsMain CreateCFDXML
job "The PDF of charge note 31, written and opened" --db "$db" --set ModuleID=33 Orrick.clsMain OpenCFDPDF 5 1301
refusal "two invoices at once" --db "$db" --set ModuleID=6 --set 'AllIDs=1200, 1204' Orrick.clsMain CreateCFDXML

job "The printed form of invoice A120 filled with its stamp values and printed" \
    --db "$db" Orrick.clsMain PrintCFDHTML 5 1200
print_jobs "the printed form of invoice A120"
job "The printed form of invoice A120 to be mailed: the client's address asked in its box (left unsent)" \
    --db "$db" --set ModuleID=6 --set 'AllIDs=1200' --press frmCFDInvoice.cmdSendMail --answer Cancel \
    Orrick.clsMain CreateCFDHTML
job "The waiting window of invoice A122: the server issued it, its printout is made and printed" \
    --db "$db" Orrick.clsMain OpenCFD 5 1202
print_jobs "the printout of invoice A122"
job "The stored error of invoice A123 in its window" \
    --db "$db" --set ModuleID=6 --set 'AllIDs=1203' Orrick.clsMain ExecuteFunction ShowCFDErrorMessage
job "Invoice A120 and charge note 31 prepared in a mail to the client" \
    Orrick.clsMain OpenOutlook "compras@esperanza.example" "Factura A120" "<p>Adjuntamos su factura.</p>" \
    "$ORRICK_DATA_DIR/CFD/AAA010101AAA_Factura_A120.xml;$ORRICK_DATA_DIR/CFD/AAA010101AAA_NotaCargo_31.PDF" True
summary_add "Orrick: files opened" "$(sed "s|$work/||" "$opened_log" | tr '\n' ' ')"
summary_add "Orrick: mail prepared" "$(cd "$work" && ls mail/*)"
