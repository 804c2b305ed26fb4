# Orrick: CFD checks, upload to the CFD server database and the status and stamp data brought back
db="$work/host.db"
# The CFD server database of this demonstration (a file, as the server profile of the
# component's configuration names it) and the folder the stamp files are written to.
cfd_server="$work/cfd-server.db"
"$addin" new-db --layout SERVER --seed "$here/tests/fixtures/seed/cfd_server_rows.sql" "$cfd_server" >/dev/null
cfd_step() { ADDIN_ORRICK_CFDSERVER1_DATASOURCE="$cfd_server" ORRICK_DATA_DIR="$work" step "$@"; }

# 8001 and 8002 pass and go to the server; 8004 has a negative line; 8005 was issued meanwhile.
cfd_step --db "$db" --set ModuleID=6 --set 'AllIDs=8001, 8002, 8004, 8005' --set 'SoftwareVersion=Tallvane demo' \
    Orrick.clsMain ExecuteFunction ProcessCFD
# The negative line is folded into the discount; the invoice then passes and goes.
cfd_step --db "$db" Orrick.clsMain RemoveDocNegativeItems 5 8004
cfd_step --db "$db" Orrick.clsMain ValidData 5 8004
cfd_step --db "$db" --set ModuleID=6 --set 'AllIDs=8004' Orrick.clsMain ExecuteFunction ProcessCFD
# A credit note (it takes the client of its invoice) and a charge note, each under its own
# kind, and a fee receipt from their own lists.
cfd_step --db "$db" --set ModuleID=33 --set 'AllIDs=8101, 8102' Orrick.clsMain ExecuteFunction ProcessCFD
cfd_step --db "$db" --set ModuleID=321 --set 'AllIDs=8201' Orrick.clsMain ExecuteFunction ProcessCFD
if command -v sqlite3 >/dev/null; then
    # Playing the issuing process: one invoice refused, the credit note issued.
    sqlite3 "$cfd_server" "UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='El RFC del receptor no es válido'
                           WHERE DocumentID=8002;
                           UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=31,
                               CFDFileXML=CAST('<Comprobante folio=\"31\" sello=\"c2VsbG8=\" noCertificado=\"00001\"/>' AS BLOB),
                               CFDFileHTML=CAST('<b>FOLIO FISCAL: </b>0A1B2C3D-31' AS BLOB)
                           WHERE DocumentID=8101;"
    cfd_step --db "$db" Orrick.clsMain RefreshCFDStatusFromServer
    cfd_step --db "$db" Orrick.clsMain RefreshCFDStatusFromServerForDocument 5 8002
fi
printf '\nCFD server rows:\n'
if command -v sqlite3 >/dev/null; then
    sqlite3 -header -column "$cfd_server" \
        "SELECT DocumentID, DocumentTypeID, DocumentType, CFDStatusID, CFDStatusCancelledID, Total, CFDFolio,
                (SELECT count(*) FROM docDocumentCFDItem i WHERE i.DocumentCFDID = d.DocumentCFDID) AS Lines
         FROM docDocumentCFD d ORDER BY DocumentID"
    sqlite3 -header -column "$db" \
        "SELECT InvoiceID, InvoiceNumber, SeriesInvoiceNumber, CFDStatusID, CFDStatusError FROM tvInvoices
         WHERE InvoiceID BETWEEN 8001 AND 8005"
fi
printf '\nStamp files:\n'
ls "$work/CFD" 2>/dev/null || true
