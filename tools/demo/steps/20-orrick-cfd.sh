# Orrick: invoices and notes checked and uploaded to the CFD server database, the server's
# issuing process played, and their status, numbers and stamp files brought back.
db="$work/host.db"
cfd_server="$work/cfd-server.db"
"$build/bin/addin" new-db --layout SERVER --seed "$here/tests/fixtures/seed/cfd_server_rows.sql" "$cfd_server" >/dev/null
export ADDIN_ORRICK_CFDSERVER1_DATASOURCE="$cfd_server"

section "Orrick: CFD checks, upload to the CFD server and the status brought back"
job "Invoices 8001, 8002, 8004 and 8005 checked and uploaded (8004 is held back: a negative line)" \
    --db "$db" --set ModuleID=6 --set 'AllIDs=8001, 8002, 8004, 8005' --set 'SoftwareVersion=Tallvane demo' \
    Orrick.clsMain ExecuteFunction ProcessCFD
job "The negative line of 8004 folded into its discount" --db "$db" Orrick.clsMain RemoveDocNegativeItems 5 8004
job "8004 checked again (no complaint)" --db "$db" Orrick.clsMain ValidData 5 8004
job "8004 uploaded" --db "$db" --set ModuleID=6 --set 'AllIDs=8004' Orrick.clsMain ExecuteFunction ProcessCFD
job "A credit note and a charge note uploaded under their own kinds" \
    --db "$db" --set ModuleID=33 --set 'AllIDs=8101, 8102' Orrick.clsMain ExecuteFunction ProcessCFD
job "A fee receipt uploaded" --db "$db" --set ModuleID=321 --set 'AllIDs=8201' Orrick.clsMain ExecuteFunction ProcessCFD

printf '\nThe issuing process on the server (played here): invoice 8002 refused, credit note 8101 issued.\n'
sqlite3 "$cfd_server" "UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='El RFC del receptor no es válido'
                       WHERE DocumentID=8002;
                       UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=31,
                           CFDFileXML=CAST('<Comprobante folio=\"31\" sello=\"c2VsbG8=\" noCertificado=\"00001\"/>' AS BLOB),
                           CFDFileHTML=CAST('<b>FOLIO FISCAL: </b>0A1B2C3D-31' AS BLOB)
                       WHERE DocumentID=8101;"
job "Status, numbers and stamp files brought back from the server" --db "$db" Orrick.clsMain RefreshCFDStatusFromServer
job "The status of invoice 8002 alone" --db "$db" Orrick.clsMain RefreshCFDStatusFromServerForDocument 5 8002
printf '\nCFD server rows:\n'
sqlite3 -header -column "$cfd_server" \
    "SELECT DocumentID, DocumentType, CFDStatusID, Total, CFDFolio,
            (SELECT count(*) FROM docDocumentCFDItem i WHERE i.DocumentCFDID = d.DocumentCFDID) AS Lines
     FROM docDocumentCFD d WHERE DocumentID >= 8001 ORDER BY DocumentID"
printf '\nThe host invoices:\n'
sqlite3 -header -column "$db" \
    "SELECT InvoiceID, InvoiceNumber, SeriesInvoiceNumber, CFDStatusID, CFDStatusError FROM tvInvoices
     WHERE InvoiceID BETWEEN 8001 AND 8005"
summary_add "Orrick: CFD checks and upload" \
    "$(sqlite3 "$cfd_server" "SELECT count(*) FROM docDocumentCFD WHERE DocumentID >= 8001") documents on the server (cfd-server.db)"
summary_add "Orrick: status and stamp files pulled back" \
    "$(ls "$ORRICK_DATA_DIR/CFD" | tr '\n' ' ')(orrick/CFD/)"
